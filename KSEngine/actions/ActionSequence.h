#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "actions/ActionDeadlines.h"
#include "actions/ActionList.h"
#include "actions/ActionMonitorClockCache.h"
#include "core/Handle.h"
#include "core/Object.h"
#include "core/TimeManager.h"

namespace KS {

class Action;
class Archive;
class StringObject;

// An ordered list of actions run one after another: the script of a click,
// an event, a dialog branch, a library entry or a branch of a flow-control
// action. Only the action monitor runs it, with the invocation's context on
// top of its stack.
//
// A run starts at the first record and runs actions until one that is
// incomplete and blocking; the sequence then waits for it, advancing the
// pending actions once per frame. The run ends when every action has run and
// none is pending. Editing a running sequence keeps the run on the same
// records: indices of pending actions follow insertions and removals, and an
// action removed while it runs or is waited for counts as done. Moving a
// record, loading or replacing the records resets the run.
//
// A run that waits on nothing but a blocking action with a clock deadline
// sleeps: its frame's update would change nothing before the clock gets
// there, so the monitor skips it, reading only the sequence's one cache line
// (its body lies apart). Any edit of the run, or of a deadline's settings,
// wakes it.
// Main thread only.
class alignas(64) ActionSequence : public Object {
public:
    struct ActionRecord {
        Handle<Action> action;
        bool enabled = true;          // a disabled action is skipped
        float lastActiveTime = 0.0f;  // game seconds at its last Run or Update; 0 until it ran (a sleeping wait's shows in GetInfo)
    };

    static constexpr int32_t kTypeIdentifier = 'ATSQ';
    static constexpr int32_t kEnabledTag = 'ACID';
    // Sequences nested in actions of a file deeper than this are not read.
    static constexpr int32_t kMaxFileNesting = 64;

    void Init() override;
    void Shutdown() override;

    // Running ---------------------------------------------------------------

    // Starts a run from the first record under that name; ignored while running.
    void Run(const char* name);
    // Runs actions from the current index on until one blocks or the run ends.
    void RunNext();
    // Advances the pending actions once and resumes when they allow it.
    void Update();
    // True when no record remains to run and none is pending. Inline: the
    // monitor asks every running sequence each frame.
    bool Complete() const { return !IsRecordIndex(mCurrent) && mBody->pending.empty(); }
    // Idle again; records and enabled flags stay.
    void Reset();
    // -1 when idle; else the next record to run or the blocking one waited for.
    int32_t GetCurrentIndex() const { return mCurrent; }
    bool IsIdle() const { return mCurrent < 0; }
    // Record indices of the actions that ran and are not complete, in start order.
    const std::vector<int32_t>& GetPendingIndices() const { return mBody->pending; }
    // The name given to the last run, "" before any; valid until the next run.
    const char* GetRunName() const { return mBody->runName.c_str(); }

    // Editing (indices 0 to count - 1; insertion and move targets also count) ---

    // A new action of the type appended; null, with a log line, for a type without factory.
    Handle<Action> AddAction(int32_t typeID);
    void InsertAction(const Handle<Action>& action, int32_t position);
    void RemoveAction(int32_t index);
    // Null outside the records.
    Handle<Action> GetAction(int32_t index) const;
    int32_t GetActionCount() const { return int32_t(mBody->records.size()); }
    const ActionRecord* GetRecord(int32_t index) const;
    void SetEnabled(int32_t index, bool enabled);
    // Moves a record so it ends at to (to minus one for the end) and returns
    // where it is; resets the run. -1, moving nothing, for indices outside.
    int32_t MoveAction(int32_t from, int32_t to);

    // The editor's view, rebuilt in place on each call.
    const ActionList* GetInfo();
    // Takes the cells of the actions with a cell marked modified, and every
    // enabled flag, back from the list this sequence's GetInfo returned;
    // refused once the records changed since.
    void UpdateInfo(const ActionList* list);
    // Whether the list is this sequence's view and still names its records
    // as they stand: the arrays then point at the actions' own cells.
    bool HoldsList(const ActionList* list) const;
    // Replaces the records with new actions of the listed types and cells.
    void InitFromInfo(const ActionList* list);

    // Storage: an 'ATSQ' entry under parent holding the record count, each
    // action's entry, then one 'ACID' enabled byte per record.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const;
    // Replaces the records from an 'ATSQ' entry; entries of types without
    // factory are skipped, and an entry without count leaves the sequence empty.
    void Deserialize(const Handle<Archive>& archive, int32_t entry);

