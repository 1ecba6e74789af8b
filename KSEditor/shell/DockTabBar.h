#pragma once

#include <imgui.h>

#include <vector>

namespace KS::Dock {

using DockTabFlags = int;
enum DockTabFlags_ {
    DockTabFlags_None = 0,
    // Added since the bar was last laid out: sorted by the window's dock order then.
    DockTabFlags_Unsorted = 1 << 0,
};

// One tab of a leaf node: the window it shows, keyed by the window's id.
struct DockTab {
    ImGuiID WindowId = 0;
    DockTabFlags Flags = DockTabFlags_None;
    float Offset = 0.0f;  // from the bar's left edge, pixels, at the last layout
    float Width = 0.0f;
};

// The tabs of one leaf node, in display order.
class DockTabBar {
public:
    std::vector<DockTab> Tabs;
    ImGuiID SelectedTabId = 0;      // window id of the tab shown; 0 before the first layout
    ImGuiID NextSelectedTabId = 0;  // taken over by SelectedTabId at the next layout; 0 for none

    // -1 when the window has no tab here.
    int FindTabIndex(ImGuiID windowId) const;
    // False when the window had no tab.
    bool RemoveTab(ImGuiID windowId);
    // index is clamped to 0..size; a tab the window already has is moved there.
    void InsertTab(int index, ImGuiID windowId, DockTabFlags flags);
};

} // namespace KS::Dock
