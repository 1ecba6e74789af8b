#pragma once

#include "actions/LayerReference.h"
#include "actions/TypedAction.h"
#include "data/ValueReference.h"

namespace KS {

class GameObject;
class SnippetAsset;

// Places a new copy of a snippet into the current scene at a world
// position, in front of or behind a reference object or layer folder,
// optionally inside a new layer folder and disabled, and makes its root the
// current object of the running invocation. Waits for the snippet to load,
// spawns it, and puts it into place once the copy has joined the scene.
class SpawnSnippetAction : public TypedAction<SpawnSnippetAction, 'ATSS'> {
public:
    static const ActionDescription sDescription;

    enum LayerOrder : int32_t { kInFront = 0, kBehind = 1 };
    // The layer folder the spawned block moves in before its objects take the
    // folders they have in the snippet.
    static constexpr const char* kTemporaryFolder = "_internal_temp_snippet";

    void Init() override;
    void Run() override;
    // A snippet whose load failed ends the wait with one designer-log line.
    void Update() override;
    bool Blocking() const override { return true; }
    bool Complete() const override { return mComplete; }

    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Spawn %s" with the snippet path.
    Handle<StringObject> GetSummary() override;
    FieldInstance* GetInfo(bool copy) override;

    // Takes the instance folder out of the layer paths of the object and its descendants.
    void DeleteFolderRecursive(const Handle<GameObject>& object);

    // An asset path (looked up as a snippet) or an addressable string.
    void SetSnippetPath(const char* path);
    const Handle<StringObject>& GetSnippetPath() const { return mSnippetPath; }
    const Handle<SnippetAsset>& GetSnippet() const { return mSnippet; }
    ValueReference& GetPositionX() { return mPositionX; }
    ValueReference& GetPositionY() { return mPositionY; }
    LayerReference& GetLayerReference() { return mLayerReference; }
    void SetLayerOrder(int32_t order) { mLayerOrder = order; }
    int32_t GetLayerOrder() const { return mLayerOrder; }
    void SetSpawnInLayerFolder(bool inFolder) { mSpawnInLayerFolder = inFolder; }
    const Handle<StringObject>& GetNewFolderName() const { return mNewFolderName; }
    void SetSpawnDisabled(bool disabled) { mSpawnDisabled = disabled; }
    // The layer folder of the latest spawn.
    const Handle<StringObject>& GetInstanceFolder() const { return mInstanceFolder; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    void Spawn();
    void PlaceSpawnedRoot();
    // The snippet registered under the path; null for an addressable string,
    // looked up when the action runs.
    void LookUpSnippet();
    // "name number" with a number from 0 to 10000.
    void NameInstanceFolder(const char* base);

    Handle<SnippetAsset> mSnippet;        // null: none
    Handle<StringObject> mSnippetPath;    // created by Init
    ValueReference mPositionX;            // world
    ValueReference mPositionY;
    bool mComplete = true;
    Handle<GameObject> mSpawnedRoot;      // set between spawning and placing
    bool mSpawnInLayerFolder = false;
    Handle<StringObject> mNewFolderName;  // created by Init
    Handle<StringObject> mInstanceFolder; // created by Init
    LayerReference mLayerReference;
    int32_t mLayerOrder = kInFront;
    bool mSpawnDisabled = false;
};

} // namespace KS
