#include "network/NetworkProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "components/NetworkComponent.h"
#include "core/ByteOrder.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "network/SessionManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// A float product cut toward zero; what does not fit (or is not a number)
// counts as 0. The value is replaced before the conversion, which then cannot
// overflow, so a term costs one compare of its magnitude instead of two bounds.
uint64_t Truncated(float value)
{
    constexpr float kLimit = 9.2e18f;
    return uint64_t(int64_t(std::fabs(value) < kLimit ? value : 0.0f));
}

int64_t Fingerprint(const GameObject::WorldTransform& world)
{
    const uint64_t sum = Truncated(world.rotation * 100.0f) + Truncated(world.position.x * 1000.0f) +
                         Truncated(world.position.y * 10000.0f) + Truncated(world.scale.x * 100000.0f) +
                         Truncated(world.scale.y * 1000000.0f);
    return int64_t(sum);
}

uint64_t ParentIdentifier(const GameObject& object)
{
    return object.GetParent().Valid() ? object.GetParent()->GetIdentifier() : 0;
}

} // namespace

void NetworkProcessor::Init()
{
    mInSession = false;
    mLink.SetSessionManager(RootServices::Of<SessionManager>(GetPool()));
}

void NetworkProcessor::Shutdown()
{
    mLink.SetSessionManager(Handle<SessionManager>());
    std::vector<uint8_t>().swap(mOutbound);
    mOutboundUsed = 0;
    mSnapshotReply.Reset();
    mRelay.Reset();
    mReceived.Clear();
    mSnapshotAsked.clear();
    mLastSent.clear();
    mOwnedRoots.clear();
    mNetworked.clear();
    mNetworkedIds.clear();
    mCollectedFrom = CollectedFrom{};
    mRootsAliveAt = kRootsUnchecked;
    mInSession = false;
}

const char* NetworkProcessor::GetName() const
{
    return "NetworkProcessor";
}

void NetworkProcessor::Process()
{
    // A root may be given its session after its scene was made. The link
    // holds its session alive, so the address tells whether it changed.
    SessionManager* rootSession = RootServices::Find<SessionManager>(GetPool());
    if (rootSession != mLink.GetSessionManager().Get()) {
        mLink.SetSessionManager(Handle<SessionManager>(rootSession));
    }
    const Handle<SessionManager>& session = mLink.GetSessionManager();
    if (session.Valid() && session->IsInSession()) {
        if (!mInSession) {
            OnSessionStarted();
        }
        mInSession = true;
        SendOwnedTransforms(session->GetLocalSlot());
        for (uint32_t peer : mSnapshotAsked) {
            SendSnapshotTo(peer);
        }
        mSnapshotAsked.clear();
        return;
    }
    if (mInSession) {
        mLastSent.clear();
        mReceived.Clear();
    }
    mSnapshotAsked.clear();
    mInSession = false;
}

void NetworkProcessor::AskSnapshotFor(uint32_t peer)
{
    if (std::find(mSnapshotAsked.begin(), mSnapshotAsked.end(), peer) == mSnapshotAsked.end()) {
        mSnapshotAsked.push_back(peer);
    }
}

void NetworkProcessor::OnSessionStarted()
{
    const Handle<SessionManager>& session = mLink.GetSessionManager();
    if (session->GetRole() == SessionManager::Role::kClient) {
        const uint8_t request = kSnapshotRequestOp;
        session->SendOnChannel(SessionManager::kHostPeerID, kChannel, &request, 1,
                               Transport::DeliveryMethod::kReliable);
    }
}

