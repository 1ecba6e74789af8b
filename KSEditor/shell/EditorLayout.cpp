/*
 * Builds the editor's dock tree for the default or the simple arrangement and corrects it once the
 * panes have been drawn. BeforeDockSpace turns a reset or an apply request into a fresh tree and a
 * "built" state; AfterPanes finds that state, moves stray windows back, orders the tabs and
 * returns to kNone. Both phases share mDockIds, where 0 means the layout gave that pane no node to
 * be held to.
 */
#include "shell/EditorLayout.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <climits>

#include "shell/Dock.h"
#include "shell/EditorUI.h"
#include "ui/StyleExtras.h"

namespace KS {

namespace {

ImGuiWindow* PaneWindow(const EditorUI& editor, int pane)
{
    // Null until the pane's window has been drawn once, since ImGui creates windows on their first
    // Begin; callers check for it.
    return ImGui::FindWindowByName(editor.GetStaticPane(pane)->GetTitle());
}

ImGuiID PaneWindowId(const EditorUI& editor, int pane)
{
    return ImHashStr(editor.GetStaticPane(pane)->GetTitle());
}

} // namespace

uint32_t EditorLayout::DockSpaceId()
{
    return ImHashStr(kDockSpaceName);
}

void EditorLayout::BeforeDockSpace(EditorUI& editor)
{
    // A reset wins over a pending request: with kApplySimple also waiting, the default layout is
    // what gets built.
    if (mResetRequested) {
        mState = kApplyDefault;
        mResetRequested = false;
    }
    if (mState != kApplyDefault && mState != kApplySimple) {
        return;
    }
    ApplyLayout(editor, mState);
    mState = mState == kApplySimple ? kSimpleBuilt : kDefaultBuilt;
}

void EditorLayout::AfterPanes(EditorUI& editor)
{
    if (mState == kDefaultBuilt || mState == kSimpleBuilt) {
        FinalizeLayout(editor, mState);
        mState = kNone;
    }
}

void EditorLayout::OpenAndDockPane(EditorUI& editor, int pane, uint32_t dockId)
{
    Pane* target = editor.GetStaticPane(pane);
    target->SetOpen(true);
    // The node is remembered so that FinalizeLayout can compare it with where the window really
    // ended up after drawing.
    mDockIds[pane] = dockId;
    Dock::DockBuilderDockWindow(target->GetTitle(), dockId);
}

void EditorLayout::ApplyLayout(EditorUI& editor, State state)
{
    editor.CloseAllDynamicPanes();
    for (int pane = 0; pane < kStaticPaneCount; ++pane) {
        // Cleared before the popup check, so no id from an earlier layout survives for
        // FinalizeLayout to act on.
        mDockIds[pane] = 0;
        Pane* target = editor.GetStaticPane(pane);
        if (target->IsPopup()) {
            continue;
        }
        target->SetOpen(false);
        // Windows leave the old tree before its root node is removed below.
        if (ImGuiWindow* window = PaneWindow(editor, pane)) {
            Dock::DockContextProcessUndockWindow(window, true);
        }
    }
    const ImGuiID space = DockSpaceId();
    Dock::DockBuilderRemoveNode(space);
    Dock::DockBuilderAddNode(space, Dock::DockNodeFlags_DockSpace);
    Dock::DockBuilderSetNodeSize(space, ImGui::GetMainViewport()->Size);
    // The Stage inherits what every split leaves: it ends in the central node.
    Pane* stage = editor.GetStaticPane(kStagePane);
    // Docked straight into the root and not through OpenAndDockPane, so its mDockIds entry stays 0
    // and FinalizeLayout leaves it alone.
    stage->SetOpen(true);
    Dock::DockBuilderDockWindow(stage->GetTitle(), space);

    ImGuiID left = 0, rest = 0, right = 0, centre = 0;
    Dock::DockBuilderSplitNode(space, ImGuiDir_Left, kSideColumnRatio, &left, &rest);
    // This ratio applies to what the left split left over: 0.25 of the remaining 0.8 is 0.2 of the
    // whole. A space 1000 wide gives about 200 left, 600 centre and 200 right.
    Dock::DockBuilderSplitNode(rest, ImGuiDir_Right, kRightColumnRatio, &right, &centre);
    const bool full = state == kApplyDefault;
    if (full) {
        ImGuiID leftTop = 0, leftBottom = 0;
        Dock::DockBuilderSplitNode(left, ImGuiDir_Up, 0.5f, &leftTop, &leftBottom);
        OpenAndDockPane(editor, kProjectPane, leftTop);
        OpenAndDockPane(editor, kVariablesPane, leftBottom);
        OpenAndDockPane(editor, kListsPane, leftBottom);
        OpenAndDockPane(editor, kChannelsPane, leftBottom);
    } else {
        OpenAndDockPane(editor, kProjectPane, left);
    }
    ImGuiID rightTop = 0, rightBottom = 0;
    Dock::DockBuilderSplitNode(right, ImGuiDir_Up, 0.5f, &rightTop, &rightBottom);
    // The tools strip: two rows of buttons and the window's padding.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float strip = 2.0f * ImGui::GetFrameHeight() + 2.0f * style.WindowPadding.y;
    // Looked up after the split above, which gives the node its size. A strip of 60 in a room of
    // 300 makes a ratio of 0.2; a missing node or too little room falls back to halves.
    const Dock::DockNode* bottom = Dock::DockBuilderGetNode(rightBottom);
    const float room = bottom != nullptr ? bottom->Size.y - StyleExtras::GetDockingSeparatorSize() : 0.0f;
    ImGuiID tools = 0, layers = 0;
    Dock::DockBuilderSplitNode(rightBottom, ImGuiDir_Up, room > strip ? strip / room : 0.5f, &tools, &layers);
    OpenAndDockPane(editor, kInspectorPane, rightTop);
    OpenAndDockPane(editor, kToolsPane, tools);
    OpenAndDockPane(editor, kLayersPane, layers);
    if (full) {
        OpenAndDockPane(editor, kActionPalettePane, rightTop);
        OpenAndDockPane(editor, kObjectsPane, layers);
    }
    Dock::DockBuilderFinish(space);
}

void EditorLayout::FinalizeLayout(EditorUI& editor, State state)
{
    for (int pane = 0; pane < kStaticPaneCount; ++pane) {
        if (mDockIds[pane] == 0) {
            continue;
        }
        ImGuiWindow* window = PaneWindow(editor, pane);
        // A window can hold on to another dock id from before, so only those that differ from the
        // plan are undocked and docked again.
        if (window != nullptr && Dock::GetWindowDockID(window) != mDockIds[pane]) {
            Dock::DockContextProcessUndockWindow(window, true);
            Dock::DockBuilderDockWindow(editor.GetStaticPane(pane)->GetTitle(), mDockIds[pane]);
        }
    }
    // The simple layout puts a single pane in each node it fills, so it has no tabs to order.
    if (state == kDefaultBuilt) {
        const int data[] = {kVariablesPane, kListsPane, kChannelsPane};
        const int inspector[] = {kInspectorPane, kActionPalettePane};
        const int objects[] = {kObjectsPane, kLayersPane};
        OrderPaneTabs(editor, data, 3);
        OrderPaneTabs(editor, inspector, 2);
        OrderPaneTabs(editor, objects, 2);
    }
    ImGui::SetWindowFocus(editor.GetStaticPane(kInspectorPane)->GetTitle());
}

void EditorLayout::OrderPaneTabs(const EditorUI& editor, const int* panes, int count)
{
    if (count <= 0) {
        return;
    }
    const ImGuiID first = PaneWindowId(editor, panes[0]);
    ImGuiWindow* window = PaneWindow(editor, panes[0]);
    // The first pane decides the node; if it has no window, node or tab bar yet, nothing is
    // reordered.
    Dock::DockNode* node = window != nullptr ? Dock::GetWindowDockNode(window) : nullptr;
    if (node == nullptr || node->TabBar == nullptr) {
        return;
    }
    int position = 0;
    for (int index = 0; index < count; ++index) {
        const ImGuiID id = PaneWindowId(editor, panes[index]);
        ImGuiWindow* other = PaneWindow(editor, panes[index]);
        // A pane docked elsewhere is skipped without using up a position: if the second of three
        // is away, the third gets position 1.
        if (other == nullptr || Dock::GetWindowDockNode(other) != node) {
            continue;
        }
        node->TabBar->RemoveTab(id);
        node->TabBar->InsertTab(position, id, Dock::DockTabFlags_None);
        Dock::SetWindowDockOrder(id, position);
        ++position;
    }
    node->TabBar->SelectedTabId = first;
    node->TabBar->NextSelectedTabId = first;
    node->SelectedTabId = first;
}

void EditorLayout::SelectLeftmostTabs(Dock::DockNode* node)
{
    if (node == nullptr) {
        return;
    }
    if (node->TabBar != nullptr && node->Windows.size() >= 2) {
        // No order counts as the largest; among equals the earlier window wins.
        ImGuiID chosen = 0;
        int lowest = INT_MAX;
        for (ImGuiID window : node->Windows) {
            const int order = Dock::GetWindowDockOrder(window);
            const int rank = order < 0 ? INT_MAX : order;
            // The test for 0 takes the first window even if it has no order, as INT_MAX is not
            // below INT_MAX. Orders -1, 2, 0 choose the third window.
            if (chosen == 0 || rank < lowest) {
                chosen = window;
                lowest = rank;
            }
        }
        node->TabBar->SelectedTabId = chosen;
        node->TabBar->NextSelectedTabId = chosen;
        node->SelectedTabId = chosen;
    }
    SelectLeftmostTabs(node->ChildNodes[0]);
    SelectLeftmostTabs(node->ChildNodes[1]);
}

} // namespace KS
