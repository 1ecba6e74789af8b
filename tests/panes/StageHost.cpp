/*
 * Turns a test's pointer, button and key calls into SDL events and passes them to the UI's router
 * and then to the input system, whose update hands the changes on before an engine frame.
 */
#include "StageHost.h"

#include <SDL2/SDL_events.h>

namespace KS {

void StageHost::MoveTo(ImVec2 at)
{
    // Kept because button events carry the pointer's position too.
    mAt = at;
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = int(at.x);
    event.motion.y = int(at.y);
    Send(event);
}

void StageHost::Button(bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.clicks = 1;
    event.button.x = int(mAt.x);
    event.button.y = int(mAt.y);
    Send(event);
}

void StageHost::Key(SDL_Scancode key, bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = key;
    Send(event);
}

void StageHost::Send(const SDL_Event& event)
{
    // Only a consumed key press stops here; mouse events go on whatever the router answers.
    const bool consumed = mRouter.Route(event);
    // The engine is told of every release, and of a press the UI did not keep.
    if (consumed && event.type == SDL_KEYDOWN) {
        return;
    }
    mInput.HandleEvent(event, 1.0f, ImGui::GetIO().DisplaySize.y);
}

void StageHost::BeforeEngineFrame()
{
    mRouting.SetWindowHeight(ImGui::GetIO().DisplaySize.y);
    mInput.Update();
}

} // namespace KS
