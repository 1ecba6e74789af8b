#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <vector>

#include "shell/DockTabBar.h"

namespace KS::Dock {

using DockNodeFlags = int;
enum DockNodeFlags_ {
    DockNodeFlags_None = 0,
    // The central node draws nothing and lets the mouse through while it holds no window.
    DockNodeFlags_PassthruCentralNode = 1 << 3,
    // The root of a dock space, laid out by DockSpace each frame.
    DockNodeFlags_DockSpace = 1 << 10,
    // The node that keeps the dock space's remaining room through every split.
    DockNodeFlags_CentralNode = 1 << 11,
    // The node's selected window fills it with no tab bar above.
    DockNodeFlags_HiddenTabBar = 1 << 12,
    DockNodeFlags_SavedMask_ =
        DockNodeFlags_PassthruCentralNode | DockNodeFlags_DockSpace | DockNodeFlags_CentralNode | DockNodeFlags_HiddenTabBar,
};

// A node of a dock tree: either split in two along an axis, or a leaf whose
// tab bar holds the windows docked in it. Owned by the dock context.
struct DockNode {
    ImGuiID ID = 0;
    DockNodeFlags LocalFlags = DockNodeFlags_None;
    DockNode* ParentNode = nullptr;
    DockNode* ChildNodes[2] = {nullptr, nullptr};  // both set on a split node, both null on a leaf
    ImGuiAxis SplitAxis = ImGuiAxis_None;          // X: side by side, Y: one above the other
    float SplitRatio = 0.5f;                       // share of the first child, in (0, 1)
    ImVec2 Pos;                                    // screen pixels, at the last layout
    ImVec2 Size;
    std::vector<ImGuiID> Windows;                  // ids of the windows bound here, in the order they came
    std::unique_ptr<DockTabBar> TabBar;            // leaves only
    ImGuiID SelectedTabId = 0;                     // kept across frames, even while its window is away
    bool IsVisible = true;                         // holds a window, is central, or is a root
    int LastFrameActive = -1;                      // frame of the last layout by a dock space

    bool IsRootNode() const { return ParentNode == nullptr; }
    bool IsSplitNode() const { return ChildNodes[0] != nullptr; }
    bool IsLeafNode() const { return ChildNodes[0] == nullptr; }
    bool IsDockSpace() const { return (LocalFlags & DockNodeFlags_DockSpace) != 0; }
    bool IsCentralNode() const { return (LocalFlags & DockNodeFlags_CentralNode) != 0; }
    bool IsHiddenTabBar() const { return (LocalFlags & DockNodeFlags_HiddenTabBar) != 0; }
    DockNode* GetRootNode();
    const DockNode* GetRootNodeConst() const;
    // The central node at or below this node; null when there is none.
    DockNode* FindCentralNode();
    // Where the selected window goes: the node's rectangle below its tab bar.
    ImRect GetContentRect(float tabBarHeight) const;
    bool HasVisibleTabBar() const { return IsLeafNode() && !IsHiddenTabBar() && !Windows.empty(); }
};

} // namespace KS::Dock
