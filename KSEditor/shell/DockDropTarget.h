#pragma once

#include <imgui.h>
#include <imgui_internal.h>

namespace KS::Dock {

class DockContext;
struct DockNode;

// The five drop zones shown over the leaf under a dragged window: the
// centre docks it as a tab, the four sides split the leaf.
class DockDropTarget {
public:
    struct Target {
        DockNode* Node = nullptr;
        ImGuiDir Dir = ImGuiDir_None;  // None for the centre
        bool Valid() const { return Node != nullptr; }
    };

    // The zones of the leaf under the mouse, and which one it is on (none when between zones).
    static Target Find(DockNode* root, ImVec2 mouse, DockNode** leafUnderMouse);
    static ImRect GetZoneRect(const DockNode* node, ImGuiDir dir);
    // The part of the node the window would take.
    static ImRect GetPreviewRect(const DockNode* node, ImGuiDir dir);
    static void Draw(const DockNode* leaf, const Target& target, ImDrawList* drawList);
    // Docks the window as the target says and selects its tab.
    static void Apply(DockContext& dock, const Target& target, ImGuiID windowId);

private:
    static DockNode* FindLeaf(DockNode* node, ImVec2 mouse);
};

} // namespace KS::Dock
