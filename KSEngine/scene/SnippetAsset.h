#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/ContentAsset.h"
#include "core/ByteBuffer.h"
#include "core/Handle.h"
#include "scene/SnippetContent.h"

namespace KS {

class Archive;
class GameObject;
class ReferenceMonitor;
class Scene;

// A snippet file (.snip): a reusable object hierarchy whose copies, its
// instances, are placed in scenes and rebuilt from the file whenever it is
// decoded again, keeping their place and the references others hold to them.
//
// Threads: a background load decodes on a worker while the main thread
// instances and refreshes. The archive and its index are published together
// as one content object, and only then is the reload flag raised, so a
// reader never sees a new archive with an old index.
class SnippetAsset : public ContentAsset<SnippetContent> {
public:
    void Init() override;

    // Decodes the bytes (which the archive adopts) and raises the reload flag.
    // No bytes, an empty file or a damaged one is the failed state with no
    // content: rebuilding instances from half a snippet would lose the rest.
    void DecodeRawData(ByteBuffer& bytes) override;

    // Makes the content from a scene object and its descendants, which carry
    // snippet components afterwards and so become the first instance.
    void ArchiveObjectHierarchy(const Handle<GameObject>& root);
    // Gives the object and its descendants a snippet component of this
    // snippet (an existing one keeps its asset) naming each object's identifier.
    void AddSnippetComponentToTree(const Handle<GameObject>& object);

    // Places a copy with new identifiers above the scene's layers, its layer
    // paths under layerPath when that is not empty. The copy's root; null for
    // an invalid scene or no content.
    Handle<GameObject> CreateInstance(const Handle<Scene>& scene, const char* layerPath);
    // Rebuilds every instance of this snippet in the scene from the content.
    void RefreshSceneInstances(const Handle<Scene>& scene);
    // Gives each copy matched to the old object or one of its snippet-marked
    // descendants that object's layer, and records the identifier change.
    void MatchObjects(const Handle<GameObject>& oldObject, const std::vector<Handle<GameObject>>& copies,
                      const Handle<ReferenceMonitor>& monitor);

    // Told when a rebuild puts a new root in an old instance root's place,
    // before the old one leaves its parent, so what holds the old root (the
    // editor's selection) can move to the new one.
    using InstanceReplacedHook = void (*)(const Handle<GameObject>& oldRoot, const Handle<GameObject>& newRoot);
    // A later hook replaces the earlier one; null tells no one.
    static void SetInstanceReplacedHook(InstanceReplacedHook hook);

    // Null while not loaded.
    using ContentAsset<SnippetContent>::GetContent;
    // 1 after a decode until the next instancing or refresh.
    uint8_t GetReloadFlag() const { return mReloadFlag.load(std::memory_order_acquire); }

protected:
    // The encoded content, owned by the caller.
    ByteBuffer ContentBytes(const SnippetContent& content, bool forExport) const override;

private:
    // Its snippet component names this snippet and its parent's does not.
    bool IsInstanceRoot(const GameObject& object) const;
    void MatchObjects(const SnippetContent& content, const Handle<GameObject>& oldObject,
                      const std::vector<Handle<GameObject>>& copies, ReferenceMonitor& monitor);
    // Builds the copies of one instance and puts their root in the old root's
    // place; the copies are appended to toAdd, not yet in the scene. False,
    // keeping the old instance, when the content holds no objects.
    bool RebuildInstance(const SnippetContent& content, const Handle<GameObject>& oldRoot, ReferenceMonitor& monitor,
                         std::vector<Handle<GameObject>>& toAdd);
    void Publish(const Handle<Archive>& archive);

    std::atomic<uint8_t> mReloadFlag{0};
};

} // namespace KS
