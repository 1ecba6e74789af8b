#pragma once

#include <imgui.h>
#include <imgui_internal.h>

namespace KS::Dock {

class DockContext;

// Whether the mouse is over a dock space rather than a window floating above it.
class DockSpaceHover {
public:
    // True when the hovered window is the dock space's host or a window docked in a tree.
    static bool IsOverDockSpace(DockContext& dock, const ImGuiWindow* host);
};

} // namespace KS::Dock
