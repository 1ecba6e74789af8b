#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include "shell/DockNode.h"

// The editor's docking on this ImGui, which has none of its own: dock
// spaces split into nodes, tabbed windows in the leaves, drag-and-drop
// docking and undocking, kept in the ImGui settings ("layout.ini") by window
// title. The calls carry the names the docking layouts use.
//
// A window takes part by being begun with Dock::Begin instead of
// ImGui::Begin; windows begun otherwise, or with WindowFlags_NoDocking, never dock.
namespace KS::Dock {

// Not one of this ImGui's window flags: Dock::Begin takes it off before ImGui sees it.
constexpr ImGuiWindowFlags WindowFlags_NoDocking = 1 << 21;

// Once per ImGui context, right after ImGui::CreateContext and before any
// settings are loaded. The dock state goes with the ImGui context.
void CreateContext();

// Lays out the dock space at the cursor of the current window, creating its
// root node (with `flags`) on first use; size 0 on an axis fills what is left.
// Call once per frame, before the windows docked in it are begun.
ImGuiID DockSpace(ImGuiID id, const ImVec2& size = ImVec2(0, 0), DockNodeFlags flags = DockNodeFlags_None);

// Docks the next Dock::Begin's window into the node (0 undocks), subject to
// the condition: FirstUseEver applies to a window neither seen nor in the
// settings, Once to the first Begin of this run, Always (0) every time.
void SetNextWindowDockID(ImGuiID id, ImGuiCond cond = 0);
bool Begin(const char* name, bool* open = nullptr, ImGuiWindowFlags flags = 0);
void End();

// About the current window (between Begin and End).
bool IsWindowDocked();
ImGuiID GetWindowDockID();

// About any window, by pointer or by id (ImHashStr of the title).
bool IsWindowDocked(const ImGuiWindow* window);
ImGuiID GetWindowDockID(const ImGuiWindow* window);
DockNode* GetWindowDockNode(const ImGuiWindow* window);
ImGuiID GetWindowDockIDByID(ImGuiID windowId);
// Shows the window's tab in its node from the next layout on; nothing for a window not docked.
void SelectWindowTab(ImGuiID windowId);
// Position of the window's tab among its node's, as last ordered; -1 for none.
int GetWindowDockOrder(ImGuiID windowId);
void SetWindowDockOrder(ImGuiID windowId, int order);
// The screen rectangle of the window's tab at the last layout; false when it shows none.
bool GetWindowTabRect(ImGuiID windowId, ImRect* rect);

// Undocks the window; with the persistent reference cleared it also forgets
// the node, so it will not dock there again by itself.
void DockContextProcessUndockWindow(ImGuiWindow* window, bool clearPersistentDockingRef = true);

// Building a tree by hand. Nodes are found by id; a stale id does nothing.
DockNode* DockBuilderGetNode(ImGuiID nodeId);
DockNode* DockBuilderGetCentralNode(ImGuiID nodeId);
// Removes the node and everything below it; their windows float.
void DockBuilderRemoveNode(ImGuiID nodeId);
// Replaces any node of that id with an empty leaf; id 0 makes a new id.
ImGuiID DockBuilderAddNode(ImGuiID nodeId = 0, DockNodeFlags flags = DockNodeFlags_None);
void DockBuilderSetNodeSize(ImGuiID nodeId, ImVec2 size);
// Splits a leaf in two: the new node at `dir` takes `ratio` of the room,
// the other keeps the leaf's windows (and the central role). Returns the
// node at `dir`; 0, with both outputs 0, when the node is missing or split.
ImGuiID DockBuilderSplitNode(ImGuiID nodeId, ImGuiDir dir, float ratio, ImGuiID* outIdAtDir, ImGuiID* outIdAtOppositeDir);
// Docks the window of that title, begun yet or not; into a split node's
// central node, or its first leaf when it has none.
void DockBuilderDockWindow(const char* windowName, ImGuiID nodeId);
void DockBuilderFinish(ImGuiID nodeId);

} // namespace KS::Dock
