/*
 * Looks the action up by its id, passes it the answer, and then marks the job done whether or not
 * an action was found.
 */
#include "actions/ShowAdCompletionJob.h"

#include "actions/ShowAdAction.h"
#include "core/ObjectTracker.h"

namespace KS {

void ShowAdCompletionJob::Init()
{
    Job::Init();
    mActionID = 0;
    mRewarded = false;
    mDone.store(false);
    SetName("AD COMPLETION");
}

void ShowAdCompletionJob::Setup(uint64_t actionID, bool rewarded)
{
    mActionID = actionID;
    mRewarded = rewarded;
}

void ShowAdCompletionJob::ProcessSingleItem()
{
    if (mDone.load()) {
        return;
    }
    // A destroyed action's id is never handed out again, so a late answer finds nothing.
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    Object* object = tracker->ValidateType<ShowAdAction>(mActionID) ? tracker->AcquireObject(mActionID) : nullptr;
    if (object != nullptr) {
        Handle<ShowAdAction> action(static_cast<ShowAdAction*>(object));
        // Gives back the reference from AcquireObject. The handle is built first, so the action
        // stays alive during the call below.
        object->ReleaseReference();
        action->ReceiveAdResult(mRewarded);
    }
    mDone.store(true, std::memory_order_release);
}

} // namespace KS
