/*
 * Makes a sequence wait for a mouse release and, if asked, makes the owner object an exclusive
 * mouse receiver meanwhile. Run registers the owner and notes the frame, Complete polls for the
 * release and unregisters the owner, and Shutdown unregisters what remains. The list of owners is
 * read together with the input manager's clear count, which tells whether those registrations
 * still stand.
 */
#include "actions/WaitForClickAction.h"

#include <algorithm>

#include "actions/FlagRecord.h"
#include "core/RootServices.h"
#include "input/InputManager.h"

namespace KS {

namespace {

const FieldInfo kFields[] = {
    {.id = 'WCBC', .label = "Block Clicks", .type = FieldType::kBoolean},
};

} // namespace

const ActionDescription WaitForClickAction::sDescription('ATWC', "Waits until the user clicks the mouse before continuing.",
                                                         kFields);

void WaitForClickAction::Init()
{
    mBlockClicks = true;
    mRunFrame = 0;
    mListed.clear();
}

void WaitForClickAction::Shutdown()
{
    Handle<InputManager> input = Input();
    // A different clear count means the input manager has emptied its receiver list since these
    // owners were added, so there is nothing left to take back.
    if (input.Valid() && input->GetExclusiveReceiverClearCount() == mListedClearCount) {
        for (uint64_t owner : mListed) {
            input->RemoveExclusiveMouseReceiver(owner);
        }
    }
    mListed.clear();
    Action::Shutdown();
}

Handle<InputManager> WaitForClickAction::Input() const
{
    return RootServices(GetPool()).Get<InputManager>();
}

void WaitForClickAction::Run()
{
    const uint64_t owner = GetOwnerObjectID();
    Handle<InputManager> input = Input();
    if (mBlockClicks && owner != 0 && input.Valid()) {
        // Owners noted under an older clear count are already gone from the input manager, so they
        // are dropped before the new one is added and the count is brought up to date.
        if (input->GetExclusiveReceiverClearCount() != mListedClearCount) {
            mListed.clear();
            mListedClearCount = input->GetExclusiveReceiverClearCount();
        }
        input->AddExclusiveMouseReceiver(owner);
        mListed.push_back(owner);
    }
    mRunFrame = RootServices::FrameNumberOf(GetPool());
}

bool WaitForClickAction::Complete() const
{
    const uint64_t owner = GetOwnerObjectID();
    Handle<InputManager> input = Input();
    if (!input.Valid() || !input->GetMouseButtonUp(owner)) {
        return false;
    }
    // After a Run in frame 10, a release seen in frame 10 is refused and one seen in frame 11 is
    // accepted.
    if (mRunFrame >= RootServices::FrameNumberOf(GetPool())) {
        return false;
    }
    if (mBlockClicks && owner != 0) {
        input->RemoveExclusiveMouseReceiver(owner);
        auto listed = std::find(mListed.begin(), mListed.end(), owner);
        if (listed != mListed.end()) {
            mListed.erase(listed);
        }
    }
    return true;
}

int32_t WaitForClickAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    return FlagRecord::Write(archive, kTypeIdentifier, parent, mBlockClicks);
}

void WaitForClickAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    mBlockClicks = FlagRecord::Read(archive, entry, mBlockClicks);
}

Handle<StringObject> WaitForClickAction::GetSummary()
{
    return FormatSummary("%s", mBlockClicks ? "Wait for click (block clicks)" : "Wait for click");
}

void WaitForClickAction::FillFields(FieldInstance* cells)
{
    cells[0].value.boolValue = mBlockClicks ? 1 : 0;
}

void WaitForClickAction::ApplyFields(const FieldInstance* cells)
{
    mBlockClicks = cells[0].value.boolValue != 0;
}

} // namespace KS
