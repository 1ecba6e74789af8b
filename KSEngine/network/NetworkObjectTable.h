#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KS {

class GameObject;
class Scene;

// The scene objects a peer's transform records name, kept by the record's
// place in that peer's batch: a peer walks its objects in the same order
// every frame, so the record at a place names the object it named last time
// and is resolved without a scene lookup. The whole table is dropped when the
// scene is another, an identifier changes or an object joins or leaves the
// scene, so an entry never outlives its object. Between BeginBatch and the
// batch's last Find the scene must stay alive.
// Main thread only.
class NetworkObjectTable {
public:
    // Before the records of a batch from sender to scene.
    void BeginBatch(Scene& scene, uint32_t sender);
    // The scene's object with the identifier, as Scene::FindObjectPointerByIdentifier
    // finds it; null for none. place is the record's index in the batch.
    GameObject* Find(size_t place, uint64_t identifier);
    void Clear();

private:
    struct Entry {
        uint64_t identifier = 0;  // 0: nothing found here yet
        GameObject* object = nullptr;
    };
    struct SenderEntries {
        uint32_t sender = 0;
        std::vector<Entry> entries;  // by place
    };
    // What the entries were found under.
    struct Stamp {
        uint64_t scene = 0;
        uint64_t identifierChanges = 0;
        uint64_t membership = 0;  // Scene::GetMembershipRevision
        bool operator==(const Stamp&) const = default;
    };

    // Empties every sender's entries when the batch's scene changed since they were found.
    void Refresh();

    Stamp mStamp;
    std::vector<SenderEntries> mSenders;  // few: one per peer that sent
    // The batch's:
    Scene* mScene = nullptr;
    std::vector<Entry>* mEntries = nullptr;
};

} // namespace KS
