/*
 * Runs a list of actions in order, carries unfinished ones over to later frames, and edits, shows
 * and stores the list. Run starts an idle sequence; RunNext walks the records until one blocks,
 * the list ends or a debug break is set; Update asks the pending actions again and then hands on
 * to RunNext. Actions may edit, reset or restart the sequence from inside their own calls. For
 * that, inserting and removing correct the stored indices, a run stamp tells a loop that its run
 * is over, and released actions are kept until the outermost call returns.
 */
#include "actions/ActionSequence.h"

#include <algorithm>
#include <cstdio>

#include "actions/Action.h"
#include "actions/ActionCatalogue.h"
#include "actions/ActionMonitor.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/DebugLogFiles.h"
#include "core/DebugManager.h"
#include "core/Log.h"
#include "core/StringObject.h"
#include "core/TimeManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// Sequences being read, outermost first: nested sequences of a file are
// bounded, so no file can make the reader recurse without end.
thread_local int32_t sReadDepth = 0;

float SecondsSinceStart(int32_t pool)
{
    const TimeManager* time = ActionMonitor::TimeManagerOf(pool);
    return time != nullptr ? time->SecondsSinceStart() : 0.0f;
}

} // namespace

void ActionSequence::Init()
{
    // The records are left alone. A current index of -1 means idle, the only state in which Run
    // starts.
    mBody->runName.clear();
    mCurrent = -1;
    mBody->view.reset();
}

void ActionSequence::Shutdown()
{
    mBody->view.reset();
}

// Running ----------------------------------------------------------------------

template <typename Call>
void ActionSequence::CallAction(Action& action, Call call)
{
    // Calls can nest when an action reaches back into this sequence, so a depth is counted instead
    // of a flag being set. Only the outermost return frees what was let go, and the sequence drops
    // no action whose method is still on the stack.
    ++mBody->callDepth;
    call(action);
    if (--mBody->callDepth == 0 && !mBody->letGo.empty()) {
        // Swapped into a local first, so code run by a release finds the member list empty and
        // cannot disturb the vector being destroyed.
        std::vector<Handle<Action>> released;
        released.swap(mBody->letGo);
    }
}

void ActionSequence::LetGo(Handle<Action>&& action)
{
    if (mBody->callDepth > 0) {
        mBody->letGo.push_back(std::move(action));
    } else {
        action.Clear();
    }
}

void ActionSequence::LetGo(std::vector<ActionRecord>&& records)
{
    for (ActionRecord& record : records) {
        LetGo(std::move(record.action));
    }
    records.clear();
}

void ActionSequence::ResetRun()
{
    // Comes first, while the pending indices still name their records. Methods that replace or
    // reorder the records call ResetRun before they do so for the same reason.
    StopPending();
    mAsleep = false;
    mCurrent = -1;
    mBody->pending.clear();
    mBody->waiting = false;
    mBody->inRun = false;
    mBody->updatePass = false;
    // A RunNext or Update still on the stack compares its saved stamp after each action call. The
    // new value makes it return without touching the state of whatever run followed.
    ++mBody->runStamp;
}

void ActionSequence::StopPending()
{
    std::vector<int32_t> pending;
    // Taken out of the member first, so a Stop that resets the sequence again finds nothing
    // pending and does not stop the same actions a second time.
    pending.swap(mBody->pending);
    for (const int32_t index : pending) {
        // Passes over entries that Update has marked -1 as complete, and indices left past the end
        // when a Stop removed records.
        if (IsRecordIndex(index)) {
            const Handle<Action> action = mBody->records[size_t(index)].action;
            CallAction(*action, [](Action& stopped) { stopped.Stop(); });
        }
    }
}

void ActionSequence::Reset()
{
    ResetRun();
}

void ActionSequence::Run(const char* name)
{
    // A run whose records have all been started but which still has pending actions counts as
    // running too: its current index then equals the action count, not -1.
    if (mCurrent != -1) {
        return;
    }
    mBody->runName.assign(name != nullptr ? name : "");
    ResetRun();
    mCurrent = 0;
    RunNext();
}

