#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"
#include "network/NetworkBuffer.h"
#include "network/SessionManager.h"
#include "network/SystemChannelLink.h"

namespace KS {

class GameObject;

// Which objects a remote trigger reaches besides its target.
enum class TriggerScope : int32_t {
    kTargetOnly = 0,
    kParents = 1,            // then the ancestors, parent first
    kChildren = 2,           // then the descendants, depth first, each before its children
    kParentsAndChildren = 3, // ancestors, then descendants
};

// Named triggers between the peers of a player root's session. A trigger
// queued here leaves with the next update as one record of a batch on
// system channel 2; a peer's batch is decoded record by record and fires the
// named action library commands of the object it names, on this root's
// current scene. What a peer sends is checked before anything runs: a record
// that cannot be read whole, holds more than ten values or has another op
// ends the batch, and only idle library commands of an existing object run.
// Main thread only.
class ActionRPCManager : public Object {
public:
    static constexpr int32_t kChannel = 2;
    static constexpr int32_t kMaxValues = 10;
    static constexpr uint8_t kNamedTriggerOp = 1;

    // Starts the object's idle library commands of that name with the values
    // as parameters; the action floor installs it.
    using CommandRunner = void (*)(const Handle<GameObject>& object, const char* name, const double* values,
                                   int32_t count);
    static void InstallCommandRunner(CommandRunner runner);

    void Init() override;
    void Shutdown() override;

    // Empties the batch on a change of manager and hears channel 2 of the new one.
    void SetSessionManager(const Handle<SessionManager>& sessionManager);
    Handle<SessionManager> GetSessionManager() const { return mLink.GetSessionManager(); }

    // False without a session manager in a session, or for a null name;
    // otherwise one record joins the next update's batch.
    bool QueueTriggerForNextUpdate(uint64_t objectIdentifier, const char* name, const double* values, int32_t count,
                                   TriggerScope scope);
    // One record into the batch: at most ten values, zeros for null values.
    void EncodeNamedTrigger(uint64_t objectIdentifier, const char* name, const double* values, int32_t count,
                            TriggerScope scope);
    // A copy of the records queued since the last update.
    std::vector<uint8_t> GetBatch() const;
    // Once per root frame: the batch goes to the session's peers, then is emptied.
    void Update();
    // The same without looking whether the batch holds anything.
    void Dispatch();

    // A peer's channel-2 batch: its records fire in order until one cannot be
    // read. The host first passes a client's batch on to the other clients.
    void HandleSystemMessage(uint32_t from, const uint8_t* data, size_t length);
    // One record's fields after its op byte, fired; false when they cannot all be read.
    bool DecodeAndFireNamedTrigger(NetworkBuffer& record);
    // A received trigger on this root: the object, then by scope its ancestors and descendants.
    virtual void FireNamedTrigger(uint64_t objectIdentifier, const char* name, const double* values, int32_t count,
                                  TriggerScope scope);
    void FireOnObject(const Handle<GameObject>& object, const char* name, const double* values, int32_t count);

private:
    SystemChannelReceiver<ActionRPCManager> mLink{kChannel, this};
    NetworkBuffer mBatch;  // records queued since the last update
    uint32_t mMissingTargets = 0;  // records of the batch being handled whose object this scene lacks
};

} // namespace KS
