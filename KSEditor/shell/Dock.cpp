/*
 * Adds docking to ImGui: windows live as tabs in the leaves of a split tree, and the tree decides
 * where they are drawn. DockSpace runs first in a frame; it lays out the tree, handles drops,
 * splitters and tabs, and stamps the nodes as active. Begin then places a window in its node's
 * content area, or hides it when its tab is not the selected one. Both work on the current
 * DockContext, which also carries the drag in progress and the pending SetNextWindowDockID
 * request. The remaining functions query or edit that same state, and most do nothing when there
 * is no context.
 */
#include "shell/Dock.h"

#include <vector>

#include "shell/DockContext.h"
#include "shell/DockDropTarget.h"
#include "shell/DockSplitter.h"
#include "shell/DockTabStrip.h"
#include "ui/StyleExtras.h"

namespace KS::Dock {

namespace {

// A docked window is placed by its node: no title bar, no moving or
// resizing of its own, and never above the windows floating over the dock space.
constexpr ImGuiWindowFlags kDockedWindowFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                                ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                                ImGuiWindowFlags_NoBringToFrontOnFocus;

// Gathers leaves depth first, first child before second. A node that is not a leaf must have both
// children, since they are followed without a null check.
void CollectLeaves(DockNode* node, std::vector<DockNode*>& leaves)
{
    if (node->IsLeafNode()) {
        leaves.push_back(node);
        return;
    }
    CollectLeaves(node->ChildNodes[0], leaves);
    CollectLeaves(node->ChildNodes[1], leaves);
}

// Stamps the whole subtree with the frame number. Begin compares this stamp with the current frame
// to tell whether the node's dock space was laid out this frame.
void MarkActive(DockNode* node, int frame)
{
    node->LastFrameActive = frame;
    for (DockNode* child : node->ChildNodes) {
        if (child != nullptr) {
            MarkActive(child, frame);
        }
    }
}

// Visibility is settled before the rectangles are worked out, and the stamp comes last. DockSpace
// calls this again after a drop or a pulled-out tab changes the tree, so that windows begun later
// in the frame get the new rectangles.
void Relayout(DockContext& dock, DockNode* root, ImVec2 pos, ImVec2 size, int frame)
{
    dock.UpdateVisibility(root);
    dock.LayoutNode(root, pos, size);
    MarkActive(root, frame);
}

bool ShouldApply(ImGuiCond cond, const DockWindowState& state, const ImGuiWindow* existing, bool firstBegin)
{
    switch (cond) {
    case ImGuiCond_FirstUseEver:
        // The window must be new in three ways: not created in this run, not placed by dock
        // settings, and without saved ImGui settings under its title.
        return existing == nullptr && !state.HasDockSettings && ImGui::FindWindowSettings(ImHashStr(state.Title.c_str())) == nullptr;
    case ImGuiCond_Once:
        return firstBegin;
    case ImGuiCond_Appearing:
        // WasActive tells whether the window was in use in the previous frame, so one that was
        // closed and reopened counts as appearing again.
        return existing == nullptr || !existing->WasActive;
    default:
        return true;
    }
}

// A window being moved by the mouse that may dock: known here, floating and not NoDocking.
ImGuiWindow* DraggedDockableWindow(DockContext& dock)
{
    ImGuiWindow* moving = GImGui->MovingWindow;
    if (moving == nullptr) {
        return nullptr;
    }
    // The drag may have begun on a child window, while dock state is looked up by the root
    // window's ID.
    moving = moving->RootWindow;
    const DockWindowState* state = dock.FindWindow(moving->ID);
    return state != nullptr && !state->NoDocking && state->DockId == 0 ? moving : nullptr;
}

void FloatDraggedTab(DockContext& dock, ImGuiID windowId)
{
    ImGuiWindow* window = ImGui::FindWindowByID(windowId);
    // Undocking happens even when ImGui has no window for this id yet; only the mouse drag below
    // needs the window itself.
    dock.UndockWindow(windowId, true);
    if (window == nullptr) {
        return;
    }
    // The window comes away under the mouse, which keeps dragging it.
    ImGuiContext& g = *GImGui;
    const ImVec2 mouse = g.IO.MousePos;
    // The mouse lands in the title bar, at most 40 pixels from the left edge: a window 300 wide
    // puts it at 40, one 60 wide at 30.
    const ImVec2 pos(mouse.x - ImMin(window->SizeFull.x * 0.5f, 40.0f), mouse.y - ImGui::GetFrameHeight() * 0.5f);
    // The pressed tab still owns the mouse; it has to let go before the window move can take over.
    ImGui::ClearActiveID();
    dock.HeldTabId = 0;
    // The window's flags still hold the NoMove from its docked Begin, and ImGui does not start
    // moving a window that has it.
    window->Flags &= ~ImGuiWindowFlags_NoMove;
    window->HiddenFramesCanSkipItems = 0;
    ImGui::SetWindowPos(window, pos, ImGuiCond_Always);
    ImGui::StartMouseMovingWindow(window);
    // ImGui places a moving window at the mouse less this offset, so it must match the position
    // just set or the window would jump.
    g.ActiveIdClickOffset = ImVec2(mouse.x - pos.x, mouse.y - pos.y);
    if (DockWindowState* state = dock.FindWindow(windowId)) {
        state->HiddenByDock = false;
    }
}

void DrawEmptyLeaf(const DockNode* leaf, ImGuiWindow* host)
{
    // A see-through central node is left unpainted, so whatever lies behind the dock space shows.
    const bool passthru = leaf->IsCentralNode() && (leaf->GetRootNodeConst()->LocalFlags & DockNodeFlags_PassthruCentralNode) != 0;
    if (passthru || leaf->Size.x <= 0.0f || leaf->Size.y <= 0.0f) {
        return;
    }
    host->DrawList->AddRectFilled(leaf->Pos, ImVec2(leaf->Pos.x + leaf->Size.x, leaf->Pos.y + leaf->Size.y),
                                  StyleExtras::GetColorU32(StyleExtras::DockingEmptyBg));
}

// Moves the window in the display order to just in front of `below`.
void PlaceWindowJustAbove(ImGuiWindow* window, ImGuiWindow* below)
{
    ImVector<ImGuiWindow*>& windows = GImGui->Windows;
    const int from = ImGui::FindWindowDisplayIndex(window);
    if (from < 0 || window == below) {
        return;
    }
    windows.erase(windows.Data + from);
    // The index is looked up after the erase, which may have shifted it. With [host, A, B],
    // placing B above host erases to [host, A] and inserts at 1, giving [host, B, A].
    const int at = ImGui::FindWindowDisplayIndex(below) + 1;
    windows.insert(windows.Data + at, window);
}

// Docked windows stay behind floating ones, and the host behind them all.
// A dock space inside a floating window (a pane's own layout) keeps its
// windows just in front of that host instead, so they come and go with it.
void KeepDockedWindowsBehind(DockNode* node, ImGuiWindow* host)
{
    std::vector<DockNode*> leaves;
    CollectLeaves(node, leaves);
    std::vector<ImGuiWindow*> docked;
    for (const DockNode* leaf : leaves) {
        for (ImGuiID windowId : leaf->Windows) {
            if (ImGuiWindow* window = ImGui::FindWindowByID(windowId)) {
                docked.push_back(window);
            }
        }
    }
    // A host that may come to the front on focus counts as floating.
    const bool floatingHost = (host->Flags & ImGuiWindowFlags_NoBringToFrontOnFocus) == 0;
    if (floatingHost) {
        // Going backwards keeps the collected order: for A and B, B goes in front of the host
        // first, then A between them, giving host, A, B.
        for (auto it = docked.rbegin(); it != docked.rend(); ++it) {
            PlaceWindowJustAbove(*it, host);
        }
        return;
    }
    for (ImGuiWindow* window : docked) {
        ImGui::BringWindowToDisplayBack(window);
    }
    // The host goes back last, which leaves it behind the docked windows just sent there.
    ImGui::BringWindowToDisplayBack(host);
}

// While a modal is up, a window appearing outside it does not take the focus:
// this ImGui would look for the modal to put the window behind and, in the
// modal's first frame, find none and stop. Docked windows go behind all the
// floating ones anyway, and the modal keeps the focus.
ImGuiWindowFlags AppearingUnderModalFlags()
{
    ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
    ImGuiWindow* current = GImGui->CurrentWindow;
    // Windows begun inside the modal, directly or nested, may still take the focus.
    if (modal == nullptr || (current != nullptr && (current == modal || ImGui::IsWindowWithinBeginStackOf(current, modal)))) {
        return ImGuiWindowFlags_None;
    }
    return ImGuiWindowFlags_NoFocusOnAppearing;
}

// Looks up the root window, so a child window answers for the docked window that contains it.
DockWindowState* StateOf(const ImGuiWindow* window)
{
    DockContext* dock = DockContext::Current();
    return dock == nullptr || window == nullptr ? nullptr : dock->FindWindow(window->RootWindow->ID);
}

} // namespace

void CreateContext()
{
    DockContext::Create();
}

ImGuiID DockSpace(ImGuiID id, const ImVec2& size, DockNodeFlags flags)
{
    DockContext* dock = DockContext::Current();
    ImGuiWindow* host = ImGui::GetCurrentWindow();
    if (dock == nullptr || id == 0 || host == nullptr) {
        return id;
    }
    DockNode* root = dock->FindNode(id);
    if (root == nullptr) {
        root = dock->AddNode(id, DockNodeFlags_DockSpace | flags);
    } else if (!root->IsRootNode()) {
        // A node inside another tree is laid out from its own root, so it cannot act as a dock
        // space here.
        return id;
    }
    // Flags apply in full when the node is created; for an existing root only the pass-through
    // choice is added.
    root->LocalFlags |= DockNodeFlags_DockSpace | (flags & DockNodeFlags_PassthruCentralNode);

    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    // A positive size is used as given, while zero or less is added to the room left, with a floor
    // of 4. With 800 available, 0 gives 800 and -200 gives 600.
    const ImVec2 extent(size.x > 0.0f ? size.x : ImMax(avail.x + size.x, 4.0f), size.y > 0.0f ? size.y : ImMax(avail.y + size.y, 4.0f));
    ImGui::ItemSize(extent);
    const int frame = ImGui::GetFrameCount();
    ImGuiContext& g = *GImGui;

    // Pruning precedes the layout, so the rectangles follow from the windows that remain.
    dock->PruneInactiveWindows(root, frame);
    Relayout(*dock, root, pos, extent, frame);

    // A window let go over a drop zone docks there.
    if (dock->DragWindowId != 0 && DraggedDockableWindow(*dock) == nullptr) {
        // The id was noted in an earlier pass and that window is no longer being moved, so the
        // drag is over. A mouse release this frame makes it a drop; otherwise the drag is just
        // forgotten.
        if (g.IO.MouseReleased[0]) {
            DockNode* leaf = nullptr;
            const DockDropTarget::Target target = DockDropTarget::Find(root, g.IO.MousePos, &leaf);
            if (target.Valid()) {
                DockDropTarget::Apply(*dock, target, dock->DragWindowId);
                Relayout(*dock, root, pos, extent, frame);
            }
        }
        dock->DragWindowId = 0;
    }

    DockSplitter::Update(*dock, root, host);
    if (!g.IO.MouseDown[0]) {
        dock->HeldTabId = 0;
    }

    std::vector<DockNode*> leaves;
    CollectLeaves(root, leaves);
    // The pulled-out tab is handled after the loop, because undocking can change the tree while
    // the leaf pointers are still in use. If several leaves report one, the last wins.
    ImGuiID draggedOut = 0;
    for (DockNode* leaf : leaves) {
        // Hidden leaves are settled too, before the visibility test skips their drawing.
        DockTabStrip::Settle(*dock, leaf);
        if (!leaf->IsVisible) {
            continue;
        }
        if (leaf->Windows.empty()) {
            DrawEmptyLeaf(leaf, host);
        } else if (leaf->HasVisibleTabBar()) {
            const ImGuiID out = DockTabStrip::Update(*dock, leaf, host);
            draggedOut = out != 0 ? out : draggedOut;
        }
    }
    if (draggedOut != 0) {
        FloatDraggedTab(*dock, draggedOut);
        // Undocking may have taken the root away, so it is laid out again only if the id still
        // leads to the same node.
        if (dock->FindNode(id) == root) {
            Relayout(*dock, root, pos, extent, frame);
        }
    }

    // This comes after the tab handling, so a tab that has just come loose can show its drop zones
    // in the same frame. The id noted here is what a later call uses to recognise the drop.
    if (ImGuiWindow* dragged = DraggedDockableWindow(*dock)) {
        dock->DragWindowId = dragged->ID;
        DockNode* leaf = nullptr;
        const DockDropTarget::Target target = DockDropTarget::Find(root, g.IO.MousePos, &leaf);
        if (leaf != nullptr) {
            DockDropTarget::Draw(leaf, target, ImGui::GetForegroundDrawList());
        }
    }

    KeepDockedWindowsBehind(root, host);
    return id;
}

void SetNextWindowDockID(ImGuiID id, ImGuiCond cond)
{
    if (DockContext* dock = DockContext::Current()) {
        dock->Next.Set = true;
        dock->Next.NodeId = id;
        dock->Next.Cond = cond;
    }
}

bool Begin(const char* name, bool* open, ImGuiWindowFlags flags)
{
    // The docking flag is not one of ImGui's own, so it is removed before the flags are passed on.
    const ImGuiWindowFlags imguiFlags = (flags & ~WindowFlags_NoDocking) | AppearingUnderModalFlags();
    DockContext* dock = DockContext::Current();
    if (dock == nullptr || name == nullptr) {
        return ImGui::Begin(name, open, imguiFlags);
    }
    // ImGui derives a window's ID from its name in the same way, so this id finds both the dock
    // state and the ImGui window.
    const ImGuiID id = ImHashStr(name);
    DockWindowState& state = dock->GetOrAddWindow(id, name);
    const DockContext::NextDock next = dock->Next;
    // The request is used up here even if the window refuses docking or the condition fails, so it
    // cannot leak to the next window.
    dock->Next = DockContext::NextDock();
    ImGuiWindow* existing = ImGui::FindWindowByID(id);
    const int frame = ImGui::GetFrameCount();
    // This has to be read before LastBeginFrame is overwritten below; a negative value means the
    // window has not been begun.
    const bool firstBegin = state.LastBeginFrame < 0;

    state.NoDocking = (flags & WindowFlags_NoDocking) != 0;
    if (state.NoDocking) {
        if (state.DockId != 0) {
            dock->UndockWindow(id, true);
        }
    } else if (next.Set && ShouldApply(next.Cond, state, existing, firstBegin)) {
        // An id without a node, such as 0, undocks the window instead.
        if (DockNode* target = dock->FindNode(next.NodeId)) {
            dock->DockWindow(id, target);
        } else if (state.DockId != 0) {
            dock->UndockWindow(id, true);
        }
    }
    state.LastBeginFrame = frame;

    // Looked up after the requests above, so a window docked or floated by this call is already
    // treated that way.
    DockNode* node = dock->FindNode(state.DockId);
    if (node == nullptr) {
        // Lifts the hiding left from its time behind another tab, so the window shows at once when
        // it floats.
        if (existing != nullptr && state.HiddenByDock) {
            existing->HiddenFramesCanSkipItems = 0;
        }
        state.HiddenByDock = false;
        return ImGui::Begin(name, open, imguiFlags);
    }

    // Taken before BindWindow, which works on the same node. The node also has to carry this
    // frame's stamp, so a window whose dock space was not drawn stays hidden.
    const bool wasVisible = node->IsVisible && node->LastFrameActive == frame;
    dock->BindWindow(state, id, node);
    const DockTabBar& bar = *node->TabBar;
    // Until the tab bar has a selection of its own, the node's remembered one decides.
    const ImGuiID selected = bar.SelectedTabId != 0 ? bar.SelectedTabId : node->SelectedTabId;
    // A window that joins a node hidden at this frame's layout shows from the next.
    const bool shown = wasVisible && selected == id && bar.FindTabIndex(id) >= 0;
    const ImRect rect = node->GetContentRect(ImGui::GetFrameHeight());
    // Position and size are forced each frame, so the window follows the splitters and the host;
    // the floor of 1 keeps the size positive in a collapsed node.
    ImGui::SetNextWindowPos(rect.Min, ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(ImMax(rect.GetWidth(), 1.0f), ImMax(rect.GetHeight(), 1.0f)), ImGuiCond_Always);
    if (existing != nullptr && shown) {
        existing->HiddenFramesCanSkipItems = 0;
    }
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    // A small node keeps its window inside it rather than at ImGui's least window size.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1.0f, 1.0f));
    bool result = ImGui::Begin(name, open, imguiFlags | kDockedWindowFlags);
    // Popped right after Begin, so the square corners and tiny minimum size do not reach the
    // window's contents or its children.
    ImGui::PopStyleVar(2);
    if (!shown) {
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        // ImGui::Begin has already run, so the window stays in use and End still pairs with it;
        // hiding it and skipping its items keeps its contents from being drawn.
        window->Hidden = true;
        window->SkipItems = true;
        // Child windows hide with it.
        window->HiddenFramesCanSkipItems = 1;
        result = false;
    }
    // Remembered so that a later Begin or undock knows the hiding came from here and may lift it.
    state.HiddenByDock = !shown;
    return result;
}

// As with ImGui, this must follow each Begin, even one that returned false.
void End()
{
    ImGui::End();
}

bool IsWindowDocked(const ImGuiWindow* window)
{
    const DockWindowState* state = StateOf(window);
    if (state == nullptr) {
        return false;
    }
    const DockNode* node = DockContext::Current()->FindNode(state->DockId);
    // A recorded node id is not enough: the node must exist and its tab bar must hold the window.
    // GetWindowDockID returns the recorded id without these checks.
    return node != nullptr && node->TabBar != nullptr && node->TabBar->FindTabIndex(window->RootWindow->ID) >= 0;
}

ImGuiID GetWindowDockID(const ImGuiWindow* window)
{
    const DockWindowState* state = StateOf(window);
    return state == nullptr ? 0 : state->DockId;
}

DockNode* GetWindowDockNode(const ImGuiWindow* window)
{
    DockContext* dock = DockContext::Current();
    return dock == nullptr ? nullptr : dock->FindNode(GetWindowDockID(window));
}

bool IsWindowDocked()
{
    return IsWindowDocked(ImGui::GetCurrentWindowRead());
}

ImGuiID GetWindowDockID()
{
    return GetWindowDockID(ImGui::GetCurrentWindowRead());
}

ImGuiID GetWindowDockIDByID(ImGuiID windowId)
{
    DockContext* dock = DockContext::Current();
    return dock == nullptr ? 0 : dock->GetWindowDockId(windowId);
}

void SelectWindowTab(ImGuiID windowId)
{
    DockContext* dock = DockContext::Current();
    DockNode* node = dock == nullptr ? nullptr : dock->FindNode(dock->GetWindowDockId(windowId));
    if (node == nullptr || node->TabBar == nullptr) {
        return;
    }
    // The tab bar takes the request and the node keeps the same choice, which Begin falls back on
    // while the bar has no selection.
    node->TabBar->NextSelectedTabId = windowId;
    node->SelectedTabId = windowId;
}

int GetWindowDockOrder(ImGuiID windowId)
{
    DockContext* dock = DockContext::Current();
    const DockWindowState* state = dock == nullptr ? nullptr : dock->FindWindow(windowId);
    return state == nullptr ? -1 : state->DockOrder;
}

void SetWindowDockOrder(ImGuiID windowId, int order)
{
    DockContext* dock = DockContext::Current();
    if (DockWindowState* state = dock == nullptr ? nullptr : dock->FindWindow(windowId)) {
        // Any negative order is stored as -1, the value for no order, and the settings are marked
        // for saving.
        state->DockOrder = order < 0 ? -1 : order;
        ImGui::MarkIniSettingsDirty();
    }
}

bool GetWindowTabRect(ImGuiID windowId, ImRect* rect)
{
    DockContext* dock = DockContext::Current();
    const DockNode* node = dock == nullptr ? nullptr : dock->FindNode(dock->GetWindowDockId(windowId));
    if (node == nullptr || !node->HasVisibleTabBar() || !node->IsVisible) {
        return false;
    }
    const int index = node->TabBar->FindTabIndex(windowId);
    if (index < 0) {
        return false;
    }
    const DockTab& tab = node->TabBar->Tabs[size_t(index)];
    // Tab offsets count from the node's left edge: a node at x = 100 with a tab at offset 30 and
    // width 80 gives 130 to 210. The height is cut to the node's when that is less than a frame.
    rect->Min = ImVec2(node->Pos.x + tab.Offset, node->Pos.y);
    rect->Max = ImVec2(node->Pos.x + tab.Offset + tab.Width, node->Pos.y + ImMin(ImGui::GetFrameHeight(), node->Size.y));
    return true;
}

void DockContextProcessUndockWindow(ImGuiWindow* window, bool clearPersistentDockingRef)
{
    DockContext* dock = DockContext::Current();
    if (dock == nullptr || window == nullptr) {
        return;
    }
    dock->UndockWindow(window->RootWindow->ID, clearPersistentDockingRef);
    // Without this, a window undocked from behind another tab would stay hidden for a frame.
    if (DockWindowState* state = dock->FindWindow(window->RootWindow->ID)) {
        if (state->HiddenByDock) {
            window->HiddenFramesCanSkipItems = 0;
            state->HiddenByDock = false;
        }
    }
}

DockNode* DockBuilderGetNode(ImGuiID nodeId)
{
    DockContext* dock = DockContext::Current();
    return dock == nullptr ? nullptr : dock->FindNode(nodeId);
}

DockNode* DockBuilderGetCentralNode(ImGuiID nodeId)
{
    DockNode* node = DockBuilderGetNode(nodeId);
    // The search starts from the root, so any node of a tree leads to the same central node.
    return node == nullptr ? nullptr : node->GetRootNode()->FindCentralNode();
}

void DockBuilderRemoveNode(ImGuiID nodeId)
{
    if (DockContext* dock = DockContext::Current()) {
        dock->RemoveNode(nodeId);
    }
}

ImGuiID DockBuilderAddNode(ImGuiID nodeId, DockNodeFlags flags)
{
    DockContext* dock = DockContext::Current();
    // The id is read from the node returned, since an id of 0 asks for a new one.
    return dock == nullptr ? 0 : dock->AddNode(nodeId, flags)->ID;
}

void DockBuilderSetNodeSize(ImGuiID nodeId, ImVec2 size)
{
    if (DockNode* node = DockBuilderGetNode(nodeId)) {
        // Lays out the subtree at the new size, leaving its position as it was.
        DockContext::Current()->LayoutNode(node, node->Pos, size);
    }
}

ImGuiID DockBuilderSplitNode(ImGuiID nodeId, ImGuiDir dir, float ratio, ImGuiID* outIdAtDir, ImGuiID* outIdAtOppositeDir)
{
    DockContext* dock = DockContext::Current();
    DockNode* atDir = nullptr;
    DockNode* opposite = nullptr;
    if (dock != nullptr) {
        // Both results start as null, so a split that yields no nodes comes out as id 0 in the
        // return value and in the outputs.
        dock->SplitNode(dock->FindNode(nodeId), dir, ratio, &atDir, &opposite);
    }
    const ImGuiID atDirId = atDir != nullptr ? atDir->ID : 0;
    if (outIdAtDir != nullptr) {
        *outIdAtDir = atDirId;
    }
    if (outIdAtOppositeDir != nullptr) {
        *outIdAtOppositeDir = opposite != nullptr ? opposite->ID : 0;
    }
    return atDirId;
}

void DockBuilderDockWindow(const char* windowName, ImGuiID nodeId)
{
    DockContext* dock = DockContext::Current();
    if (dock == nullptr || windowName == nullptr) {
        return;
    }
    const ImGuiID windowId = ImHashStr(windowName);
    // As with a window the settings place, a first-use request no longer moves it.
    dock->GetOrAddWindow(windowId, windowName).HasDockSettings = true;
    if (DockNode* node = dock->FindNode(nodeId)) {
        dock->DockWindow(windowId, node);
    } else {
        // A node id that leads nowhere floats the window rather than leaving it where it was.
        dock->UndockWindow(windowId, true);
    }
}

void DockBuilderFinish(ImGuiID nodeId)
{
    if (DockNode* node = DockBuilderGetNode(nodeId)) {
        DockNode* root = node->GetRootNode();
        // Lays out the whole tree from the root's own rectangle, whichever node was passed, then
        // marks the result for saving.
        DockContext::Current()->LayoutNode(root, root->Pos, root->Size);
        ImGui::MarkIniSettingsDirty();
    }
}

} // namespace KS::Dock
