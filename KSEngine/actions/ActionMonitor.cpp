#include "actions/ActionMonitor.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "actions/ActionLibraryComponent.h"
#include "actions/ActionMonitorClockCache.h"
#include "actions/ActionSequence.h"
#include "actions/EventComponent.h"
#include "core/DebugManager.h"
#include "core/Log.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "data/VariableDatabase.h"
#include "data/VariableScopes.h"
#include "scene/GameObject.h"
#include "scene/ObjectClock.h"

namespace KS {

namespace {

constexpr size_t kPrefetchDistance = 8;      // entries ahead, for the sequence itself
constexpr size_t kBodyPrefetchDistance = 4;  // for its body, once the sequence has come in

bool IsParameterID(uint64_t id)
{
    return id >= ActionMonitor::kFirstParameterID &&
           id < ActionMonitor::kFirstParameterID + uint64_t(ActionMonitor::kParameterCount);
}

} // namespace

bool ActionMonitor::ServicesAreCurrent() const
{
    // A root's managers stay put within a frame; thousands of starts in one
    // frame would otherwise each pay two lookups through the root. The handle
    // holds a counted reference, and the tracker frees an object only at a
    // count of 0, so a held time manager needs no check with the tracker.
    return mTime.Get() != nullptr && mTime->GetFrameNumber() == mServicesFrame;
}

// Makes the monitor the one its pool's actions reach while a start or an
// update runs, with the root's managers of the frame at hand.
class ActionMonitor::ActiveScope {
public:
    explicit ActiveScope(ActionMonitor& monitor) : mPrevious(sActive)
    {
        if (mPrevious != &monitor && !monitor.ServicesAreCurrent()) {
            monitor.RefreshServices();
        }
        sActive = &monitor;
    }
    ~ActiveScope() { sActive = mPrevious; }
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;

private:
    ActionMonitor* mPrevious;
};

void ActionMonitor::RefreshServices()
{
    const RootServices root(GetPool());
    mTime = root.Get<TimeManager>();
    mDebug = root.Get<DebugManager>();
    mServicesFrame = mTime.Valid() ? mTime->GetFrameNumber() : 0;
}

ActionMonitor* ActionMonitor::FindForPool(int32_t pool)
{
    return RootServices(pool).Get<ActionMonitor>().Get();
}

TimeManager* ActionMonitor::FindTimeManager(int32_t pool)
{
    return RootServices(pool).Get<TimeManager>().Get();
}

DebugManager* ActionMonitor::FindDebugManager(int32_t pool)
{
    return RootServices(pool).Get<DebugManager>().Get();
}

void ActionMonitor::Init()
{
    VariableScopes::Instance().OfferVariables(VariableScopes::kActionParameters, [](const RootServices& root) {
        Handle<ActionMonitor> monitor = root.Get<ActionMonitor>();
        return VariableScopes::VariableDatabases{monitor.Valid() ? monitor->GetVariables() : Handle<VariableDatabase>()};
    });
    mVariables = Handle<VariableDatabase>(ObjectTracker::GetInstance()->CreateObject<VariableDatabase>(GetPool()));
    mVariables->SetSourceTag(VariableSource::kActionMonitor);
    SetupProxyVariables();
    mPaused = false;
    mPauseFrame = 0;
}

void ActionMonitor::Shutdown()
{
    for (const Handle<ActionSequence>& sequence : mRunning) {
        if (sequence.Valid()) {
            sequence->SetHeldByMonitor(false);
        }
    }
    for (const ActionWithContext& entry : mPendingAdd) {
        if (entry.sequence.Valid()) {
            entry.sequence->SetHeldByMonitor(false);
        }
    }
    mRunning.clear();
    mRunningContexts.clear();
    mRunningPerInvocation.clear();
    mPendingAdd.clear();
    mPendingRemove.clear();
    mContexts.clear();
    mDropped.clear();
    mTime.Clear();
    mDebug.Clear();
}

void ActionMonitor::SetupProxyVariables()
{
    auto setup = [this](uint64_t id, const std::string& name) {
        if (!mVariables->Exists(id)) {
            mVariables->CreateExplicit(id, name.c_str(), 0.0);
        }
        mVariables->SetCustomGetterSetter(id, GetActionProxyVariable, SetActionProxyVariable);
    };
    for (int32_t parameter = 0; parameter < kParameterCount; ++parameter) {
        setup(kFirstParameterID + uint64_t(parameter), "Parameters/Parameter " + std::to_string(parameter + 1));
    }
    setup(kReturnValueID, "Return Value");
}

// Starting -------------------------------------------------------------------

void ActionMonitor::RunAction(const Handle<ActionSequence>& sequence, const char* name,
                              const Handle<GameObject>& owner, DebugTag tag)
{
    if (!IsStartable(sequence, name)) {
        return;
    }
    ActionContext context = ActionContext::MakeDefault();
    if (owner.Valid()) {
        context.ownerObjectID = owner->GetIdentifier();
        context.clockID = ObjectClock::FindIdentifier(*owner);
    }
    context.debugTag = tag;
    Start(*sequence, name, context);
}

void ActionMonitor::RunActionWithCurrentContext(const Handle<ActionSequence>& sequence, const char* name)
{
    if (!IsStartable(sequence, name)) {
        return;
    }
    const ActionContext* top = GetTopContext();
    ActionContext context = top != nullptr ? *top : ActionContext::MakeDefault();
    Start(*sequence, name, context);
}

void ActionMonitor::RunActionWithCustomContext(const Handle<ActionSequence>& sequence, const char* name,
                                               const ActionContext& context)
{
    if (!IsStartable(sequence, name)) {
        return;
    }
    ActionContext copy = context;
    Start(*sequence, name, copy);
}

bool ActionMonitor::IsStartable(const Handle<ActionSequence>& sequence, const char* name) const
{
    if (!sequence.Valid()) {
        KS_ERROR("ActionMonitor: no sequence to run for \"%s\"", name != nullptr ? name : "");
        return false;
    }
    // A trigger that arrives while its sequence runs is dropped, not queued.
    if (!sequence->IsIdle()) {
        return false;
    }
    sequence->PrefetchRun();
    return true;
}

void ActionMonitor::Start(ActionSequence& sequence, const char* name, ActionContext& context)
{
    ActiveScope scope(*this);
    mContexts.push_back(&context);
    sequence.Run(name);
    mContexts.pop_back();
    if (sequence.IsIdle()) {
        return;
    }
    // Reset and started again while it still had an entry, it keeps the
    // entry; the new run's context replaces the old one's.
    if (sequence.IsHeldByMonitor()) {
        ReplaceContext(sequence, std::move(context));
        return;
    }
    sequence.SetHeldByMonitor(true);
    // The caller's handle holds it, checked valid: the entry takes its
    // reference without asking the tracker again.
    mPendingAdd.emplace_back(Handle<ActionSequence>(&sequence), std::move(context));
}

void ActionMonitor::ReplaceContext(const ActionSequence& sequence, ActionContext&& context)
{
    for (ActionWithContext& entry : mPendingAdd) {
        if (entry.sequence.Get() == &sequence) {
            entry.context = std::move(context);
            return;
        }
    }
    // Entries moved down during an update have left an empty sequence behind.
    for (size_t i = 0; i < mRunning.size(); ++i) {
        if (mRunning[i].Get() == &sequence) {
            CountRunning(mRunningContexts[i].invocationID, -1);
            CountRunning(context.invocationID, 1);
            mRunningContexts[i] = std::move(context);
            return;
        }
    }
}

void ActionMonitor::AddAction(const ActionWithContext& entry)
{
    if (!entry.sequence.Valid() || entry.sequence->IsHeldByMonitor()) {
        return;
    }
    entry.sequence->SetHeldByMonitor(true);
    mPendingAdd.push_back(entry);
}

void ActionMonitor::RemoveAction(const ActionWithContext& entry)
{
    if (entry.sequence.Valid()) {
        mPendingRemove.push_back(entry.sequence);
    }
}

// The frame's update ------------------------------------------------------------

bool ActionMonitor::IsHeld(const ActionSequence& sequence)
{
    return sequence.GetReferenceCount() > 1;
}

std::vector<ActionMonitor::ActionWithContext> ActionMonitor::GetRunningActions() const
{
    std::vector<ActionWithContext> entries;
    entries.reserve(mRunning.size());
    for (size_t i = 0; i < mRunning.size(); ++i) {
        entries.push_back(ActionWithContext{mRunning[i], mRunningContexts[i]});
    }
    return entries;
}

void ActionMonitor::UpdateActions()
{
    ActiveScope scope(*this);
    for (ActionWithContext& entry : mPendingAdd) {
        CountRunning(entry.context.invocationID, 1);
        mRunning.push_back(std::move(entry.sequence));
        mRunningContexts.push_back(std::move(entry.context));
    }
    mPendingAdd.clear();
    RemovePending();

    // Kept entries move down in place. A dropped sequence is let go only after
    // the walk, so whatever its release destroys cannot run inside it.
    // Without a time manager no sequence sleeps.
    TimeManager* time = mTime.Get();
    std::optional<ActionMonitorClockCache> clocks;
    if (time != nullptr) {
        clocks.emplace(*time);
    }
    size_t kept = 0;
    const size_t count = mRunning.size();
    for (size_t i = 0; i < count; ++i) {
        // Sleepers that need not move down are passed over in a loop of their own.
        if (clocks && kept == i) {
            i = SkipSleepers(i, *clocks);
            kept = i;
            if (i == count) {
                break;
            }
        }
        // Sequences live apart from the list; asking for a later one early hides most of the wait for it.
        if (i + kPrefetchDistance < count) {
            __builtin_prefetch(mRunning[i + kPrefetchDistance].Get());
        }
        if (i + kBodyPrefetchDistance < count) {
            mRunning[i + kBodyPrefetchDistance]->PrefetchBody();
        }
        ActionSequence* sequence = mRunning[i].Get();
        bool keep = false;
        if (IsHeld(*sequence)) {
            if (clocks && sequence->SleepsAt(*clocks)) {
                keep = true;
            } else {
                mContexts.push_back(&mRunningContexts[i]);
                sequence->Update();
                mContexts.pop_back();
                if (clocks) {
                    clocks->Forget();
                }
                if (sequence->Complete()) {
                    sequence->Reset();
                } else {
                    keep = true;
                }
            }
        }
        if (keep) {
            if (kept != i) {
                mRunning[kept] = std::move(mRunning[i]);
                mRunningContexts[kept] = std::move(mRunningContexts[i]);
            }
            ++kept;
        } else {
            sequence->SetHeldByMonitor(false);
            CountRunning(mRunningContexts[i].invocationID, -1);
            mDropped.push_back(std::move(mRunning[i]));
        }
    }
    mRunning.erase(mRunning.begin() + std::ptrdiff_t(kept), mRunning.end());
    mRunningContexts.erase(mRunningContexts.begin() + std::ptrdiff_t(kept), mRunningContexts.end());
    mDropped.clear();
}

size_t ActionMonitor::SkipSleepers(size_t from, ActionMonitorClockCache& clocks) const
{
    // Nothing in here runs an action, so the list and the clocks stand still.
    const Handle<ActionSequence>* running = mRunning.data();
    const size_t count = mRunning.size();
    auto sleeps = [running, &clocks](size_t i) {
        const ActionSequence& sequence = *running[i].Get();
        return IsHeld(sequence) && sequence.SleepsAt(clocks);
    };
    size_t i = from;
    for (; i + kPrefetchDistance < count; ++i) {
        __builtin_prefetch(running[i + kPrefetchDistance].Get());
        running[i + kBodyPrefetchDistance]->PrefetchBody();
        if (!sleeps(i)) {
            return i;
        }
    }
    while (i < count && sleeps(i)) {
        ++i;
    }
    return i;
}

void ActionMonitor::RemovePending()
{
    if (mPendingRemove.empty()) {
        return;
    }
    // One pass over the running list, however many sequences stop this frame;
    // a sequence has one entry, so each removal takes at most one.
    std::unordered_set<const ActionSequence*> removed;
    for (const Handle<ActionSequence>& sequence : mPendingRemove) {
        removed.insert(sequence.Get());
    }
    mPendingRemove.clear();
    size_t kept = 0;
    for (size_t i = 0; i < mRunning.size(); ++i) {
        if (removed.erase(mRunning[i].Get()) != 0) {
            mRunning[i]->SetHeldByMonitor(false);
            mRunning[i]->Reset();
            CountRunning(mRunningContexts[i].invocationID, -1);
            continue;
        }
        if (kept != i) {
            mRunning[kept] = std::move(mRunning[i]);
            mRunningContexts[kept] = std::move(mRunningContexts[i]);
        }
        ++kept;
    }
    mRunning.erase(mRunning.begin() + std::ptrdiff_t(kept), mRunning.end());
    mRunningContexts.erase(mRunningContexts.begin() + std::ptrdiff_t(kept), mRunningContexts.end());
}

void ActionMonitor::CountRunning(uint64_t invocation, int32_t change)
{
    int32_t& count = mRunningPerInvocation[invocation];
    count += change;
    if (count <= 0) {
        mRunningPerInvocation.erase(invocation);
    }
}

// Contexts -------------------------------------------------------------------

void ActionMonitor::SetCurrentObject(const Handle<GameObject>& object)
{
    if (mContexts.empty()) {
        return;
    }
    const uint64_t current = object.Valid() ? object->GetIdentifier() : 0;
    const uint64_t owner = mContexts.back()->ownerObjectID;
    const uint64_t invocation = mContexts.back()->invocationID;
    auto sameInvocation = [owner, invocation](const ActionContext& context) {
        return context.ownerObjectID == owner && context.invocationID == invocation;
    };
    // Running entries of the invocation reached through the stack are set there.
    const std::less<const ActionContext*> before;
    const ActionContext* runningBegin = mRunningContexts.data();
    const ActionContext* runningEnd = runningBegin + mRunningContexts.size();
    int32_t setOnStack = 0;
    for (auto context = mContexts.rbegin(); context != mContexts.rend() && sameInvocation(**context); ++context) {
        (*context)->currentObjectID = current;
        if (!before(*context, runningBegin) && before(*context, runningEnd)) {
            ++setOnStack;
        }
    }
    // The rest of the running list is walked only when other entries of the
    // invocation run there: a sequence choosing objects in a frame where
    // thousands of others run would otherwise walk them all at every choice.
    const auto running = mRunningPerInvocation.find(invocation);
    if (running == mRunningPerInvocation.end() || running->second <= setOnStack) {
        return;
    }
    // Entries moved down during an update have left an empty sequence behind.
    for (size_t i = 0; i < mRunning.size(); ++i) {
        if (mRunning[i].Get() != nullptr && sameInvocation(mRunningContexts[i])) {
            mRunningContexts[i].currentObjectID = current;
        }
    }
}

double ActionMonitor::GetParameter(int32_t index) const
{
    if (mContexts.empty() || index < 0 || index >= kParameterCount) {
        return 0.0;
    }
    return mContexts.back()->parameters[index];
}

void ActionMonitor::SetParameter(int32_t index, double value)
{
    if (mContexts.empty() || index < 0 || index >= kParameterCount) {
        return;
    }
    mContexts.back()->parameters[index] = value;
}

ActionMonitor::ActionContext* ActionMonitor::ReturnValueContext()
{
    for (auto context = mContexts.rbegin(); context != mContexts.rend(); ++context) {
        if ((*context)->returnValue.GetVariableIdentifier() != kReturnValueID) {
            return *context;
        }
    }
    return nullptr;
}

double ActionMonitor::ReadProxy(uint64_t id)
{
    if (mContexts.empty()) {
        return 0.0;
    }
    if (IsParameterID(id)) {
        return mContexts.back()->parameters[id - kFirstParameterID];
    }
    const ActionContext* context = id == kReturnValueID ? ReturnValueContext() : nullptr;
    return context != nullptr ? context->returnValue.Get(GetPool()) : 0.0;
}

void ActionMonitor::WriteProxy(uint64_t id, double value)
{
    if (mContexts.empty()) {
        return;
    }
    if (IsParameterID(id)) {
        mContexts.back()->parameters[id - kFirstParameterID] = value;
        return;
    }
    const ActionContext* context = id == kReturnValueID ? ReturnValueContext() : nullptr;
    if (context != nullptr) {
        ValueReference link = context->returnValue;
        link.Set(value, GetPool());
    }
}

// Frame events -------------------------------------------------------------------

void ActionMonitor::RunTriggers(const Handle<GameObject>& target)
{
    if (!target.Valid()) {
        return;
    }
    std::vector<Handle<EventComponent>> receivers;
    target->GetComponents(receivers);
    for (const Handle<EventComponent>& receiver : receivers) {
        if (receiver->GetEventType() == EventComponent::kTrigger && receiver->GetSequence().Valid()) {
            RunAction(receiver->GetSequence(), "Animation Trigger", target, kDebugTagAnimation);
        }
    }
}

void ActionMonitor::RunLibraryAction(const Handle<GameObject>& target, const char* name)
{
    const Handle<ActionLibraryComponent> library =
        target.Valid() ? target->GetComponent<ActionLibraryComponent>() : Handle<ActionLibraryComponent>();
    const Handle<ActionSequence> command = library.Valid() ? library->GetAction(name) : Handle<ActionSequence>();
    if (command.Valid()) {
        RunAction(command, name, target, kDebugTagAnimation);
    }
}

// Pausing ----------------------------------------------------------------------

void ActionMonitor::PauseExecution()
{
    if (mPaused) {
        return;
    }
    mPaused = true;
    RootServices root(GetPool());
    mPauseFrame = root.Valid() && root.Get<TimeManager>().Valid() ? root.Get<TimeManager>()->GetFrameNumber() : 0;
}

void ActionMonitor::ClearExecutionPaused()
{
    const Handle<TimeManager> time = RootServices(GetPool()).Get<TimeManager>();
    if (mPaused && time.Valid() && mPauseFrame < time->GetFrameNumber()) {
        mPaused = false;
    }
}

double GetActionProxyVariable(uint64_t id, const Handle<GameObjectReference>& owner, int32_t pool)
{
    (void)owner;
    ActionMonitor* monitor = ActionMonitor::ForPool(pool);
    return monitor != nullptr ? monitor->ReadProxy(id) : 0.0;
}

void SetActionProxyVariable(double value, uint64_t id, const Handle<GameObjectReference>& owner, int32_t pool)
{
    (void)owner;
    ActionMonitor* monitor = ActionMonitor::ForPool(pool);
    if (monitor != nullptr) {
        monitor->WriteProxy(id, value);
    }
}

} // namespace KS
