#pragma once

#include <string>

union SDL_Event;

namespace KS {

// Hands SDL's events to the UI as the editor reads them, Ctrl standing in
// for the Command key, and says which of them the engine must not see too:
// a key the UI wants while Ctrl is up. Releases always reach the engine,
// mouse events are never consumed, and Ctrl-click stays a left click.
// Keeps the input method's composition for the preview window.
class ImGuiEventRouter {
public:
    // ImGui's named keys at their scan codes before any is pressed: the
    // menu presses Ctrl+Y for a field's redo, a key the user may never have typed.
    static void MapKeys();
    // True when the UI consumed the event. Needs a current ImGui context.
    // Typed and composed text also joins the active text database's used characters.
    bool Route(const SDL_Event& event);
    // The composition being typed; empty when none.
    const std::string& GetComposition() const { return mComposition; }
    // Draws the composition beside the UI's text cursor as "##IMEPreedit".
    void DrawComposition() const;

private:
    std::string mComposition;
};

} // namespace KS