void NetworkProcessor::CollectNetworked(int32_t slot)
{
    const CollectedFrom now{GetEntryRevision(), NetworkComponent::GetOwnerChangeCount(),
                            GameObject::GetIdentifierChangeCount(), slot};
    if (now == mCollectedFrom) {
        return;
    }
    mCollectedFrom = now;
    mRootsAliveAt = kRootsUnchecked;
    mOwnedRoots.clear();
    mNetworked.clear();
    mNetworkedIds.clear();
    const std::vector<Entry>& entries = GetEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        if (!entry.component.Valid() || !entry.object.Valid()) {
            continue;
        }
        mNetworked.push_back(i);
        mNetworkedIds.push_back(entry.object->GetIdentifier());
        const NetworkComponent* network = static_cast<const NetworkComponent*>(entry.component.Get());
        if (slot >= 0 && network->GetOwnerSlot() == slot) {
            mOwnedRoots.push_back(i);
        }
    }
    std::sort(mNetworkedIds.begin(), mNetworkedIds.end());
}

bool NetworkProcessor::IsNetworked(uint64_t identifier) const
{
    return std::binary_search(mNetworkedIds.begin(), mNetworkedIds.end(), identifier);
}

inline void NetworkProcessor::EncodeTransformRecord(uint8_t* record, uint64_t identifier,
                                                    const GameObject::WorldTransform& world, int32_t layer,
                                                    uint64_t parent)
{
    const float values[5] = {world.position.x, world.position.y, world.rotation, world.scale.x, world.scale.y};
    record[0] = kTransformOp;
    StoreLittleEndian64(record + 1, identifier);
    for (size_t i = 0; i < 5; ++i) {
        uint32_t bits = 0;
        std::memcpy(&bits, &values[i], sizeof(bits));
        StoreLittleEndian32(record + 9 + 4 * i, bits);
    }
    StoreLittleEndian32(record + 29, uint32_t(layer));
    StoreLittleEndian64(record + 33, parent);
}

// Forced inline, as the walk below, which the compiler would otherwise call
// from each of its places: an owned root that only moves makes no call.
[[gnu::always_inline]] inline void NetworkProcessor::EmitTransformIfDirty(const GameObject& object)
{
    const GameObject::WorldTransform world = object.GetWorldTransform();
    const uint64_t identifier = object.GetIdentifier();
    const int64_t fingerprint = Fingerprint(world);
    const int32_t layer = object.GetLayer();
    const uint64_t parent = ParentIdentifier(object);
    if (mWalked == mLastSent.size()) {
        mLastSent.push_back(Sent{});
    }
    Sent& sent = mLastSent[mWalked++];
    const bool same = sent.known && sent.identifier == identifier && sent.fingerprint == fingerprint &&
                      sent.layer == layer && sent.parent == parent;
    // Field by field: a whole record put together on the stack and copied
    // makes the copy wait for the stores.
    sent.identifier = identifier;
    sent.fingerprint = fingerprint;
    sent.layer = layer;
    sent.parent = parent;
    sent.known = true;
    if (same) {
        return;
    }
    if (mOutbound.size() - mOutboundUsed < kRecordSize) {
        GrowOutbound();
    }
    EncodeTransformRecord(mOutbound.data() + mOutboundUsed, identifier, world, layer, parent);
    mOutboundUsed += kRecordSize;
}

void NetworkProcessor::GrowOutbound()
{
    constexpr size_t kFirstRecords = 64;
    mOutbound.resize(std::max(mOutbound.size() * 2, mOutboundUsed + kFirstRecords * kRecordSize));
}

// Inline where the walk starts; only the children go through a call.
[[gnu::always_inline]] inline void NetworkProcessor::WalkSubtree(const GameObject& object, bool root, bool snapshot)
{
    if (!root && IsNetworked(object.GetIdentifier())) {
        return;
    }
    if (snapshot) {
        WriteTransformRecord(mSnapshotReply, object);
    } else {
        EmitTransformIfDirty(object);
    }
    if (!object.GetChildren().empty()) {
        WalkChildren(object, snapshot);
    }
}

void NetworkProcessor::WalkChildren(const GameObject& object, bool snapshot)
{
    for (const Handle<GameObject>& child : object.GetChildren()) {
        if (child.Valid()) {
            WalkSubtree(*child, false, snapshot);
        }
    }
}