void ActionSequence::PrefetchRun() const
{
    // These are hints only and change no state; a prefetch of a null address, as an empty pending
    // list may give, does not fault. The second argument 1 announces a write: Run assigns the name
    // and ResetRun clears the pending list. The first action is looked at only when there is a
    // record, since front() needs one.
    const Body& body = *mBody;
    __builtin_prefetch(&body.letGo);
    __builtin_prefetch(&body.runName, 1);
    __builtin_prefetch(body.pending.data(), 1);
    if (!body.records.empty()) {
        __builtin_prefetch(body.records.front().action.Get());
    }
}

void ActionSequence::RunNext()
{
    if (mCurrent < 0 || mBody->waiting) {
        return;
    }
    const ActionMonitor* monitor = ActionMonitor::ForPool(GetPool());
    const ActionMonitor::ActionContext* context = monitor != nullptr ? monitor->GetTopContext() : nullptr;
    DebugManager* debug = ActionMonitor::DebugManagerOf(GetPool());
    Handle<GameObject> owner;
    // The owner serves the log line alone, so without a debug manager the scene is not searched.
    if (debug != nullptr && context != nullptr && context->ownerObjectID != 0) {
        const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
        owner = scene.Valid() ? scene->FindObjectByIdentifier(context->ownerObjectID) : Handle<GameObject>();
    }
    const char* ownerName = owner.Valid() && owner->GetName().Valid() ? owner->GetName()->CString() : "none";
    // The current index is kept, so the first Update after the pause goes on with the same record.
    if (monitor != nullptr && monitor->IsExecutionPaused()) {
        return;
    }
    const uint32_t stamp = mBody->runStamp;
    // The count is read again on each pass, because a running action can add or remove records.
    while (mCurrent < GetActionCount()) {
        if (mBody->records[size_t(mCurrent)].enabled) {
            Action* action = mBody->records[size_t(mCurrent)].action.Get();
            if (debug != nullptr) {
                char line[DebugLogFiles::kMaxLineLength];
                const Handle<StringObject> summary = action->GetSummary();
                const char* text = summary.Valid() ? summary->CString() : "";
                if (mBody->runName.empty()) {
                    snprintf(line, sizeof(line), "[%s]: %s", ownerName, text);
                } else {
                    snprintf(line, sizeof(line), "[%s] (%s): %s", ownerName, mBody->runName.c_str(), text);
                }
                debug->LogEvent(line, context != nullptr ? context->debugTag : kDebugTagNone);
            }
            mBody->inRun = true;
            CallAction(*action, [](Action& running) { running.Run(); });
            if (stamp != mBody->runStamp) {
                return;  // reset, moved or restarted inside the action's Run
            }
            mBody->inRun = false;
            // Removed while it ran, it counts as done: the index names its successor already.
            if (mCurrent < GetActionCount() && mBody->records[size_t(mCurrent)].action.Get() == action) {
                mBody->records[size_t(mCurrent)].lastActiveTime = SecondsSinceStart(GetPool());
                // Unfinished actions become pending whether or not they block, but only a blocking
                // one halts the walk. If record 0 completes at once, 1 is unfinished without
                // blocking and 2 blocks, this leaves pending {1, 2}, waiting set and the current
                // index at 2.
                if (!action->Complete()) {
                    mBody->pending.push_back(mCurrent);
                    if (action->Blocking()) {
                        mBody->waiting = true;
                        return;
                    }
                }
                ++mCurrent;
            }
        } else {
            ++mCurrent;
        }
        // Checked after the index has moved on, so an action that caused the break is not run
        // again when the sequence resumes.
        if (monitor != nullptr && monitor->IsExecutionPaused()) {
            break;
        }
    }
    // The run ends only when the records are used up and nothing is pending. Until then the index
    // stays at the count, say 3 of 3, and each Update comes through here again; an action added
    // meanwhile becomes record 3 and is run.
    if (mCurrent >= GetActionCount() && mBody->pending.empty()) {
        mCurrent = -1;
    }
}

