#pragma once

#include <imgui.h>
#include <imgui_internal.h>

namespace KS::Dock {

class DockContext;
struct DockNode;

// The draggable separators between the two halves of each shown split node.
class DockSplitter {
public:
    // Extra pixels on each side of a separator that still grab it.
    static constexpr float kGrabExtent = 4.0f;

    // Draws and drags every separator below `node`, in the host window.
    static void Update(DockContext& dock, DockNode* node, ImGuiWindow* host);
    // The separator's rectangle of a split node with both halves shown.
    static ImRect GetRect(const DockNode* node);

private:
    static void UpdateOne(DockContext& dock, DockNode* node, ImGuiWindow* host);
};

} // namespace KS::Dock
