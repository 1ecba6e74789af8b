#pragma once

#include <SDL2/SDL_scancode.h>
#include <imgui.h>

#include "client/EditorStageRouting.h"
#include "client/ImGuiEventRouter.h"
#include "platform/InputSystem_Linux.h"

union SDL_Event;

namespace KS {

class EditorUI;

// The client's event path in a test: each event goes to the UI first, then
// to the input system unless the UI kept it, and the input system sends the
// frame's change through the host interface before each engine frame, the
// pointer mapped through the hovered stage. Positions are UI points at a
// framebuffer scale of 1.
class StageHost {
public:
    explicit StageHost(EditorUI& editor) : mRouting(editor) { mInput.SetRouting(&mRouting); }

    void MoveTo(ImVec2 at);
    void Button(bool down);
    void Key(SDL_Scancode key, bool down);
    // Before each engine frame, as the client's loop runs it.
    void BeforeEngineFrame();

private:
    void Send(const SDL_Event& event);

    EditorStageRouting mRouting;
    ImGuiEventRouter mRouter;
    InputSystem_Linux mInput;
    ImVec2 mAt;
};

} // namespace KS
