#pragma once

#include <cstdint>
#include <vector>

#include "actions/TypedAction.h"
#include "core/DebugTag.h"
#include "data/ValueReference.h"

namespace KS {

class ActionLibraryKey;
class ActionMonitor;
class ActionSequence;
class GameObject;
class GameObjectReference;
class StringObject;

// Starts sequences that live on a target object: its Trigger event receivers,
// or the library command of a name on the target and, by scope, its parents
// and children (and, for a network broadcast, the target's copies on the
// other peers). It can hand the started sequences up to ten values, the
// caller's context and a variable for their return value, and wait for them.
//
// A receiver whose sequence still runs is skipped, so a command that triggers
// itself ends. Starts nest (a started sequence runs its first actions at
// once); past kMaxTriggerDepth nested starts the rest are skipped with one
// designer-log line, so a long chain of objects triggering each other cannot
// exhaust the stack.
class SendTriggerAction : public TypedAction<SendTriggerAction, 'SDTG'> {
public:
    static const ActionDescription sDescription;

    enum TriggerType : int32_t { kSendTrigger = 0, kSendNamedTrigger = 1 };
    enum SearchScope : int32_t {
        kTargetOnly = 0,
        kParents = 1,
        kChildren = 2,
        kParentsAndChildren = 3,
        kNetworkBroadcast = 4,
    };
    static constexpr int32_t kMaxParameters = 10;
    static constexpr int32_t kMaxTriggerDepth = 64;

    void Init() override;
    void Shutdown() override;
    void Run() override;
    // Drops the waited-for sequences that finished.
    void Update() override;
    bool Blocking() const override { return mWait; }
    bool Complete() const override { return mWaitList.empty(); }

    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    Handle<StringObject> GetSummary() override;

    // Starts one receiver sequence when it is idle.
    void RunAction(const Handle<ActionSequence>& sequence, const Handle<GameObject>& receiver, const char* runName);
    // The named command of each action library of the object, in component order.
    void SendNamedTrigger(const Handle<GameObject>& object, const Handle<StringObject>& name);
    // The named command on the receivers of a scope around the target (its
    // parents, its descendants or both; not the target itself), walked
    // without recursion.
    void SendNamedTriggerAround(const Handle<GameObject>& target, const Handle<StringObject>& name, int32_t scope);

    // Settings.
    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    void SetWait(bool wait) { mWait = wait; }
    void SetSendContext(bool send) { mSendContext = send; }
    void SetSendValues(bool send) { mSendValues = send; }
    int32_t GetTriggerType() const { return mTriggerType; }
    void SetTriggerType(int32_t type) { mTriggerType = type; }
    // Null keeps the name.
    void SetTriggerName(const char* name);
    const Handle<StringObject>& GetTriggerName() const { return mTriggerName; }
    int32_t GetSearchScope() const { return mSearchScope; }
    void SetSearchScope(int32_t scope) { mSearchScope = scope; }
    // Up to kMaxParameters values; the rest are dropped.
    void SetParameters(const std::vector<ValueReference>& parameters);
    int32_t GetParameterCount() const { return mParameterCount; }
    const ValueReference& GetParameter(int32_t index) const { return mParameters[index]; }
    const ValueReference& GetReturnVariable() const { return mReturnVariable; }
    void SetReturnVariable(const ValueReference& variable) { mReturnVariable = variable; }
    void SetLogErrors(bool log) { mLogErrors = log; }
    bool GetWait() const { return mWait; }
    bool GetSendContext() const { return mSendContext; }
    bool GetSendValues() const { return mSendValues; }
    bool GetLogErrors() const { return mLogErrors; }
    // Unique ids of the sequences of the last run still waited for.
    const std::vector<uint64_t>& GetWaitList() const { return mWaitList; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // The running context's owner in the current scene; null outside any invocation.
    Handle<GameObject> FindOwner() const;
    // The trigger name resolved for the running context's owner.
    Handle<StringObject> ResolveName() const;
    void SendToTarget(const Handle<GameObject>& target);
    void Broadcast(const Handle<GameObject>& target) const;
    // As the public ones, with the pool's monitor found by the caller (null when it has none).
    void SendNamedTriggerToMultiple(const std::vector<Handle<GameObject>>& objects, const Handle<StringObject>& name);
    void SendNamedTriggerThrough(ActionMonitor* monitor, const Handle<GameObject>& object,
                                 const ActionLibraryKey& key, const char* runName);
    void RunActionThrough(ActionMonitor* monitor, const Handle<ActionSequence>& sequence,
                          const Handle<GameObject>& receiver, const char* runName);
    // Starts the sequence in the context the settings ask for.
    void StartSequence(ActionMonitor* monitor, const Handle<ActionSequence>& sequence,
                       const Handle<GameObject>& receiver, const char* runName);
    bool NeedsCustomContext() const;
    // A line of the designer log: under "Error" with log errors on, else under the caller's tag.
    void LogTriggerLine(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    const char* OwnerName() const;
    const char* ResolvedNameText() const;

    Handle<GameObjectReference> mTarget;
    bool mWait = false;
    // Started by the last run and still running. Ids, not handles: a receiver
    // destroyed meanwhile lets its sequence go, and the monitor drops it.
    std::vector<uint64_t> mWaitList;
    // The last scope walk's list, emptied, kept for the next: a walk of many
    // receivers would otherwise grow a fresh list, and touch fresh pages, each run.
    std::vector<Handle<GameObject>> mSpareReceivers;
    bool mSendContext = false;
    bool mSendValues = false;
    int32_t mTriggerType = kSendTrigger;
    Handle<StringObject> mTriggerName;  // as typed; may be an addressable string
    int32_t mSearchScope = kTargetOnly;
    ValueReference mParameters[kMaxParameters];
    int32_t mParameterCount = 0;  // 0 to kMaxParameters
    ValueReference mReturnVariable;
    bool mLogErrors = true;
    bool mReceiverFound = false;
    Handle<StringObject> mResolvedName;  // of the last run; null before
};

} // namespace KS