    // Whether the action monitor keeps an entry for this sequence; only the
    // monitor sets it. One let go sleeps no more.
    bool IsHeldByMonitor() const { return mHeldByMonitor; }
    void SetHeldByMonitor(bool held)
    {
        mHeldByMonitor = held;
        mAsleep = mAsleep && held;
    }
    // True while the run sleeps and its clock of time has not reached the
    // deadline: an Update now would change nothing. Inline: the monitor asks
    // every running sequence each frame.
    bool SleepsAt(ActionMonitorClockCache& clocks) const
    {
        return mAsleep && mSleepStamp == ActionDeadlines::GetStamp() && clocks.GetTime(mSleepClock) < mSleepUntil;
    }

    // A start writes the head of the body and its pending list, and reads
    // its first record and action: the monitor asks for them while it reads
    // the owner, so the misses overlap instead of following each other.
    void PrefetchRun() const;
    // An awake run's update reads its body: the monitor asks for it ahead.
    void PrefetchBody() const
    {
        if (!mAsleep) {
            __builtin_prefetch(mBody.get());
        }
    }

private:
    // Sleeps when the run waits on its blocking action alone and that action
    // gives a clock deadline. Only in Update, so the top context is the
    // monitor entry's own, whose clock the action reads.
    void SleepIfOnlyWaiting();
    // Idle, and any run in progress is left behind with the branches its
    // pending actions started.
    void ResetRun();
    // Empties the pending list, stopping each action in it.
    void StopPending();
    // Every change of the records leaves the editor view stale.
    void RecordsChanged();
    bool IsRecordIndex(int32_t index) const { return index >= 0 && index < GetActionCount(); }
    bool IsPending(int32_t index) const;
    // Erases the pending entry at position, keeping an update pass's cursor on the same entry.
    void ErasePending(size_t position);
    // Calls into an action of this sequence; actions taken out meanwhile are
    // let go only once the outermost call returns, so none is destroyed
    // inside its own Run or Update.
    template <typename Call>
    void CallAction(Action& action, Call call);
    void LetGo(Handle<Action>&& action);
    void LetGo(std::vector<ActionRecord>&& records);

    // Everything but what the monitor reads of a sleeping run, so that the
    // sequences themselves lie one cache line apart and its walk over
    // thousands of them reads memory in order. Never null. A start reads and
    // writes its first 128 bytes and nothing after them; not line-aligned, as
    // the padding would spread thousands of bodies over more memory.
    struct Body {
        std::vector<ActionRecord> records;
        std::vector<int32_t> pending;  // record indices; -1 marks an entry completed in the running update pass
        bool waiting = false;          // the current index names a blocking action still pending
        bool inRun = false;            // the current index names the action whose Run is being called
        bool updatePass = false;       // Update is walking pending
        int32_t updateCursor = 0;      // the pass's position in pending; removals before it move it down
        uint32_t runStamp = 0;         // grows whenever the run is reset or restarted
        int32_t callDepth = 0;         // calls into this sequence's actions under way
        std::vector<Handle<Action>> letGo;  // taken out during such a call; released when it ends
        // Kept in the body, not as an object of its own: every start writes
        // it, and the usual short names fit without an allocation.
        std::string runName;
        // The cached editor view, made by the first GetInfo: most sequences
        // of a running game are never shown.
        struct EditorView {
            ActionList list;
            std::vector<const ActionInfo*> infos;
            std::vector<FieldInstance*> fields;
            std::vector<ActionRecordState> states;
            bool current = false;  // false once the records changed after the last GetInfo
        };
        std::unique_ptr<EditorView> view;
    };

    // Read each frame by the monitor, beside the reference count.
    double mSleepUntil = 0.0;   // seconds of the sleep's clock
    uint64_t mSleepClock = 0;   // the clock the deadline is in
    uint32_t mSleepStamp = 0;   // ActionDeadlines' stamp when it fell asleep
    int32_t mCurrent = -1;      // -1 idle; else the next record to run, or the one waited for
    bool mAsleep = false;
    bool mHeldByMonitor = false;
    std::unique_ptr<Body> mBody = std::make_unique<Body>();
};

static_assert(sizeof(ActionSequence) == 64, "a sequence is the one cache line the monitor's walk reads");

} // namespace KS
