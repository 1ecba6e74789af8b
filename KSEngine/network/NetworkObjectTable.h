#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/GameObject.h"
#include "scene/Scene.h"

namespace KS {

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
    NetworkObjectTable() = default;
    // Its batch's entries may be its own empty list.
    NetworkObjectTable(const NetworkObjectTable&) = delete;
    NetworkObjectTable& operator=(const NetworkObjectTable&) = delete;

    // Before the records of a batch from sender to scene.
    void BeginBatch(Scene& scene, uint32_t sender);
    // The scene's object with the identifier, as Scene::FindObjectPointerByIdentifier
    // finds it; null for none. place is the record's index in the batch.
    // Inline: a batch calls it for every record, which is nearly always the
    // object found at that place last time.
    GameObject* Find(size_t place, uint64_t identifier)
    {
        // Checked per record as well: applying one may have run game code.
        if (mScene != nullptr && place < mEntries->size() && ContentsCurrent()) {
            const Entry& entry = (*mEntries)[place];
            if (entry.identifier == identifier && identifier != 0) {
                return entry.object;
            }
        }
        return Resolve(place, identifier);
    }
    void Clear();

    // Asks the memory system for the object found at place + kPrefetchDistance
    // in the sender's last batch, so records of objects scattered on the heap
    // do not wait for each in turn. Nothing for a place not found yet.
    void PrefetchAhead(size_t place) const
    {
        // One test: g++ 12 drops the prefetches behind a two-part condition.
        const size_t ahead = place + kPrefetchDistance;
        if (ahead < mEntries->size()) {
            PrefetchObject((*mEntries)[ahead].object);
        }
    }
    // The lines of an object a transform record reads or writes: its head
    // (parent, layer, change frames) and its transform values; objects start
    // on a line. A prefetch never faults, whatever the pointer, and the span
    // is worked out without reading the object.
    static void PrefetchObject(const GameObject* object)
    {
        const char* first = reinterpret_cast<const char*>(object);
        const char* end = first + GameObject::kTransformBytes;
        for (const char* line = first; line < end; line += kCacheLine) {
            __builtin_prefetch(line);
        }
    }
    static constexpr size_t kPrefetchDistance = 16;

private:
    static constexpr size_t kCacheLine = 64;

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

    Stamp StampNow() const
    {
        return {mScene->GetUniqueID(), GameObject::GetIdentifierChangeCount(), mScene->GetMembershipRevision()};
    }
    // StampNow() == mStamp inside a batch: the scene is the one BeginBatch
    // stamped (it is held until the batch ends), so only what it holds can have changed.
    bool ContentsCurrent() const
    {
        return GameObject::GetIdentifierChangeCount() == mStamp.identifierChanges &&
               mScene->GetMembershipRevision() == mStamp.membership;
    }
    // Empties every sender's entries when the batch's scene changed since they were found.
    void Refresh();
    // Find past its usual case: the place is new, changed or stale.
    GameObject* Resolve(size_t place, uint64_t identifier);

    Stamp mStamp;
    std::vector<SenderEntries> mSenders;  // few: one per peer that sent
    // The batch's:
    Scene* mScene = nullptr;
    std::vector<Entry> mNoEntries;  // the entries outside a batch: always empty
    std::vector<Entry>* mEntries = &mNoEntries;
};

} // namespace KS