void ActionSequence::Update()
{
    mAsleep = false;
    if (mCurrent < 0) {
        return;
    }
    if (!mBody->pending.empty()) {
        const uint32_t stamp = mBody->runStamp;
        const float now = SecondsSinceStart(GetPool());
        bool completed = false;
        mBody->updatePass = true;
        // The cursor is a member so that a removal from inside an action's Update can correct it.
        // With pending {2, 5}, action 2 removing itself at cursor 0 leaves {4} and cursor -1; the
        // next step takes up 4 at position 0.
        for (mBody->updateCursor = 0; mBody->updateCursor < int32_t(mBody->pending.size()); ++mBody->updateCursor) {
            const int32_t index = mBody->pending[size_t(mBody->updateCursor)];
            if (index < 0) {
                continue;
            }
            Action* action = mBody->records[size_t(index)].action.Get();
            CallAction(*action, [](Action& pending) { pending.Update(); });
            if (stamp != mBody->runStamp) {
                return;  // reset, moved or restarted inside the action's Update
            }
            // An entry removed by the update has moved the cursor back past it.
            const int32_t remaining = mBody->updateCursor >= 0 ? mBody->pending[size_t(mBody->updateCursor)] : -1;
            // After a removal the cursor may lead to an earlier entry or to none. The pointer is
            // used again only if the entry still names the same action, since a removed one may
            // already be released; until then it is compared, not followed.
            if (remaining < 0 || mBody->records[size_t(remaining)].action.Get() != action) {
                continue;
            }
            mBody->records[size_t(remaining)].lastActiveTime = now;
            if (action->Complete()) {
                // Marked instead of erased, so positions hold during the walk; the marks are swept
                // out in one pass afterwards.
                mBody->pending[size_t(mBody->updateCursor)] = -1;
                completed = true;
            }
        }
        mBody->updatePass = false;
        // Most frames every pending action is still pending.
        if (completed) {
            mBody->pending.erase(std::remove(mBody->pending.begin(), mBody->pending.end(), -1), mBody->pending.end());
        }
    }
    if (mBody->waiting) {
        // Asked again each frame: an action may stop blocking while it still runs.
        if (IsPending(mCurrent) && mBody->records[size_t(mCurrent)].action->Blocking()) {
            SleepIfOnlyWaiting();
            return;
        }
        // Reached when the waited action has completed or has stopped blocking; in the second case
        // it stays pending while the next record starts. If RemoveAction took it away, waiting is
        // already false and the index names its successor, so this step is passed over and no
        // record is skipped.
        mBody->waiting = false;
        ++mCurrent;
    }
    RunNext();
}

void ActionSequence::SleepIfOnlyWaiting()
{
    // Only a lone wait may sleep, because any other pending action needs its Update every frame.
    if (!mHeldByMonitor || mBody->pending.size() != 1 || mBody->pending[0] != mCurrent) {
        return;
    }
    const ActionContext* context = ActionMonitor::TopContextOf(GetPool());
    double deadline = 0.0;
    // Without a context there is no clock to measure the deadline on, and an action that gives no
    // deadline has to be asked each frame.
    if (context == nullptr || ActionMonitor::TimeManagerOf(GetPool()) == nullptr ||
        !mBody->records[size_t(mCurrent)].action->GetClockDeadline(deadline)) {
        return;
    }
    mAsleep = true;
    mSleepStamp = ActionDeadlines::GetStamp();
    // Stored together with the deadline, which has a meaning only on the clock of the context the
    // action waits in.
    mSleepClock = context->clockID;
    mSleepUntil = deadline;
}

bool ActionSequence::IsPending(int32_t index) const
{
    return std::find(mBody->pending.begin(), mBody->pending.end(), index) != mBody->pending.end();
}

