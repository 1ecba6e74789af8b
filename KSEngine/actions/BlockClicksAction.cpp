/*
 * Turns the chosen setting into one sentinel entry added to or removed from the input manager's
 * exclusive mouse receivers, and does nothing when the pool has no input manager.
 */
#include "actions/BlockClicksAction.h"

#include "core/RootServices.h"
#include "input/InputManager.h"

namespace KS {

namespace {

const char* const kSettings[] = {"Block Clicks", "Allow Clicks"};

const FieldInfo kFields[] = {
    {.id = 'WCBC', .label = "Block Setting", .type = FieldType::kStringList, .options = kSettings, .optionCount = 2},
};

} // namespace

const ActionDescription BlockClicksAction::sDescription('ATBC', "Block or unblock mouse clicks.", kFields);

void BlockClicksAction::Run()
{
    Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    if (!input.Valid()) {
        return;
    }
    if (!mFlag) {
        input->RemoveExclusiveMouseReceiver(kBlockSentinel);
    } else if (input->CanObjectReceiveMouseEvents(kBlockSentinel)) {
        // Reached only when the sentinel itself could receive mouse events, so a list already
        // restricted to other receivers stays as it is.
        input->AddExclusiveMouseReceiver(kBlockSentinel);
    }
}

} // namespace KS
