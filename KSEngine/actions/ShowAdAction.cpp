/*
 * Requests a video ad and starts one of two nested sequences depending on the answer. Run hands
 * the platform a heap-allocated request and marks the action as waiting; OnAdCompleted turns the
 * answer into a job, which calls ReceiveAdResult on the main thread. That only records the result,
 * and the next Update starts the matching branch. Three atomic flags link these steps, and
 * Complete reads two of them together with the state of both branches.
 */
#include "actions/ShowAdAction.h"

#include "actions/ActionArchive.h"
#include "actions/ActionSequence.h"
#include "actions/NestedSequence.h"
#include "actions/ShowAdCompletionJob.h"
#include "core/Archive.h"
#include "core/JobManager.h"
#include "core/ObjectTracker.h"
#include "core/Platform.h"
#include "core/RootServices.h"

namespace KS {

namespace {

// Indexes kFields and the cells, so both must keep the same order.
enum Cell : int32_t { kCellWait, kCellPlacement, kCellReward, kCellElse, kCellCount };

const FieldInfo kFields[kCellCount] = {
    {.id = 'WAIT', .type = FieldType::kBoolean},
    {.id = 'PLMT', .label = "Ad placement name", .type = FieldType::kString},
    {.id = 'RWRD', .label = "Action to run on reward", .type = FieldType::kActionObject},
    {.id = 'ELSE', .label = "Action to on cancel or error", .type = FieldType::kActionObject},
};

// What the platform hands back with its answer: whom it is for and the way to the main thread.
struct AdRequest {
    // An id instead of a handle, so an outstanding request does not keep the action alive.
    uint64_t actionID = 0;
    Handle<JobManager> jobs;
};

} // namespace

const ActionDescription ShowAdAction::sDescription(
    'ATSA', "Shows a video ad and runs a reward action, if fully viewed by the user.", kFields);

void ShowAdAction::Init()
{
    mReward = NestedSequence::Create(GetPool());
    mElse = NestedSequence::Create(GetPool());
    mPlacement.clear();
    mWait = true;
    mWaitingForAd.store(false);
    mResultPending.store(false);
    mRewarded.store(false);
}

void ShowAdAction::Shutdown()
{
    mReward.Clear();
    mElse.Clear();
    TypedAction::Shutdown();
}

void ShowAdAction::Run()
{
    // One request at a time: running again while an ad is outstanding does nothing.
    if (mWaitingForAd.load(std::memory_order_acquire)) {
        return;
    }
    RootServices root(GetPool());
    Handle<Platform> platform = root.Get<Platform>();
    Handle<JobManager> jobs = root.Get<JobManager>();
    if (!platform.Valid() || !jobs.Valid()) {
        // No platform to ask, or no way back to this thread: the ad counts as not shown.
        ReceiveAdResult(false);
        return;
    }
    // Ownership passes to OnAdCompleted, which deletes the request.
    auto* request = new AdRequest{GetUniqueID(), jobs};
    // Set before the call, because the answer may arrive before ShowAd returns. Set afterwards, it
    // could overwrite the cleared flag and leave the action waiting for good.
    mWaitingForAd.store(true, std::memory_order_release);
    platform->ShowAd(mPlacement.c_str(), request, &ShowAdAction::OnAdCompleted);
}

// May be called at most once per request, since the first call deletes it. Both members are copied
// out before that.
void ShowAdAction::OnAdCompleted(bool rewarded, void* userData)
{
    auto* request = static_cast<AdRequest*>(userData);
    if (request == nullptr) {
        return;
    }
    Handle<JobManager> jobs = request->jobs;
    const uint64_t actionID = request->actionID;
    delete request;
    if (!jobs.Valid()) {
        return;
    }
    Handle<ShowAdCompletionJob> job(ObjectTracker::GetInstance()->CreateObject<ShowAdCompletionJob>(jobs->GetPool()));
    job->Setup(actionID, rewarded);
    jobs->RunOnMainThread(job);
}

void ShowAdAction::ReceiveAdResult(bool rewarded)
{
    // The release store at the end publishes the two relaxed stores before it: an Update that sees
    // the result pending also sees the matching mRewarded.
    mRewarded.store(rewarded, std::memory_order_relaxed);
    mWaitingForAd.store(false, std::memory_order_relaxed);
    mResultPending.store(true, std::memory_order_release);
}

void ShowAdAction::Update()
{
    if (!mResultPending.load(std::memory_order_acquire)) {
        return;
    }
    const Handle<ActionSequence>& branch = mRewarded.load(std::memory_order_relaxed) ? mReward : mElse;
    NestedSequence::StartInCurrentContext(GetPool(), branch, "Show Ad");
    // Cleared after the branch is started. Clearing it earlier would leave a moment when Complete
    // finds no pending result and two idle branches, though the branch is still to come.
    mResultPending.store(false, std::memory_order_release);
}

bool ShowAdAction::Blocking() const
{
    // With mWait off the action still blocks while the ad is outstanding; the flag matters once
    // the answer is in, when the branch may run without holding up the caller.
    return mWait || mWaitingForAd.load(std::memory_order_acquire);
}

bool ShowAdAction::Complete() const
{
    if (mWaitingForAd.load(std::memory_order_acquire) || mResultPending.load(std::memory_order_acquire)) {
        return false;
    }
    return NestedSequence::IsIdle(mReward) && NestedSequence::IsIdle(mElse);
}

void ShowAdAction::Stop()
{
    NestedSequence::Stop(mReward);
    NestedSequence::Stop(mElse);
}

int32_t ShowAdAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    if (entry < 0) {
        return entry;
    }
    ActionArchive::WriteFlag(*archive, 'WAIT', entry, mWait);
    // An empty placement is left out; Deserialize clears the name before reading, so it comes back
    // empty.
    if (!mPlacement.empty()) {
        ActionArchive::WriteText(*archive, 'PLMT', entry, mPlacement.c_str());
    }
    ActionArchive::WriteSequence(archive, 'RWRD', entry, *mReward, exportFlag);
    ActionArchive::WriteSequence(archive, 'ELSE', entry, *mElse, exportFlag);
    return entry;
}

void ShowAdAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    // An entry without this flag reads as not waiting, although Init sets mWait to true.
    mWait = ActionArchive::ReadFlag(*archive, 'WAIT', entry, false);
    mPlacement.clear();
    ActionArchive::ReadText(*archive, 'PLMT', entry, mPlacement);
    // Read into the sequences that Init created, so Init must have run before.
    ActionArchive::ReadSequence(archive, 'RWRD', entry, *mReward);
    ActionArchive::ReadSequence(archive, 'ELSE', entry, *mElse);
}

Handle<StringObject> ShowAdAction::GetSummary()
{
    return FormatSummary("Show Ad on '%s'", mPlacement.empty() ? "????" : mPlacement.c_str());
}

void ShowAdAction::FillFields(FieldInstance* cells)
{
    cells[kCellWait].value.boolValue = mWait ? 1 : 0;
    cells[kCellPlacement].value.text = mPlacement.c_str();
    cells[kCellReward].value.id = mReward.GetUniqueID();
    cells[kCellElse].value.id = mElse.GetUniqueID();
}

// Takes over the wait flag and the placement. The two sequences stay as they are, whatever ids
// their cells hold.
void ShowAdAction::ApplyFields(const FieldInstance* cells)
{
    mWait = cells[kCellWait].value.boolValue != 0;
    const char* placement = cells[kCellPlacement].value.text;
    mPlacement = placement != nullptr ? placement : "";
}

} // namespace KS