void ActionSequence::ErasePending(size_t position)
{
    // Erasing at or before the cursor moves the later entries down by one; without this step the
    // walk would pass over the next one.
    if (mBody->updatePass && int32_t(position) <= mBody->updateCursor) {
        --mBody->updateCursor;
    }
    mBody->pending.erase(mBody->pending.begin() + std::ptrdiff_t(position));
}

// Editing -------------------------------------------------------------------------

Handle<Action> ActionSequence::AddAction(int32_t typeID)
{
    Handle<Action> action = ActionCatalogue::Create(typeID, GetPool());
    if (action.Valid()) {
        // Appending shifts no index, so a run in progress needs no correction, unlike with
        // InsertAction and RemoveAction.
        mBody->records.push_back(ActionRecord{action, true, 0.0f});
        RecordsChanged();
    }
    return action;
}

void ActionSequence::InsertAction(const Handle<Action>& action, int32_t position)
{
    if (!action.Valid() || position < 0 || position > GetActionCount()) {
        KS_ERROR("ActionSequence: cannot insert an action at %d of %d", position, GetActionCount());
        return;
    }
    mAsleep = false;
    // Pending entries are record indices, so those at or after the gap move up: inserting at 1
    // turns {1, 2} into {2, 3}. A -1 mark lies below every valid position and stays. The update
    // cursor counts entries, not records, and needs no change.
    for (int32_t& index : mBody->pending) {
        if (index >= position) {
            ++index;
        }
    }
    // The current index keeps naming the action that runs or is waited for;
    // a record inserted before the next one to run runs first.
    if (mCurrent > position || (mCurrent == position && (mBody->inRun || mBody->waiting))) {
        ++mCurrent;
    }
    mBody->records.insert(mBody->records.begin() + position, ActionRecord{action, true, 0.0f});
    RecordsChanged();
}

void ActionSequence::RemoveAction(int32_t index)
{
    if (!IsRecordIndex(index)) {
        KS_ERROR("ActionSequence: no action %d of %d to remove", index, GetActionCount());
        return;
    }
    mAsleep = false;
    // The position does not advance after an erase, because the next entry has slid into it.
    // Removing record 2 turns {1, 2, 4} into {1, 3}.
    for (size_t position = 0; position < mBody->pending.size();) {
        if (mBody->pending[position] == index) {
            ErasePending(position);
            continue;
        }
        if (mBody->pending[position] > index) {
            --mBody->pending[position];
        }
        ++position;
    }
    // When an earlier record goes, the index follows its action down. When the current one goes,
    // the index stays and so names the successor.
    if (mCurrent > index) {
        --mCurrent;
    } else if (mCurrent == index) {
        // Removed while it ran or was waited for, it counts as done.
        mBody->waiting = false;
    }
    // Let go once the records are consistent: its release may run code that reads them.
    Handle<Action> removed = std::move(mBody->records[size_t(index)].action);
    mBody->records.erase(mBody->records.begin() + index);
    RecordsChanged();
    LetGo(std::move(removed));
}

Handle<Action> ActionSequence::GetAction(int32_t index) const
{
    return IsRecordIndex(index) ? mBody->records[size_t(index)].action : Handle<Action>();
}

const ActionSequence::ActionRecord* ActionSequence::GetRecord(int32_t index) const
{
    return IsRecordIndex(index) ? &mBody->records[size_t(index)] : nullptr;
}

void ActionSequence::SetEnabled(int32_t index, bool enabled)
{
    if (IsRecordIndex(index)) {
        mBody->records[size_t(index)].enabled = enabled;
    }
}

