#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "actions/ActionContext.h"
#include "components/FrameEventRunner.h"
#include "core/DebugManager.h"
#include "core/DebugTag.h"
#include "core/Handle.h"
#include "core/Object.h"
#include "core/TimeManager.h"

namespace KS {

class ActionMonitorClockCache;
class ActionSequence;
class GameObject;
class GameObjectReference;
class VariableDatabase;

// The one runner of the action sequences of a root. Components and actions
// hand it a sequence and the context to run it in; it runs the sequence's
// first actions at once, keeps the sequences that did not finish and updates
// each once per frame through the action processor. It keeps the stack of
// invocation contexts the running actions read, publishes their parameters
// and return value as variables, and pauses every script for a debug break.
//
// A sequence runs only while something besides the monitor holds it: when its
// component or action goes, it is dropped at the next update. A sequence that
// is already running is never started twice: the start is dropped, not
// queued. Main thread only.
class ActionMonitor : public FrameEventRunner {
public:
    using ActionContext = KS::ActionContext;

    struct ActionWithContext {
        Handle<ActionSequence> sequence;
        ActionContext context;  // the entry's own copy, carried between frames
    };

    // Built-in variables through which a running sequence reads its call's values.
    static constexpr uint64_t kFirstParameterID = 11;  // "Parameters/Parameter 1"; 10 in a row
    static constexpr int32_t kParameterCount = ActionContext::kParameterCount;
    static constexpr uint64_t kReturnValueID = 100;    // "Return Value"

    // The monitor of the pool's root: the one running actions on this thread
    // when it serves that pool, else the root's; null when there is none.
    // Valid while the root holds it. Inline: every running action asks,
    // several times a frame.
    static ActionMonitor* ForPool(int32_t pool)
    {
        return IsActiveFor(pool) ? sActive : FindForPool(pool);
    }
    // Its top context; null when no invocation runs.
    static const ActionContext* TopContextOf(int32_t pool)
    {
        const ActionMonitor* monitor = ForPool(pool);
        return monitor != nullptr ? monitor->GetTopContext() : nullptr;
    }
    // The root's time and debug managers, looked up once a frame while a
    // monitor of the pool runs, else at each call; null when the root has none.
    static TimeManager* TimeManagerOf(int32_t pool)
    {
        return IsActiveFor(pool) ? sActive->mTime.Get() : FindTimeManager(pool);
    }
    static DebugManager* DebugManagerOf(int32_t pool)
    {
        return IsActiveFor(pool) ? sActive->mDebug.Get() : FindDebugManager(pool);
    }

    // Creates the proxy variables.
    void Init() override;
    // Lets go of every sequence it runs.
    void Shutdown() override;

    // Value references and expressions look here after the owner object's variables.
    Handle<VariableDatabase> GetVariables() const { return mVariables; }
    // Creates whichever proxy variable is missing and binds each to the running context.
    void SetupProxyVariables();

    // Each starts an idle sequence at once; one that did not finish joins the
    // running list at the next update. For an owner object in a new
    // invocation: its identifier, its clock (or its nearest ancestor's) and the tag.
    void RunAction(const Handle<ActionSequence>& sequence, const char* name, const Handle<GameObject>& owner,
                   DebugTag tag);
    // Inside the running invocation (a copy of the top context), or a new one when none runs.
    void RunActionWithCurrentContext(const Handle<ActionSequence>& sequence, const char* name);
    void RunActionWithCustomContext(const Handle<ActionSequence>& sequence, const char* name,
                                    const ActionContext& context);

    // The per-frame step: merges the started and removed sequences, then
    // updates each running one in its context and drops those that finished
    // (reset) or that nothing holds any more (not reset).
    void UpdateActions();
    // Queues an entry as a start does; dropped when its sequence already has one.
    void AddAction(const ActionWithContext& entry);
    // At the next update the entry's sequence leaves the running list and is
    // reset, so a later trigger can start it again.
    void RemoveAction(const ActionWithContext& entry);
    // A copy of the entries updated each frame, in update order.
    std::vector<ActionWithContext> GetRunningActions() const;

    // Sets the current object of the running invocation: every context of
    // its owner and invocation down the stack, and every running entry of it.
    void SetCurrentObject(const Handle<GameObject>& object);
    // Parameter 0 to 9 of the top context; 0 and no effect when none runs.
    double GetParameter(int32_t index) const;
    void SetParameter(int32_t index, double value);
    // The context the running actions read; null when none runs.
    const ActionContext* GetTopContext() const { return mContexts.empty() ? nullptr : mContexts.back(); }
    int32_t GetContextDepth() const { return int32_t(mContexts.size()); }