void NetworkProcessor::SendOwnedTransforms(int32_t slot)
{
    if (slot < 0) {
        return;
    }
    CollectNetworked(slot);
    mWalked = 0;
    // While no object has been destroyed since every owned root was last
    // found alive, each still is, and no handle's slot need be read.
    const uint64_t destructions = ObjectTracker::GetInstance()->GetDestructions();
    const bool rootsAlive = destructions == mRootsAliveAt;
    bool allFound = true;
    const std::vector<Entry>& entries = GetEntries();
    for (size_t i = 0; i < mOwnedRoots.size(); ++i) {
        const size_t ahead = i + NetworkObjectTable::kPrefetchDistance;
        if (ahead < mOwnedRoots.size()) {
            // A sender also reads the identifier and the child list, which share a line.
            const GameObject* object = entries[mOwnedRoots[ahead]].object.Get();
            NetworkObjectTable::PrefetchObject(object);
            __builtin_prefetch(&object->GetChildren());
        }
        // Kept from an earlier frame: an object destroyed since is passed over.
        const Entry& entry = entries[mOwnedRoots[i]];
        if (rootsAlive || entry.object.Valid()) {
            WalkSubtree(*entry.object, true, false);
        } else {
            allFound = false;
        }
    }
    mRootsAliveAt = allFound ? destructions : kRootsUnchecked;
    mLastSent.resize(mWalked);
    mLink.GetSessionManager()->DispatchSystemBatch(kChannel, mOutbound.data(), mOutboundUsed,
                                                   Transport::DeliveryMethod::kUnreliable);
    mOutboundUsed = 0;
}

void NetworkProcessor::WriteTransformRecord(NetworkBuffer& buffer, const GameObject& object)
{
    uint8_t record[kRecordSize];
    EncodeTransformRecord(record, object.GetIdentifier(), object.GetWorldTransform(), object.GetLayer(),
                          ParentIdentifier(object));
    buffer.WriteBytes(record, sizeof(record));
}

void NetworkProcessor::SendSnapshotTo(uint32_t peer)
{
    const Handle<SessionManager>& session = mLink.GetSessionManager();
    if (peer == 0 || !session.Valid()) {
        return;
    }
    mSnapshotReply.Reset();
    CollectNetworked(mCollectedFrom.slot);
    const std::vector<Entry>& entries = GetEntries();
    for (size_t index : mNetworked) {
        if (entries[index].object.Valid()) {
            WalkSubtree(*entries[index].object, true, true);
        }
    }
    if (mSnapshotReply.Size() != 0) {
        session->SendOnChannel(peer, kChannel, mSnapshotReply.Data(), mSnapshotReply.Size(),
                               Transport::DeliveryMethod::kReliable);
    }
}

bool NetworkProcessor::IsOwnedBy(const GameObject& object, int32_t slot)
{
    for (const GameObject* at = &object; at != nullptr; at = at->GetParent().Valid() ? at->GetParent().Get() : nullptr) {
        bool networked = false;
        for (const Handle<GameComponent>& component : at->GetComponentList()) {
            if (component.Valid() && component->GetTypeIdentifier() == NetworkComponent::kTypeIdentifier) {
                if (static_cast<const NetworkComponent*>(component.Get())->GetOwnerSlot() == slot) {
                    return true;
                }
                networked = true;
            }
        }
        if (networked) {
            return false;
        }
    }
    return false;  // no networked object at or above it: nobody's
}

