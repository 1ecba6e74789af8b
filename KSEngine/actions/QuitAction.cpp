/*
 * Looks up the input device service when the action runs and tells it to quit; without a valid
 * device nothing happens.
 */
#include "actions/QuitAction.h"

#include "core/RootServices.h"
#include "input/Device.h"

namespace KS {

const ActionDescription QuitAction::sDescription('QUIT', "Quits the game.", {});

void QuitAction::Run()
{
    if (Handle<Device> device = RootServices::Of<Device>(GetPool()); device.Valid()) {
        device->Quit();
    }
}

Handle<StringObject> QuitAction::GetSummary()
{
    return FormatSummary("Quit the game");
}

} // namespace KS