    // A debug break: no sequence advances until the root's frame counter has moved on.
    // The frame of the first break is kept when already paused.
    void PauseExecution();
    // Ends the pause once the frame counter has moved past the pause frame.
    void ClearExecutionPaused();
    bool IsExecutionPaused() const { return mPaused; }
    // The time manager's frame number at the break; 0 without a time manager.
    int32_t GetPauseFrame() const { return mPauseFrame; }

    // A sprite animation's frame events: "Animation Trigger" for the
    // receivers, the command's name for the library's, tagged Animation.
    void RunTriggers(const Handle<GameObject>& target) override;
    void RunLibraryAction(const Handle<GameObject>& target, const char* name) override;

    // The proxy accessors' view of the stack, see GetActionProxyVariable.
    double ReadProxy(uint64_t id);
    void WriteProxy(uint64_t id, double value);

private:
    class ActiveScope;

    static bool IsActiveFor(int32_t pool) { return sActive != nullptr && sActive->GetPool() == pool; }
    // The lookups through the pool's root, outside a start or an update.
    static ActionMonitor* FindForPool(int32_t pool);
    static TimeManager* FindTimeManager(int32_t pool);
    static DebugManager* FindDebugManager(int32_t pool);

    // The monitor whose start or update runs actions on this thread now.
    static inline thread_local ActionMonitor* sActive = nullptr;

    // Whether this frame has looked the root's managers up already.
    bool ServicesAreCurrent() const;
    // Looks them up.
    void RefreshServices();
    // A valid sequence that is idle, with its run's memory asked for ahead;
    // logs a start without one.
    bool IsStartable(const Handle<ActionSequence>& sequence, const char* name) const;
    // Pushes the context, runs the sequence, and keeps it when it did not finish.
    void Start(ActionSequence& sequence, const char* name, ActionContext& context);
    // Gives the sequence's entry, queued or running, the context of its new run.
    void ReplaceContext(const ActionSequence& sequence, ActionContext&& context);
    // The context whose return value "Return Value" reaches: the top one, or,
    // while a context's return value links "Return Value" itself (its
    // caller's), the first one below that does not.
    ActionContext* ReturnValueContext();
    // The entry's own reference is the only one left when its holder has gone.
    static bool IsHeld(const ActionSequence& sequence);
    // The first running entry from on that is not a held sleeper: the walk
    // of a frame where most sequences sleep, free of the update's bookkeeping.
    size_t SkipSleepers(size_t from, ActionMonitorClockCache& clocks) const;
    // Stops the sequences RemoveAction queued, in one pass over the running list.
    void RemovePending();
    // Keeps mRunningPerInvocation as the running list changes.
    void CountRunning(uint64_t invocation, int32_t change);

    Handle<VariableDatabase> mVariables;
    // The running entries, updated each frame in order, as two lists of one
    // length: the walk reads the sequences, and a context only when its
    // sequence is awake.
    std::vector<Handle<ActionSequence>> mRunning;
    std::vector<ActionContext> mRunningContexts;
    std::unordered_map<uint64_t, int32_t> mRunningPerInvocation;  // entries of mRunning by invocation
    std::vector<ActionWithContext> mPendingAdd;  // started since the last update
    std::vector<Handle<ActionSequence>> mPendingRemove;
    std::vector<ActionContext*> mContexts;       // the invocations running now; the last is the top
    std::vector<Handle<ActionSequence>> mDropped;  // let go after an update's walk, not inside it
    // The root's managers, looked up again by the first call of a later frame;
    // held until then or until Shutdown.
    Handle<TimeManager> mTime;
    Handle<DebugManager> mDebug;
    int32_t mServicesFrame = 0;                  // the time manager's frame number at the lookup
    bool mPaused = false;
    int32_t mPauseFrame = 0;
};

// The proxy accessors, for the action monitor of the root of pool: ids 11 to
// 20 are the top context's parameters, 100 its return value (a linked
// variable is read and written; a constant reads as itself and takes no
// write; one linked to "Return Value" itself reaches the caller's). With no
// sequence running a proxy reads 0 and a write is dropped;
// the owner is not used.
double GetActionProxyVariable(uint64_t id, const Handle<GameObjectReference>& owner, int32_t pool);
void SetActionProxyVariable(double value, uint64_t id, const Handle<GameObjectReference>& owner, int32_t pool);

} // namespace KS
