/*
 * Goes by ImGui's hovered window and the context's docking records; no rectangle is tested.
 */
#include "shell/DockSpaceHover.h"

#include "shell/DockContext.h"

namespace KS::Dock {

bool DockSpaceHover::IsOverDockSpace(DockContext& dock, const ImGuiWindow* host)
{
    const ImGuiWindow* hovered = GImGui->HoveredWindow;
    if (hovered == nullptr) {
        return false;
    }
    // Reduced to its root, so a child region inside a docked window counts too.
    hovered = hovered->RootWindow;
    if (hovered == host) {
        return true;
    }
    const DockWindowState* state = dock.FindWindow(hovered->ID);
    return state != nullptr && dock.FindNode(state->DockId) != nullptr;
}

} // namespace KS::Dock
