/*
 * Picks one look per usable button from the mouse state: idle when the mouse is outside the button
 * or the input manager withholds the mouse from the object, down while the primary button is held,
 * hover otherwise. The stored position and held flag gate the whole pass, so an unchanged mouse
 * costs no walk over the entries.
 */
#include "components/ButtonProcessor.h"

#include <cmath>
#include <vector>

#include "components/ButtonComponent.h"
#include "core/RootServices.h"
#include "input/InputManager.h"
#include "scene/GameObject.h"

namespace KS {

void ButtonProcessor::Init()
{
    ComponentProcessor::Init();
    mLastPosition = Vector2::ZERO;
    mLastHeld = false;
}

const char* ButtonProcessor::GetName() const
{
    return "ButtonProcessor";
}

void ButtonProcessor::Process()
{
    InputManager* input = RootServices::Find<InputManager>(GetPool());
    if (input == nullptr) {
        return;
    }
    const Vector2 mouse = input->GetMousePosition();
    const bool held = input->GetMouseButton(0);
    if (std::fabs(mouse.x - mLastPosition.x) < kMoveTolerance && std::fabs(mouse.y - mLastPosition.y) < kMoveTolerance &&
        held == mLastHeld) {
        return;
    }
    // Updated only once the gate is passed, so slow movement adds up: near zero, steps of 0.000004
    // are ignored twice and acted on at 0.000012.
    mLastPosition = mouse;
    mLastHeld = held;
    // A copy: an action run by a release may add or remove buttons.
    const std::vector<Entry> entries = GetEntries();
    for (const Entry& entry : entries) {
        // Buttons on disabled objects keep whatever look they had.
        if (!entry.object.Valid() || !entry.object->GetEnabled() || !entry.component.Valid()) {
            continue;
        }
        auto* button = static_cast<ButtonComponent*>(entry.component.Get());
        if (!button->InBounds(mouse.x, mouse.y) || !input->CanObjectReceiveMouseEvents(entry.object->GetIdentifier())) {
            button->SetIdle(entry.object);
        } else if (held) {
            button->SetDown(entry.object);
        } else {
            button->SetHover(entry.object);
        }
    }
}

} // namespace KS