int32_t ActionSequence::MoveAction(int32_t from, int32_t to)
{
    const int32_t count = GetActionCount();
    if (!IsRecordIndex(from) || to < 0 || to > count) {
        KS_ERROR("ActionSequence: cannot move action %d to %d of %d", from, to, count);
        return -1;
    }
    // Before the move, while the pending indices still name their actions.
    ResetRun();
    int32_t position = to;
    if ((to == from + 1 || to == from - 1) && to < count) {
        std::swap(mBody->records[size_t(from)], mBody->records[size_t(to)]);
    } else {
        ActionRecord record = std::move(mBody->records[size_t(from)]);
        mBody->records.erase(mBody->records.begin() + from);
        // The target counts in the list without the moved record. With A, B, C, D, moving 0 to 2
        // gives B, C, A, D and returns 2; moving 0 to 4, the end, gives B, C, D, A and returns 3.
        position = to == count ? to - 1 : to;
        mBody->records.insert(mBody->records.begin() + position, std::move(record));
    }
    RecordsChanged();
    return position;
}

const ActionList* ActionSequence::GetInfo()
{
    // Built on the first request and reused. The returned list points into the view's vectors, so
    // a caller must not keep it past the next call, Init or Shutdown.
    if (mBody->view == nullptr) {
        mBody->view = std::make_unique<Body::EditorView>();
    }
    Body::EditorView& view = *mBody->view;
    const size_t count = mBody->records.size();
    view.infos.resize(count);
    view.fields.resize(count);
    view.states.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Action& action = *mBody->records[i].action;
        view.infos[i] = action.GetActionInfo();
        view.fields[i] = action.GetInfo(false);
        ActionRecordState& state = view.states[i];
        state.enabled = mBody->records[i].enabled ? 1 : 0;
        // A sleeping wait counts as updated in every frame it sleeps through.
        const bool sleeping = mAsleep && int32_t(i) == mCurrent;
        state.lastActiveTime = sleeping ? SecondsSinceStart(GetPool()) : mBody->records[i].lastActiveTime;
        state.pending = IsPending(int32_t(i)) ? 1 : 0;
    }
    view.list = ActionList{int32_t(count), view.infos.data(), view.fields.data(), view.states.data()};
    view.current = true;
    return &view.list;
}

void ActionSequence::UpdateInfo(const ActionList* list)
{
    if (list == nullptr || list->count <= 0) {
        return;
    }
    if (!HoldsList(list)) {
        KS_ERROR("ActionSequence: the action list is not this sequence's own as it stands");
        return;
    }
    const int32_t count = list->count;
    for (int32_t i = 0; i < count; ++i) {
        FieldInstance* cells = list->fields[i];
        const StructDescription* description = list->infos[i] != nullptr ? list->infos[i]->description : nullptr;
        const int32_t fieldCount = description != nullptr ? description->fieldCount : 0;
        int32_t modified = -1;
        bool several = false;
        FindModifiedField(cells, fieldCount, modified, several);
        // Only edited actions take their cells: a reference to an object
        // outside the scene reads back as none, so an untouched action
        // applying its cells would lose it.
        if (cells != nullptr && modified >= 0) {
            mBody->records[size_t(i)].action->UpdateInfo(cells);
            ClearModified(cells, fieldCount);
        }
        // Taken over for each action, whether or not its cells were edited.
        mBody->records[size_t(i)].enabled = list->states[i].enabled != 0;
    }
}

bool ActionSequence::HoldsList(const ActionList* list) const
{
    // The pointer has to be the view's own list, not a copy, and the records must be unchanged
    // since GetInfo; otherwise row i could describe a different action than record i.
    const Body::EditorView* view = mBody->view.get();
    return list != nullptr && view != nullptr && view->current && list == &view->list &&
           list->count == GetActionCount();
}

void ActionSequence::RecordsChanged()
{
    // Marked stale but not freed, because InitFromInfo may go on reading this view's list after
    // the call.
    if (mBody->view != nullptr) {
        mBody->view->current = false;
    }
}