// Inline in the batch loop: a record of an object that only moves makes no call.
inline const char* NetworkProcessor::ApplyTransformOp(const uint8_t* record, uint32_t from, Scene* scene,
                                                     size_t place, int32_t frame)
{
    // Looked up before the values are read, so that little is held across the lookup.
    // No reference taken: nothing below runs anything that could take the object away.
    const uint64_t identifier = LoadLittleEndian64(record);
    GameObject* object = scene != nullptr ? mReceived.Find(place, identifier) : nullptr;
    if (object == nullptr) {
        return "no object of the scene has that identifier";
    }
    // Checked before the values are taken apart, so none is held across the walk.
    if (from != SessionManager::kHostPeerID && !IsOwnedBy(*object, int32_t(from) - 1)) {
        return "the object is not owned by the sender's slot";
    }
    GameObject::WorldTransform world;
    float* const values[5] = {&world.position.x, &world.position.y, &world.rotation, &world.scale.x, &world.scale.y};
    // Bit 31 set where a value's exponent is all ones (an infinity or not a
    // number): one more in the exponent carries out of it.
    uint32_t infinite = 0;
    for (size_t i = 0; i < 5; ++i) {
        const uint32_t bits = LoadLittleEndian32(record + 8 + 4 * i);
        infinite |= (bits & 0x7F800000u) + 0x00800000u;
        std::memcpy(values[i], &bits, sizeof(bits));
    }
    if ((infinite & 0x80000000u) != 0) {
        return "a transform value that is not a finite number";
    }
    const int32_t layer = int32_t(LoadLittleEndian32(record + 28));
    const uint64_t parentIdentifier = LoadLittleEndian64(record + 32);
    object->SetWorldTransform(world, frame);
    // A root staying a root on its layer, as nearly every record's object does, is done.
    if (layer != object->GetLayer() || parentIdentifier != 0 || object->GetParent().Get() != nullptr) {
        ApplyLayerAndParent(*object, layer, parentIdentifier, *scene);
    }
    return nullptr;
}

void NetworkProcessor::ApplyLayerAndParent(GameObject& object, int32_t layer, uint64_t parentIdentifier,
                                           Scene& scene)
{
    if (layer != object.GetLayer()) {
        object.SetLayer(layer);
    }
    if (parentIdentifier != ParentIdentifier(object)) {
        const Handle<GameObject> held(&object);
        Handle<GameObject> parent = parentIdentifier != 0 ? scene.FindObjectByIdentifier(parentIdentifier)
                                                          : Handle<GameObject>();
        // A parent inside the object's own subtree would make a loop.
        if (!parent.Valid() || (!parent.Equal(held) && !parent->IsDescendantOf(held))) {
            object.SetParent(parent, -1);
        }
    }
}

void NetworkProcessor::HandleSystemMessage(uint32_t from, const uint8_t* data, size_t length)
{
    const Handle<SessionManager>& session = mLink.GetSessionManager();
    if (data == nullptr || length == 0 || !session.Valid()) {
        return;
    }
    const bool host = session->GetRole() == SessionManager::Role::kHost;
    const bool relay = host && from != SessionManager::kHostPeerID;
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    mRelay.Reset();
    if (scene.Valid()) {
        mReceived.BeginBatch(*scene, from);
    } else {
        mReceived.Clear();
    }
    // Looked up once: the records' changes are all stamped with this frame.
    const int32_t frame = RootServices::FrameNumberOf(GetPool());
    uint32_t skipped = 0;
    size_t place = 0;
    const char* firstReason = nullptr;
    // Read in place: every record is checked whole against what is left before it is taken apart.
    for (size_t at = 0; at < length;) {
        const uint8_t op = data[at];
        if (op == kSnapshotRequestOp) {
            ++at;
            if (host) {
                AskSnapshotFor(from);
            }
            continue;
        }
        if (op != kTransformOp || length - at < kRecordSize) {
            KS_LOG("Network transforms: a payload from peer %u ended at a record that could not be read", from);
            break;
        }
        mReceived.PrefetchAhead(place);
        const char* reason = ApplyTransformOp(data + at + 1, from, scene.Get(), place++, frame);
        if (reason != nullptr) {
            firstReason = skipped++ == 0 ? reason : firstReason;
        } else if (relay) {
            mRelay.WriteBytes(data + at, kRecordSize);
        }
        at += kRecordSize;
    }
    if (skipped != 0) {
        KS_LOG("Network transforms: skipped %u records from peer %u: %s", skipped, from, firstReason);
    }
    if (mRelay.Size() != 0) {
        session->BroadcastOnChannel(kChannel, mRelay.Data(), mRelay.Size(), Transport::DeliveryMethod::kUnreliable,
                                    from);
        mRelay.Reset();
    }
}

} // namespace KS
