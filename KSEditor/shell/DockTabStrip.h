#pragma once

#include <imgui.h>
#include <imgui_internal.h>

namespace KS::Dock {

class DockContext;
struct DockNode;

// The tab bar of a leaf node: sorting new tabs in, selection, drawing,
// reordering by drag, and telling when a tab is dragged out.
class DockTabStrip {
public:
    // Brings the bar's order and selection up to date; for hidden bars too.
    static void Settle(DockContext& dock, DockNode* node);
    // Draws and handles the bar in the host window; returns the id of the
    // window whose tab was dragged out of it this frame, or 0.
    static ImGuiID Update(DockContext& dock, DockNode* node, ImGuiWindow* host);
    // The window's title up to any "##".
    static const char* LabelEnd(const char* title);
    static ImGuiID TabId(const DockNode* node, ImGuiID windowId);
};

} // namespace KS::Dock