void ActionSequence::InitFromInfo(const ActionList* list)
{
    if (list == nullptr) {
        return;
    }
    // The list may be this sequence's own, whose cells belong to the old actions.
    ResetRun();
    // Holds the old actions to the end of the method: when the list is this sequence's own, the
    // cells read in the loop belong to them.
    std::vector<ActionRecord> previous;
    previous.swap(mBody->records);
    RecordsChanged();
    for (int32_t i = 0; i < list->count; ++i) {
        const ActionInfo* info = list->infos[i];
        if (info == nullptr || info->description == nullptr) {
            continue;
        }
        Handle<Action> action = ActionCatalogue::Create(int32_t(info->description->typeIdentifier), GetPool());
        // Entries whose action cannot be created are left out, as are those without a description,
        // so the result can be shorter than the list.
        if (!action.Valid()) {
            continue;
        }
        if (list->fields[i] != nullptr) {
            action->UpdateInfo(list->fields[i]);
        }
        mBody->records.push_back(ActionRecord{action, list->states[i].enabled != 0, 0.0f});
    }
    if (mBody->view != nullptr) {
        // Cleared only after the loop, since the list may be this very object and its count is
        // read on every pass. Left as it was, it would point at cells of the actions let go next.
        mBody->view->list = ActionList{};
    }
    LetGo(std::move(previous));
}

// Storage ----------------------------------------------------------------------------

int32_t ActionSequence::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    if (!archive.Valid()) {
        return -1;
    }
    uint8_t count[4];
    // The count tells Deserialize where the actions end and the enabled flags begin: two actions
    // are stored as action 0, action 1, flag 0, flag 1 under this entry.
    StoreLittleEndian32(count, uint32_t(mBody->records.size()));
    const int32_t entry = archive->Add(kTypeIdentifier, parent, count, sizeof(count), true);
    if (entry < 0) {
        return -1;
    }
    for (const ActionRecord& record : mBody->records) {
        record.action->Serialize(archive, entry, exportFlag);
    }
    for (const ActionRecord& record : mBody->records) {
        const uint8_t enabled = record.enabled ? 1 : 0;
        archive->Add(kEnabledTag, entry, &enabled, 1, true);
    }
    return entry;
}

void ActionSequence::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    ResetRun();
    std::vector<ActionRecord> previous;
    previous.swap(mBody->records);
    RecordsChanged();
    // From here on an early return leaves the sequence empty and idle, not with its former
    // actions.
    LetGo(std::move(previous));
    if (!archive.Valid()) {
        return;
    }
    const uint8_t* payload = GetArchivePayload(*archive, entry, 4);
    if (payload == nullptr) {
        return;
    }
    // Tested before the depth goes up, and nothing returns between the increment and the
    // decrement, so the depth stays balanced for the next read on this thread.
    if (sReadDepth >= kMaxFileNesting) {
        KS_ERROR("ActionSequence: sequences nested more than %d deep are not read", kMaxFileNesting);
        return;
    }
    ++sReadDepth;
    const int32_t children = archive->GetChildCount(entry);
    const int32_t stored = int32_t(LoadLittleEndian32(payload));
    // Keeps the child lookups in range whatever the stored count says: with 3 children, 7 is read
    // as 3 and a negative count as 0.
    const int32_t count = std::clamp(stored, 0, children);
    for (int32_t i = 0; i < count; ++i) {
        Handle<Action> action = ActionCatalogue::CreateIfBuilt(archive->GetChildType(entry, i), GetPool());
        if (action.Valid()) {
            action->Deserialize(archive, archive->GetChildID(entry, i));
            // Enabled by default, so an action for which no flag is stored stays enabled.
            mBody->records.push_back(ActionRecord{action, true, 0.0f});
        }
    }
    for (int32_t i = count; i < children; ++i) {
        const size_t record = size_t(i - count);
        if (archive->GetChildType(entry, i) != kEnabledTag || record >= mBody->records.size()) {
            continue;
        }
        const uint8_t* enabled = GetArchivePayload(*archive, archive->GetChildID(entry, i), 1);
        if (enabled != nullptr) {
            mBody->records[record].enabled = *enabled != 0;
        }
    }
    --sReadDepth;
}

} // namespace KS
