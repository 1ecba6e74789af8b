/*
 * Keeps the dock trees and the window records of one ImGui context and does every change to their
 * shape: adding, splitting, folding, docking and undocking. The id map owns the nodes, parent and
 * child links are raw pointers into it, and windows name their node by id, so a record can outlast
 * its tab. Removing or folding a node frees it and may free its sibling, so node pointers held
 * across such a call must be looked up again. For a layout, prune first, then update visibility,
 * then place the nodes, as each step reads what the one before it left.
 */
#include "shell/DockContext.h"

#include <algorithm>

#include "shell/DockSettings.h"
#include "ui/StyleExtras.h"

namespace KS::Dock {

namespace {

// The hook holds the owning pointer that Create handed over. Handler entries with the same pointer
// are cleared before the delete, so Current() then gives null and not a freed object.
void DestroyOnShutdown(ImGuiContext* context, ImGuiContextHook* hook)
{
    // ImGui has saved its settings by now; nothing reads the handler after this.
    for (ImGuiSettingsHandler& handler : context->SettingsHandlers) {
        if (handler.UserData == hook->UserData) {
            handler.UserData = nullptr;
        }
    }
    delete static_cast<DockContext*>(hook->UserData);
    hook->UserData = nullptr;
}

} // namespace

// There is no global instance: the pointer is found through the settings handler whose type hash
// matches, so switching the ImGui context switches the dock context too.
DockContext* DockContext::Current()
{
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (context == nullptr) {
        return nullptr;
    }
    static const ImGuiID kHash = ImHashStr(kSettingsName);
    for (const ImGuiSettingsHandler& handler : context->SettingsHandlers) {
        if (handler.TypeHash == kHash) {
            return static_cast<DockContext*>(handler.UserData);
        }
    }
    return nullptr;
}

// A second call does nothing, because Current() already finds the first instance. It has to run
// before ImGui loads its settings, since entries with no registered handler are skipped.
void DockContext::Create()
{
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (context == nullptr || Current() != nullptr) {
        return;
    }
    DockContext* dock = new DockContext();
    DockSettings::Register(*context, dock);
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = DestroyOnShutdown;
    hook.UserData = dock;
    // ImGui stores a copy of the hook, so the local may go out of scope.
    ImGui::AddContextHook(context, &hook);
}

DockNode* DockContext::FindNode(ImGuiID id) const
{
    if (id == 0) {
        return nullptr;
    }
    auto found = mNodes.find(id);
    return found == mNodes.end() ? nullptr : found->second.get();
}

// The pointer stays good while other windows are added, as an unordered_map does not move its
// elements.
DockWindowState* DockContext::FindWindow(ImGuiID windowId)
{
    auto found = mWindows.find(windowId);
    return found == mWindows.end() ? nullptr : &found->second;
}

ImGuiID DockContext::GetWindowDockId(ImGuiID windowId) const
{
    auto found = mWindows.find(windowId);
    return found == mWindows.end() ? 0 : found->second.DockId;
}

// The title is filled in only while it is empty, so a record made with a null title gets its name
// from a later call, and a known name is not replaced.
DockWindowState& DockContext::GetOrAddWindow(ImGuiID windowId, const char* title)
{
    DockWindowState& state = mWindows[windowId];
    if (state.Title.empty() && title != nullptr) {
        state.Title = title;
    }
    return state;
}

ImGuiID DockContext::GenerateNodeId()
{
    // Hashing a counter spreads the ids like ImGui's own; a collision with a
    // node or a window id is skipped.
    for (;;) {
        const ImGuiID seed = mNextNodeSeed++;
        const ImGuiID id = ImHashData(&seed, sizeof(seed), 0x4B53444BU);
        // Zero is refused because it stands for "no node". The seed has already moved on, so the
        // next round tries a different hash.
        if (id != 0 && mNodes.count(id) == 0 && mWindows.count(id) == 0) {
            return id;
        }
    }
}

// The new node is a leaf with no parent, hence a root until the caller links it. Reusing an id
// removes the old node with its subtree, floats its windows and folds its parent if it had one.
DockNode* DockContext::AddNode(ImGuiID id, DockNodeFlags flags)
{
    if (id == 0) {
        id = GenerateNodeId();
    } else if (FindNode(id) != nullptr) {
        RemoveNode(id);
    }
    auto node = std::make_unique<DockNode>();
    node->ID = id;
    node->LocalFlags = flags & DockNodeFlags_SavedMask_;
    if (node->IsDockSpace()) {
        // A fresh dock space is all central room.
        node->LocalFlags |= DockNodeFlags_CentralNode;
    }
    node->TabBar = std::make_unique<DockTabBar>();
    // Taken before the move, which leaves the unique_ptr null.
    DockNode* raw = node.get();
    mNodes[id] = std::move(node);
    ImGui::MarkIniSettingsDirty();
    return raw;
}

// Frees the children before the node and floats each window record that names one of them. The
// parent's child links are not touched; the caller has to clear them.
void DockContext::DeleteSubtree(DockNode* node)
{
    for (DockNode* child : node->ChildNodes) {
        if (child != nullptr) {
            DeleteSubtree(child);
        }
    }
    for (auto& [windowId, state] : mWindows) {
        if (state.DockId == node->ID) {
            state.DockId = 0;
            state.DockOrder = -1;
        }
    }
    // Copied because erase takes its key by reference and destroys the node that holds this one.
    const ImGuiID id = node->ID;
    mNodes.erase(id);
}

// For a split P with halves A and B, removing A turns P into what B was: P keeps its own id, takes
// B's windows or children, and both A and B are freed.
void DockContext::RemoveNode(ImGuiID id)
{
    DockNode* node = FindNode(id);
    if (node == nullptr) {
        return;
    }
    DockNode* parent = node->ParentNode;
    // Both relatives are read now, since the node is gone after DeleteSubtree.
    DockNode* sibling = parent == nullptr ? nullptr : parent->ChildNodes[parent->ChildNodes[0] == node ? 1 : 0];
    DeleteSubtree(node);
    if (parent != nullptr) {
        // The parent keeps the other half of its room.
        parent->ChildNodes[0] = parent->ChildNodes[1] = nullptr;
        MoveLeafContents(sibling, parent);
        // A plain erase is enough: the sibling's children and window records already point at the
        // parent.
        mNodes.erase(sibling->ID);
    }
    ImGui::MarkIniSettingsDirty();
}

void DockContext::RemoveAllNodes()
{
    // RootNodes returns a separate list, so erasing from the map does not disturb the loop.
    for (DockNode* root : RootNodes()) {
        RemoveNode(root->ID);
    }
}

std::vector<DockNode*> DockContext::RootNodes() const
{
    std::vector<DockNode*> roots;
    for (const auto& [id, node] : mNodes) {
        if (node->IsRootNode()) {
            roots.push_back(node.get());
        }
    }
    // The map's order is no order: settings and tests want the same one every run.
    std::sort(roots.begin(), roots.end(), [](const DockNode* a, const DockNode* b) { return a->ID < b->ID; });
    return roots;
}

// Closed windows are moved too, and DockOrder stays, so tabs keep their places under the new id.
void DockContext::RetargetWindows(ImGuiID from, ImGuiID to)
{
    for (auto& [windowId, state] : mWindows) {
        if (state.DockId == from) {
            state.DockId = to;
        }
    }
}

// `to` takes over what `from` holds (split children or windows) and its
// central and tab-bar roles; `from` is left an empty husk for the caller to drop.
void DockContext::MoveLeafContents(DockNode* from, DockNode* to)
{
    // Only these two roles travel with the contents. The dock-space and passthru flags stay where
    // they are, so a dock space that is split is still one.
    const DockNodeFlags kMoved = DockNodeFlags_CentralNode | DockNodeFlags_HiddenTabBar;
    to->LocalFlags = (to->LocalFlags & ~kMoved) | (from->LocalFlags & kMoved);
    from->LocalFlags &= ~kMoved;
    to->SplitAxis = from->SplitAxis;
    to->SplitRatio = from->SplitRatio;
    for (int side = 0; side < 2; ++side) {
        to->ChildNodes[side] = from->ChildNodes[side];
        if (to->ChildNodes[side] != nullptr) {
            to->ChildNodes[side]->ParentNode = to;
        }
        from->ChildNodes[side] = nullptr;
    }
    to->Windows = std::move(from->Windows);
    from->Windows.clear();
    to->TabBar = std::move(from->TabBar);
    to->SelectedTabId = from->SelectedTabId;
    from->SelectedTabId = 0;
    // A split node has no tab bar to hand over, but BindWindow uses a leaf's tab bar without a
    // check, so each leaf must have one.
    if (to->IsLeafNode() && to->TabBar == nullptr) {
        to->TabBar = std::make_unique<DockTabBar>();
    }
    RetargetWindows(from->ID, to->ID);
}

// The node keeps its id and place in the tree but stops being a leaf: its windows now name the
// opposite half. When the split is refused both outputs are null.
bool DockContext::SplitNode(DockNode* node, ImGuiDir dir, float ratio, DockNode** outAtDir, DockNode** outOpposite)
{
    *outAtDir = *outOpposite = nullptr;
    if (node == nullptr || node->IsSplitNode() || dir < ImGuiDir_Left || dir > ImGuiDir_Down) {
        return false;
    }
    // Written as a negated range test so that NaN also ends up as 0.5.
    if (!(ratio > 0.0f && ratio < 1.0f)) {
        ratio = 0.5f;
    }
    DockNode* atDir = AddNode(0, DockNodeFlags_None);
    DockNode* opposite = AddNode(0, DockNodeFlags_None);
    // The half that stays takes the leaf's windows and roles; the leaf becomes their parent.
    MoveLeafContents(node, opposite);
    const bool first = dir == ImGuiDir_Left || dir == ImGuiDir_Up;
    node->SplitAxis = (dir == ImGuiDir_Left || dir == ImGuiDir_Right) ? ImGuiAxis_X : ImGuiAxis_Y;
    // The ratio is asked for on the side of dir but stored for the first child: a split to the
    // right with 0.25 puts the new half second and stores 0.75.
    node->SplitRatio = first ? ratio : 1.0f - ratio;
    node->ChildNodes[0] = first ? atDir : opposite;
    node->ChildNodes[1] = first ? opposite : atDir;
    for (DockNode* child : node->ChildNodes) {
        child->ParentNode = node;
        child->LastFrameActive = node->LastFrameActive;
    }
    // Gives the halves their rectangles at once, from the position and size the leaf had.
    LayoutSplit(node);
    *outAtDir = atDir;
    *outOpposite = opposite;
    ImGui::MarkIniSettingsDirty();
    return true;
}

DockNode* DockContext::ResolveLeaf(DockNode* node)
{
    if (node == nullptr || node->IsLeafNode()) {
        return node;
    }
    // SplitNode and the settings loader take the central flag off a node they split, so the node
    // found here is a leaf.
    if (DockNode* central = node->FindCentralNode()) {
        return central;
    }
    return ResolveLeaf(node->ChildNodes[0]);
}

bool DockContext::IsReferenced(ImGuiID nodeId) const
{
    for (const auto& [windowId, state] : mWindows) {
        if (state.DockId == nodeId) {
            return true;
        }
    }
    return false;
}

// Does not set DockId, which is the caller's part. The node must be a leaf, as its tab bar is used
// directly.
bool DockContext::BindWindow(DockWindowState& state, ImGuiID windowId, DockNode* node)
{
    if (std::find(node->Windows.begin(), node->Windows.end(), windowId) != node->Windows.end()) {
        return false;
    }
    node->Windows.push_back(windowId);
    // Appended; the next layout sorts it in by its dock order.
    node->TabBar->InsertTab(int(node->TabBar->Tabs.size()), windowId, DockTabFlags_Unsorted);
    // A remembered selection is kept even while its window is away, so a joining window is
    // selected only where none was.
    if (node->SelectedTabId == 0) {
        node->SelectedTabId = windowId;
    }
    // The stamp keeps PruneInactiveWindows from taking the tab out before the window's next Begin.
    state.BoundFrame = ImGui::GetFrameCount();
    return true;
}

// SelectedTabId is left alone so that the window is selected again when it returns; a pending
// request to select it is dropped.
void DockContext::UnbindWindow(ImGuiID windowId, DockNode* node)
{
    auto found = std::find(node->Windows.begin(), node->Windows.end(), windowId);
    if (found == node->Windows.end()) {
        return;
    }
    node->Windows.erase(found);
    if (node->TabBar != nullptr) {
        node->TabBar->RemoveTab(windowId);
        if (node->TabBar->NextSelectedTabId == windowId) {
            node->TabBar->NextSelectedTabId = 0;
        }
    }
}

// The window may end up in another node than the one passed. Docking the only window of leaf A
// into its sibling B folds A, which moves B's contents into their parent and frees B; DockId then
// names the parent. Callers should look the node up again through GetWindowDockId.
void DockContext::DockWindow(ImGuiID windowId, DockNode* node)
{
    node = ResolveLeaf(node);
    DockWindowState* state = FindWindow(windowId);
    if (node == nullptr || state == nullptr || state->NoDocking) {
        return;
    }
    DockNode* previous = FindNode(state->DockId);
    if (previous == node) {
        // Already at home: this only restores a tab that was pruned, so nothing folds.
        BindWindow(*state, windowId, node);
        return;
    }
    if (previous != nullptr) {
        UnbindWindow(windowId, previous);
    }
    // Set before the fold, which relies on it twice: IsReferenced must no longer find the old
    // node, and RetargetWindows must find this window if the target is merged away.
    state->DockId = node->ID;
    BindWindow(*state, windowId, node);
    // Only now may the node left behind fold: folding can free the target, its sibling.
    TryFoldNode(previous);
    ImGui::MarkIniSettingsDirty();
}

void DockContext::UndockWindow(ImGuiID windowId, bool clearPersistentRef)
{
    DockWindowState* state = FindWindow(windowId);
    if (state == nullptr) {
        return;
    }
    DockNode* node = FindNode(state->DockId);
    // Cleared before TryFoldNode, since a record still naming the node keeps it from folding.
    // Without the flag the node therefore stays and waits for the window.
    if (clearPersistentRef) {
        state->DockId = 0;
        state->DockOrder = -1;
    }
    if (node != nullptr) {
        UnbindWindow(windowId, node);
        TryFoldNode(node);
    }
    ImGui::MarkIniSettingsDirty();
}

void DockContext::TryFoldNode(DockNode* node)
{
    // A closed window still belongs in its node: the node only hides until it returns.
    if (node == nullptr || !node->IsLeafNode() || node->IsRootNode() || node->IsCentralNode() ||
        !node->Windows.empty() || IsReferenced(node->ID)) {
        return;
    }
    RemoveNode(node->ID);
}

// Only tabs are taken out. DockId stays, so nothing folds and a window begun again can go back to
// its node.
void DockContext::PruneInactiveWindows(DockNode* node, int frame)
{
    if (node->IsSplitNode()) {
        PruneInactiveWindows(node->ChildNodes[0], frame);
        PruneInactiveWindows(node->ChildNodes[1], frame);
        return;
    }
    // Runs backwards because UnbindWindow erases from this list. In frame 10 a window last begun
    // or bound in frame 9 stays, and one whose latest is 8 goes.
    for (size_t index = node->Windows.size(); index-- > 0;) {
        const ImGuiID windowId = node->Windows[index];
        DockWindowState* state = FindWindow(windowId);
        // Kept while it was begun or docked last frame or this one.
        if (state == nullptr || (state->LastBeginFrame < frame - 1 && state->BoundFrame < frame - 1)) {
            UnbindWindow(windowId, node);
        }
    }
}

// Children are settled first, as a split's answer comes from theirs. A root shows even when empty.
void DockContext::UpdateVisibility(DockNode* node)
{
    if (node->IsSplitNode()) {
        UpdateVisibility(node->ChildNodes[0]);
        UpdateVisibility(node->ChildNodes[1]);
        node->IsVisible = node->ChildNodes[0]->IsVisible || node->ChildNodes[1]->IsVisible || node->IsRootNode();
    } else {
        node->IsVisible = !node->Windows.empty() || node->IsCentralNode() || node->IsRootNode();
    }
}

// Calls LayoutSplit, which calls back here for each half, until the leaves are reached.
void DockContext::LayoutNode(DockNode* node, ImVec2 pos, ImVec2 size)
{
    node->Pos = pos;
    node->Size = ImVec2(ImMax(size.x, 0.0f), ImMax(size.y, 0.0f));
    if (node->IsSplitNode()) {
        LayoutSplit(node);
    }
}

// Reads the node's own position and size, so these must be set before it is called.
void DockContext::LayoutSplit(DockNode* node)
{
    DockNode* first = node->ChildNodes[0];
    DockNode* second = node->ChildNodes[1];
    // A hidden half gives its room to the other; with both hidden each keeps its share.
    if (first->IsVisible != second->IsVisible) {
        DockNode* shown = first->IsVisible ? first : second;
        DockNode* hidden = first->IsVisible ? second : first;
        LayoutNode(shown, node->Pos, node->Size);
        // The zero size replaces the old rectangle, which would otherwise still cover the shown
        // half.
        LayoutNode(hidden, node->Pos, ImVec2(0, 0));
        return;
    }
    const int axis = node->SplitAxis == ImGuiAxis_Y ? 1 : 0;
    const float separator = StyleExtras::GetDockingSeparatorSize();
    // With a width of 404, a separator of 4 and a ratio of 0.25 the room is 400: the first half
    // gets 100, the second 300 and starts at 104.
    const float room = ImMax(0.0f, (axis == 0 ? node->Size.x : node->Size.y) - separator);
    // Rounded to a whole pixel; the second half takes the remainder, so no pixel is lost. A room
    // of 101 at 0.5 gives 51 and 50.
    const float firstSize = ImFloor(room * node->SplitRatio + 0.5f);
    ImVec2 firstExtent = node->Size;
    ImVec2 secondExtent = node->Size;
    ImVec2 secondPos = node->Pos;
    if (axis == 0) {
        firstExtent.x = firstSize;
        secondExtent.x = room - firstSize;
        secondPos.x += firstSize + separator;
    } else {
        firstExtent.y = firstSize;
        secondExtent.y = room - firstSize;
        secondPos.y += firstSize + separator;
    }
    LayoutNode(first, node->Pos, firstExtent);
    LayoutNode(second, secondPos, secondExtent);
}

} // namespace KS::Dock
