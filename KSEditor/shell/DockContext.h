#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/DockNode.h"
#include "shell/DockSettings.h"

namespace KS::Dock {

// What the dock layer knows of one window, kept by window id (the hash of
// its title) whether the ImGui window exists yet or not.
struct DockWindowState {
    std::string Title;
    ImGuiID DockId = 0;      // node the window belongs in; 0 floating
    int DockOrder = -1;      // tab position it was last given; -1 none
    int LastBeginFrame = -1;
    int BoundFrame = -1;     // frame it last joined its node's tab bar
    bool HasDockSettings = false;  // placed by the settings file or the builder: not a first use
    bool NoDocking = false;
    bool HiddenByDock = false;  // its ImGui window was hidden as an unselected tab
};

// The dock trees and window states of one ImGui context. Reached through
// the context's settings handler, so it lives and dies with the context.
class DockContext {
public:
    static constexpr const char* kSettingsName = "Docking";

    // The current ImGui context's; null before CreateContext.
    static DockContext* Current();
    // Registers the settings handler and the shutdown hook in the current ImGui context.
    static void Create();

    DockNode* FindNode(ImGuiID id) const;
    DockWindowState* FindWindow(ImGuiID windowId);
    // 0 for a window not known or floating.
    ImGuiID GetWindowDockId(ImGuiID windowId) const;
    DockWindowState& GetOrAddWindow(ImGuiID windowId, const char* title);
    const std::unordered_map<ImGuiID, DockWindowState>& Windows() const { return mWindows; }

    // Replaces a node of that id; id 0 picks a fresh one.
    DockNode* AddNode(ImGuiID id, DockNodeFlags flags);
    // The node and its subtree; windows in them float, forgetting the nodes.
    void RemoveNode(ImGuiID id);
    void RemoveAllNodes();
    // Both children, or null when the node is missing or already split.
    bool SplitNode(DockNode* node, ImGuiDir dir, float ratio, DockNode** outAtDir, DockNode** outOpposite);
    // A split node's central leaf, or else its first leaf.
    static DockNode* ResolveLeaf(DockNode* node);

    // Moves the window into the leaf's tab bar (at its end, unsorted).
    void DockWindow(ImGuiID windowId, DockNode* node);
    void UndockWindow(ImGuiID windowId, bool clearPersistentRef);
    // Puts a window that belongs in a node into its tab bar; false when it was there already.
    bool BindWindow(DockWindowState& state, ImGuiID windowId, DockNode* node);
    // Takes the window out of its node's tab bar, keeping where it belongs.
    void UnbindWindow(ImGuiID windowId, DockNode* node);
    // Folds an emptied leaf that no window belongs in into its sibling.
    void TryFoldNode(DockNode* node);

    // Within a dock tree: takes out of the tab bars the windows not begun last frame.
    void PruneInactiveWindows(DockNode* root, int frame);
    // A leaf shows when it holds a window or is central; a split when either half shows.
    void UpdateVisibility(DockNode* root);
    // Places the node and everything below it; a hidden half gives its room to the other.
    void LayoutNode(DockNode* node, ImVec2 pos, ImVec2 size);
    void LayoutSplit(DockNode* node);

    ImGuiID GenerateNodeId();
    std::vector<DockNode*> RootNodes() const;

    // The records of a settings file being read.
    DockSettings Settings;

    // The next Begin's docking request.
    struct NextDock {
        bool Set = false;
        ImGuiID NodeId = 0;
        ImGuiCond Cond = 0;
    };
    NextDock Next;

    // Where the separator being dragged was grabbed, from its leading edge, pixels.
    float SplitterGrabOffset = 0.0f;
    // The tab pressed and not yet let go of; 0 for none.
    ImGuiID HeldTabId = 0;
    // The floating window being dragged last frame; 0 for none.
    ImGuiID DragWindowId = 0;

private:
    void DeleteSubtree(DockNode* node);
    void MoveLeafContents(DockNode* from, DockNode* to);
    void RetargetWindows(ImGuiID from, ImGuiID to);
    bool IsReferenced(ImGuiID nodeId) const;

    std::unordered_map<ImGuiID, std::unique_ptr<DockNode>> mNodes;
    std::unordered_map<ImGuiID, DockWindowState> mWindows;
    ImGuiID mNextNodeSeed = 1;
};

} // namespace KS::Dock
