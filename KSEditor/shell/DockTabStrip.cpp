/*
 * Sorts, sizes, draws and handles the tabs of one leaf node, using the bar stored in that node.
 * Settle places newly added tabs and resolves the selection; Update turns the mouse into a
 * selection, a swap of neighbours or a tab reported as dragged out. Both dereference the node's
 * TabBar, so it must exist. The order is kept both as positions in the bar and as DockOrder in the
 * window states, and a swap copies the first into the second.
 */
#include "shell/DockTabStrip.h"

#include <algorithm>

#include "shell/DockContext.h"
#include "shell/DockNode.h"
#include "ui/StyleExtras.h"

namespace KS::Dock {

namespace {

int OrderKey(DockContext& dock, ImGuiID windowId)
{
    const DockWindowState* state = dock.FindWindow(windowId);
    // A window never ordered sorts after every ordered one.
    return state == nullptr || state->DockOrder < 0 ? INT32_MAX : state->DockOrder;
}

// Renumbers the windows from 0 by their place in the bar, which is the order Settle sorts by when
// a window is added again.
void RecordOrder(DockContext& dock, DockTabBar& bar)
{
    for (size_t index = 0; index < bar.Tabs.size(); ++index) {
        if (DockWindowState* state = dock.FindWindow(bar.Tabs[index].WindowId)) {
            state->DockOrder = int(index);
        }
    }
    ImGui::MarkIniSettingsDirty();
}

bool IsNodeFocused(const DockNode* node)
{
    const ImGuiWindow* focused = GImGui->NavWindow;
    return focused != nullptr &&
           std::find(node->Windows.begin(), node->Windows.end(), focused->RootWindow->ID) != node->Windows.end();
}

} // namespace

const char* DockTabStrip::LabelEnd(const char* title)
{
    return ImGui::FindRenderedTextEnd(title);
}

ImGuiID DockTabStrip::TabId(const DockNode* node, ImGuiID windowId)
{
    // Seeded with the node's id, so a window's tab gets a different id in another node.
    return ImHashData(&windowId, sizeof(windowId), node->ID);
}

void DockTabStrip::Settle(DockContext& dock, DockNode* node)
{
    DockTabBar& bar = *node->TabBar;
    // Sorting starts at the first unsorted tab, so those before it keep their place. Orders 0, 2,
    // 1 with the last two unsorted become 0, 1, 2; windows without an order tie and keep their
    // present sequence.
    auto unsorted = std::find_if(bar.Tabs.begin(), bar.Tabs.end(),
                                 [](const DockTab& tab) { return (tab.Flags & DockTabFlags_Unsorted) != 0; });
    if (unsorted != bar.Tabs.end()) {
        std::stable_sort(unsorted, bar.Tabs.end(), [&](const DockTab& a, const DockTab& b) {
            return OrderKey(dock, a.WindowId) < OrderKey(dock, b.WindowId);
        });
        for (DockTab& tab : bar.Tabs) {
            tab.Flags &= ~DockTabFlags_Unsorted;
        }
    }
    if (bar.NextSelectedTabId != 0 && bar.FindTabIndex(bar.NextSelectedTabId) >= 0) {
        bar.SelectedTabId = bar.NextSelectedTabId;
    }
    // Cleared even when that window has no tab here, so a request lasts for one call.
    bar.NextSelectedTabId = 0;
    if (bar.FindTabIndex(bar.SelectedTabId) < 0) {
        // The node remembers its choice while that window is away.
        bar.SelectedTabId = bar.FindTabIndex(node->SelectedTabId) >= 0 ? node->SelectedTabId
                            : bar.Tabs.empty()                         ? 0
                                                                       : bar.Tabs.front().WindowId;
    }
    if (bar.SelectedTabId != 0) {
        node->SelectedTabId = bar.SelectedTabId;
    }
}

ImGuiID DockTabStrip::Update(DockContext& dock, DockNode* node, ImGuiWindow* host)
{
    ImGuiContext& g = *GImGui;
    DockTabBar& bar = *node->TabBar;
    const float height = ImGui::GetFrameHeight();
    const ImRect strip(node->Pos, ImVec2(node->Pos.x + node->Size.x, node->Pos.y + ImMin(height, node->Size.y)));
    const bool focused = IsNodeFocused(node);
    ImDrawList* drawList = host->DrawList;
    drawList->AddRectFilled(strip.Min, strip.Max, ImGui::GetColorU32(focused ? ImGuiCol_TitleBgActive : ImGuiCol_TitleBg));

    // Tabs as wide as their labels, all narrowed alike when they do not fit.
    const float padding = g.Style.FramePadding.x;
    float total = 0.0f;
    for (DockTab& tab : bar.Tabs) {
        const DockWindowState* state = dock.FindWindow(tab.WindowId);
        const char* title = state != nullptr ? state->Title.c_str() : "";
        tab.Width = ImGui::CalcTextSize(title, LabelEnd(title)).x + padding * 2.0f;
        total += tab.Width;
    }
    // Tabs wanting 500 pixels in a 400 pixel strip get a scale of 0.8, so one of 101 ends up 80
    // wide. Flooring keeps the sum from exceeding the strip.
    const float scale = total > strip.GetWidth() && total > 0.0f ? strip.GetWidth() / total : 1.0f;
    float offset = 0.0f;
    for (DockTab& tab : bar.Tabs) {
        tab.Width = ImFloor(tab.Width * scale);
        tab.Offset = offset;
        offset += tab.Width;
    }

    ImGuiID draggedOut = 0;
    int reorderFrom = -1;
    int reorderTo = -1;
    for (size_t index = 0; index < bar.Tabs.size(); ++index) {
        const DockTab& tab = bar.Tabs[index];
        const ImRect rect(ImVec2(strip.Min.x + tab.Offset, strip.Min.y), ImVec2(strip.Min.x + tab.Offset + tab.Width, strip.Max.y));
        const ImGuiID id = TabId(node, tab.WindowId);
        if (!ImGui::ItemAdd(rect, id)) {
            continue;
        }
        bool hovered = false;
        bool held = false;
        // Fires on mouse down rather than release, so the tab is selected before the same press
        // becomes a drag.
        if (ImGui::ButtonBehavior(rect, id, &hovered, &held, ImGuiButtonFlags_PressedOnClick)) {
            bar.SelectedTabId = node->SelectedTabId = tab.WindowId;
            dock.HeldTabId = id;
            if (ImGuiWindow* window = ImGui::FindWindowByID(tab.WindowId)) {
                ImGui::FocusWindow(window);
            }
        }
        // The tab stays held until the button goes up, whatever takes the focus meanwhile.
        held = dock.HeldTabId == id && g.IO.MouseDown[0];
        // Focusing the window may have cleared the active id; claiming it again keeps other items
        // from reacting during the drag.
        if (held && g.ActiveId != id) {
            ImGui::SetActiveID(id, host);
            g.ActiveIdSource = ImGuiInputSource_Mouse;
            g.ActiveIdMouseButton = 0;
        }
        if (held) {
            ImRect keep = strip;
            // Leaves one frame height of slack above and below, but none at the sides, before the
            // tab counts as dragged out.
            keep.Expand(ImVec2(0.0f, height));
            const ImVec2 mouse = g.IO.MousePos;
            if (!keep.Contains(mouse)) {
                draggedOut = tab.WindowId;
            } else if (index > 0 && mouse.x < rect.Min.x - bar.Tabs[index - 1].Width * 0.5f) {
                // The mouse must pass the neighbour's middle. For a tab at 100 to 180 with a 60
                // wide one on its left, that means below 70; after the swap it sits at 40 to 120
                // and swaps back only above 150, so the pair does not flicker.
                reorderFrom = int(index);
                reorderTo = int(index) - 1;
            } else if (index + 1 < bar.Tabs.size() && mouse.x > rect.Max.x + bar.Tabs[index + 1].Width * 0.5f) {
                reorderFrom = int(index);
                reorderTo = int(index) + 1;
            }
        }
        const bool selected = tab.WindowId == bar.SelectedTabId;
        const ImGuiCol colour = selected ? (focused ? ImGuiCol_TabActive : ImGuiCol_TabUnfocusedActive)
                                : hovered ? ImGuiCol_TabHovered
                                : focused ? ImGuiCol_Tab
                                          : ImGuiCol_TabUnfocused;
        ImGui::TabItemBackground(drawList, rect, ImGuiTabItemFlags_None, ImGui::GetColorU32(colour));
        if (selected) {
            const ImU32 line = StyleExtras::GetColorU32(focused ? StyleExtras::TabSelectedOverline
                                                                 : StyleExtras::TabDimmedSelectedOverline);
            drawList->AddLine(ImVec2(rect.Min.x + 1.0f, rect.Min.y + 0.5f), ImVec2(rect.Max.x - 1.0f, rect.Min.y + 0.5f), line, 2.0f);
        }
        const DockWindowState* state = dock.FindWindow(tab.WindowId);
        const char* title = state != nullptr ? state->Title.c_str() : "";
        bool closed = false;
        bool clipped = false;
        ImGui::TabItemLabelAndCloseButton(drawList, rect, ImGuiTabItemFlags_NoCloseButton, g.Style.FramePadding, title, id, 0,
                                          true, &closed, &clipped);
    }
    if (reorderFrom >= 0) {
        // Waits until the loop is done, since the loop indexes the tabs and uses offsets laid out
        // for the old order.
        std::swap(bar.Tabs[size_t(reorderFrom)], bar.Tabs[size_t(reorderTo)]);
        RecordOrder(dock, bar);
    }
    return draggedOut;
}

} // namespace KS::Dock
