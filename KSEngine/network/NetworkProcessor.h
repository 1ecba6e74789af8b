#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/Handle.h"
#include "network/NetworkBuffer.h"
#include "network/NetworkObjectTable.h"
#include "network/SystemChannelLink.h"
#include "scene/FixedPhaseProcessor.h"
#include "scene/GameObject.h"

namespace KS {

class Scene;

// Keeps the placement of networked objects alike on every peer of the root's
// session, after the frame is drawn. The peer whose slot owns a networked
// object sends the world transform, layer and parent of every object of its
// subtree when they change, as one unreliable batch a frame on system
// channel 3; a client that enters asks the host once for all of them. A
// record from a client moves only objects that client's slot owns: the host
// applies and passes on just those, and skips the rest with one log line a
// batch. Main thread only.
class NetworkProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseAfterDraw, 'NETC'> {
public:
    static constexpr uint8_t kChannel = 3;
    static constexpr uint8_t kTransformOp = 1;
    static constexpr uint8_t kSnapshotRequestOp = 2;
    static constexpr uint64_t kRecordSize = 41;

    void Init() override;
    void Shutdown() override;
    void Process() override;
    const char* GetName() const override;

    // A peer's channel-3 payload.
    void HandleSystemMessage(uint32_t from, const uint8_t* data, size_t length);

private:
    // What was last sent of the object the walk met at the same place.
    struct Sent {
        uint64_t identifier = 0;
        int64_t fingerprint = 0;
        int32_t layer = 0;
        uint64_t parent = 0;
        bool known = false;  // false: a place no walk has reached yet
    };
    // What the collected lists were derived from.
    struct CollectedFrom {
        uint64_t entries = ~uint64_t(0);
        uint64_t owners = 0;
        uint64_t identifiers = 0;
        int32_t slot = 0;
        bool operator==(const CollectedFrom&) const = default;
    };

    void OnSessionStarted();
    void SendOwnedTransforms(int32_t slot);
    void WalkSubtree(const GameObject& object, bool root, bool snapshot);
    void WalkChildren(const GameObject& object, bool snapshot);
    void EmitTransformIfDirty(const GameObject& object);
    bool IsNetworked(uint64_t identifier) const;
    // The kRecordSize bytes of a record with the world values, layer and parent identifier.
    static void EncodeTransformRecord(uint8_t* record, uint64_t identifier, const GameObject::WorldTransform& world,
                                      int32_t layer, uint64_t parent);
    static void WriteTransformRecord(NetworkBuffer& buffer, const GameObject& object);
    // Room for at least one more record after mOutboundUsed.
    void GrowOutbound();
    void SendSnapshotTo(uint32_t peer);
    // Notes a peer's request; each peer that asked gets one snapshot at the
    // end of the frame, however many requests it sent.
    void AskSnapshotFor(uint32_t peer);
    // A whole transform record after its op byte; place is the record's index
    // among the batch's transform records, frame the root's frame number.
    // Null when applied, else why it was skipped.
    const char* ApplyTransformOp(const uint8_t* record, uint32_t from, Scene* scene, size_t place, int32_t frame);
    // The record's layer and parent, past the usual root that stays a root on its layer.
    static void ApplyLayerAndParent(GameObject& object, int32_t layer, uint64_t parentIdentifier, Scene& scene);
    // The entries of every networked object, the identifier set the walks
    // stop at and, for a slot of 0 or more, the entries of the networked
    // objects that slot owns; kept while no entry, owner slot or identifier changed.
    void CollectNetworked(int32_t slot);
    // Whether the owner of the object (the nearest networked object at or above it) is the slot.
    static bool IsOwnedBy(const GameObject& object, int32_t slot);

    SystemChannelReceiver<NetworkProcessor> mLink{kChannel, this};
    // The frame's records, each encoded in place: the first mOutboundUsed
    // bytes. The array only grows, so a steady frame neither allocates nor copies.
    std::vector<uint8_t> mOutbound;
    size_t mOutboundUsed = 0;
    NetworkBuffer mSnapshotReply;
    std::vector<uint32_t> mSnapshotAsked;  // the peers to answer this frame, each once: joined peers only
    NetworkBuffer mRelay;
    NetworkObjectTable mReceived;  // the objects peers' records name
    // In the order of the last walk, which is the same every frame while the
    // tree keeps its shape; an object met at another place counts as changed.
    std::vector<Sent> mLastSent;
    size_t mWalked = 0;  // records of mLastSent the current walk has reached
    // Indexes into the entries, valid while the entries are those collected from.
    std::vector<size_t> mOwnedRoots;
    std::vector<size_t> mNetworked;
    std::vector<uint64_t> mNetworkedIds;  // sorted
    CollectedFrom mCollectedFrom;
    // The tracker's destruction count when the last walk found every owned
    // root alive; kRootsUnchecked after the roots were collected afresh.
    static constexpr uint64_t kRootsUnchecked = ~uint64_t(0);
    uint64_t mRootsAliveAt = kRootsUnchecked;
    bool mInSession = false;
};

} // namespace KS
