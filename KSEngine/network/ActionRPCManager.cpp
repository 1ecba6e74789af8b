/*
 * Carries named triggers between session peers as binary records. When sending,
 * QueueTriggerForNextUpdate appends a record to mBatch, and Update passes the whole batch to the
 * session manager held by mLink and empties it. When receiving, HandleSystemMessage relays a
 * client's batch if this peer is the host, then decodes it record by record, firing each on the
 * pool's current scene. The commands run through a process-wide function; until it is installed,
 * FireOnObject does nothing.
 */
#include "network/ActionRPCManager.h"

#include <cstring>

#include "core/Log.h"

#include "network/SessionManager.h"
#include "scene/GameObject.h"
#include "scene/ObjectFamily.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

ActionRPCManager::CommandRunner sCommandRunner = nullptr;

} // namespace

void ActionRPCManager::InstallCommandRunner(CommandRunner runner)
{
    sCommandRunner = runner;
}

void ActionRPCManager::Init()
{
}

void ActionRPCManager::Shutdown()
{
    SetSessionManager(Handle<SessionManager>());
    mBatch.Clear();
}

void ActionRPCManager::SetSessionManager(const Handle<SessionManager>& sessionManager)
{
    if (mLink.SetSessionManager(sessionManager)) {
        // Records queued for the previous session must not go out to the peers of the new one.
        mBatch.Reset();
    }
}

std::vector<uint8_t> ActionRPCManager::GetBatch() const
{
    return mBatch.CopyBytes();
}

bool ActionRPCManager::QueueTriggerForNextUpdate(uint64_t objectIdentifier, const char* name, const double* values,
                                                 int32_t count, TriggerScope scope)
{
    if (!mLink.GetSessionManager().Valid() || !mLink.GetSessionManager()->IsInSession() || name == nullptr) {
        return false;
    }
    EncodeNamedTrigger(objectIdentifier, name, values, count, scope);
    return true;
}

void ActionRPCManager::EncodeNamedTrigger(uint64_t objectIdentifier, const char* name, const double* values,
                                          int32_t count, TriggerScope scope)
{
    // Clamped to the limit the decoder enforces, since a larger count would end the batch at the
    // receiver: -3 becomes 0 and 12 becomes 10.
    const int32_t n = count < 0 ? 0 : (count > kMaxValues ? kMaxValues : count);
    // The field order must match the reading side; with two values, 27 bytes (1 + 8 + 1 + 1 + 16)
    // precede the name.
    mBatch.WriteU8(kNamedTriggerOp);
    mBatch.WriteU64(objectIdentifier);
    mBatch.WriteU8(uint8_t(int32_t(scope) & 0xFF));
    mBatch.WriteU8(uint8_t(n));
    for (int32_t i = 0; i < n; ++i) {
        mBatch.WriteF64(values != nullptr ? values[i] : 0.0);
    }
    // A name longer than the u16 length can say is cut, so the record stays readable.
    mBatch.WriteString(name);
}

void ActionRPCManager::Update()
{
    if (mBatch.Size() != 0) {
        Dispatch();
    }
}

void ActionRPCManager::Dispatch()
{
    if (mLink.GetSessionManager().Valid()) {
        mLink.GetSessionManager()->DispatchSystemBatch(kChannel, mBatch, Transport::DeliveryMethod::kReliable);
    }
    // Emptied even when there was no manager to send through, so those records are lost rather
    // than kept for later.
    mBatch.Reset();
}

void ActionRPCManager::HandleSystemMessage(uint32_t from, const uint8_t* data, size_t length)
{
    if (data == nullptr || length == 0 || !mLink.GetSessionManager().Valid()) {
        return;
    }
    // A client's batch reaches only the host, which hands it on as it came.
    if (mLink.GetSessionManager()->GetRole() == SessionManager::Role::kHost && from != SessionManager::kHostPeerID) {
        // Relayed before decoding, so a record this host cannot read still reaches the other
        // clients.
        mLink.GetSessionManager()->BroadcastOnChannel(kChannel, data, length, Transport::DeliveryMethod::kReliable,
                                                      from);
    }
    // Firing may run sequences that send; the reader keeps its own view of the peer's bytes.
    NetworkBuffer reader;
    reader.AdoptReadOnly(data, length);
    mMissingTargets = 0;
    while (reader.BytesRemaining() != 0) {
        uint8_t op = 0;
        // Records carry no overall length, so a bad one cannot be skipped to find the next; those
        // fired before it stay fired.
        if (!reader.ReadU8(op) || op != kNamedTriggerOp || !DecodeAndFireNamedTrigger(reader)) {
            KS_LOG("Remote triggers: a batch from peer %u ended at a record that could not be read", from);
            break;
        }
    }
    if (mMissingTargets != 0) {
        KS_LOG("Remote triggers: dropped %u triggers from peer %u for objects this scene lacks", mMissingTargets,
               from);
    }
}

bool ActionRPCManager::DecodeAndFireNamedTrigger(NetworkBuffer& record)
{
    uint64_t identifier = 0;
    uint8_t scope = 0;
    uint8_t count = 0;
    if (!record.ReadU64(identifier) || !record.ReadU8(scope) || !record.ReadU8(count) || count > kMaxValues) {
        return false;
    }
    double values[kMaxValues] = {};
    for (uint8_t i = 0; i < count; ++i) {
        if (!record.ReadF64(values[i])) {
            return false;
        }
    }
    const char* name = record.ReadString();
    if (name == nullptr) {
        return false;
    }
    // Reached only once the whole record has been read. A scope byte outside the enum matches no
    // comparison in FireNamedTrigger, so 7 fires the target alone.
    FireNamedTrigger(identifier, name, values, count, TriggerScope(scope));
    return true;
}

void ActionRPCManager::FireNamedTrigger(uint64_t objectIdentifier, const char* name, const double* values,
                                        int32_t count, TriggerScope scope)
{
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (!scene.Valid() || name == nullptr || name[0] == '\0') {
        return;
    }
    const Handle<GameObject> target = scene->FindObjectByIdentifier(objectIdentifier);
    if (!target.Valid()) {
        // Counted instead of logged here, so many unknown identifiers in a batch give one log
        // line; the record still counts as read and the batch goes on.
        ++mMissingTargets;
        return;
    }
    FireOnObject(target, name, values, count);
    std::vector<Handle<GameObject>> others;
    if (scope == TriggerScope::kParents || scope == TriggerScope::kParentsAndChildren) {
        CollectParents(target, others);
    }
    if (scope == TriggerScope::kChildren || scope == TriggerScope::kParentsAndChildren) {
        // CollectChildrenRecursive puts the target itself ahead of its descendants. With two
        // ancestors already collected, first is 2 and the entry erased at index 2 is the target.
        const size_t first = others.size();
        CollectChildrenRecursive(target, others);
        others.erase(others.begin() + std::ptrdiff_t(first));  // the target fired already
    }
    for (const Handle<GameObject>& object : others) {
        FireOnObject(object, name, values, count);
    }
}

void ActionRPCManager::FireOnObject(const Handle<GameObject>& object, const char* name, const double* values,
                                    int32_t count)
{
    if (object.Valid() && name != nullptr && name[0] != '\0' && sCommandRunner != nullptr) {
        sCommandRunner(object, name, values, count);
    }
}

} // namespace KS
