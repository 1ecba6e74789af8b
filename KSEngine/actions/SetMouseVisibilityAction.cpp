/*
 * Passes the action's flag to the root's input manager, true meaning a visible cursor, and does
 * nothing when no input manager is found; apart from running, the behaviour is inherited from the
 * base class.
 */
#include "actions/SetMouseVisibilityAction.h"

#include "core/RootServices.h"
#include "input/InputManager.h"

namespace KS {

namespace {

const char* const kSettings[] = {"Show Mouse", "Hide Mouse"};

const FieldInfo kFields[] = {
    {.id = 'SMVA', .label = "Cursor Visibility", .type = FieldType::kStringList, .options = kSettings,
     .optionCount = 2},
};

} // namespace

const ActionDescription SetMouseVisibilityAction::sDescription('ATHM', "Hide or show the mouse cursor.", kFields);

void SetMouseVisibilityAction::Run()
{
    Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    if (input.Valid()) {
        input->SetMouseVisibility(mFlag);
    }
}

} // namespace KS
