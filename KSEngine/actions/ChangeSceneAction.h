#pragma once

#include "actions/TypedAction.h"

namespace KS {

class SceneAsset;

// Switches the running game to another scene: loads it without blocking,
// has the scene manager build it and, once the assets it asked for are in,
// selects it. With waiting off, the switch is asked for at once and the
// sequence goes on.
class ChangeSceneAction : public TypedAction<ChangeSceneAction, 'ATCS'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    void Run() override;
    void Update() override;
    bool Blocking() const override { return mWait; }
    bool Complete() const override { return mComplete; }

    // The entry's payload is the path with its NUL (one zero byte without a
    // path string); one child 'WAIT'.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // A missing or empty 'WAIT' child means waiting.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Change scene to %s", "????" without a path.
    Handle<StringObject> GetSummary() override;

    // A project-relative scene path or an addressable string; refreshes the asset.
    void SetScenePath(const char* path);
    const Handle<StringObject>& GetScenePath() const { return mScenePath; }
    const Handle<SceneAsset>& GetSceneAsset() const { return mSceneAsset; }
    bool GetWait() const { return mWait; }
    void SetWait(bool wait) { mWait = wait; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // The asset registered under the path, or a new unloaded one; null for
    // no path or an addressable string.
    void GetOrCreateSceneAssetReference();
    // Finishes a run that cannot switch, with one designer-log line.
    void GiveUp(const char* why);

    Handle<StringObject> mScenePath;  // null until first set
    Handle<SceneAsset> mSceneAsset;   // null: none
    bool mWait = true;
    bool mComplete = true;
};

} // namespace KS
