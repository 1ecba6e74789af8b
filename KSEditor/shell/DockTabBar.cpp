/*
 * Edits a plain vector of tabs by linear search on the window id, without touching the selection
 * fields.
 */
#include "shell/DockTabBar.h"

#include <algorithm>

namespace KS::Dock {

int DockTabBar::FindTabIndex(ImGuiID windowId) const
{
    for (size_t index = 0; index < Tabs.size(); ++index) {
        if (Tabs[index].WindowId == windowId) {
            return int(index);
        }
    }
    return -1;
}

bool DockTabBar::RemoveTab(ImGuiID windowId)
{
    const int index = FindTabIndex(windowId);
    if (index < 0) {
        return false;
    }
    Tabs.erase(Tabs.begin() + index);
    return true;
}

void DockTabBar::InsertTab(int index, ImGuiID windowId, DockTabFlags flags)
{
    // Removed before clamping: moving the first of three tabs to index 3 clamps to 2, the end of
    // the remaining two.
    RemoveTab(windowId);
    DockTab tab;
    tab.WindowId = windowId;
    tab.Flags = flags;
    index = std::clamp(index, 0, int(Tabs.size()));
    Tabs.insert(Tabs.begin() + index, tab);
}

} // namespace KS::Dock
