/*
 * Works out where a dragged window would land, draws the choices and carries out the drop. Find
 * turns the mouse position into a leaf and a target, Draw shows both, and Apply changes the tree
 * through the DockContext. Nothing is kept between calls. A target holds a raw node pointer, so it
 * must be used before the tree changes.
 */
#include "shell/DockDropTarget.h"

#include "shell/DockContext.h"
#include "shell/DockNode.h"
#include "ui/StyleExtras.h"

namespace KS::Dock {

namespace {

constexpr ImGuiDir kZones[] = {ImGuiDir_None, ImGuiDir_Left, ImGuiDir_Right, ImGuiDir_Up, ImGuiDir_Down};
// A side drop gives the window this share of the leaf.
constexpr float kSplitRatio = 0.5f;

// Twelve percent of the leaf's shorter side, within 16 to 32 pixels: a side of 210 gives 25, one
// of 100 gives 16 and one of 1000 gives 32.
float ZoneSize(const DockNode* node)
{
    return ImClamp(ImFloor(ImMin(node->Size.x, node->Size.y) * 0.12f), 16.0f, 32.0f);
}

} // namespace

// Null over the separator too: that strip lies inside the split but in neither half.
DockNode* DockDropTarget::FindLeaf(DockNode* node, ImVec2 mouse)
{
    if (!node->IsVisible || !ImRect(node->Pos, ImVec2(node->Pos.x + node->Size.x, node->Pos.y + node->Size.y)).Contains(mouse)) {
        return nullptr;
    }
    if (node->IsLeafNode()) {
        return node;
    }
    DockNode* found = FindLeaf(node->ChildNodes[0], mouse);
    return found != nullptr ? found : FindLeaf(node->ChildNodes[1], mouse);
}

ImRect DockDropTarget::GetZoneRect(const DockNode* node, ImGuiDir dir)
{
    const float size = ZoneSize(node);
    // Zones of 20 pixels have centres 25 apart, which leaves a gap of 5 between the middle zone
    // and each side zone.
    const float step = size * 1.25f;
    ImVec2 centre(ImFloor(node->Pos.x + node->Size.x * 0.5f), ImFloor(node->Pos.y + node->Size.y * 0.5f));
    switch (dir) {
    case ImGuiDir_Left: centre.x -= step; break;
    case ImGuiDir_Right: centre.x += step; break;
    case ImGuiDir_Up: centre.y -= step; break;
    case ImGuiDir_Down: centre.y += step; break;
    default: break;
    }
    const float half = size * 0.5f;
    return ImRect(ImVec2(centre.x - half, centre.y - half), ImVec2(centre.x + half, centre.y + half));
}

// Uses the same share as the split in Apply, so that the preview and the result agree. The centre
// covers the whole node.
ImRect DockDropTarget::GetPreviewRect(const DockNode* node, ImGuiDir dir)
{
    ImRect rect(node->Pos, ImVec2(node->Pos.x + node->Size.x, node->Pos.y + node->Size.y));
    const float width = ImFloor(node->Size.x * kSplitRatio);
    const float height = ImFloor(node->Size.y * kSplitRatio);
    switch (dir) {
    case ImGuiDir_Left: rect.Max.x = rect.Min.x + width; break;
    case ImGuiDir_Right: rect.Min.x = rect.Max.x - width; break;
    case ImGuiDir_Up: rect.Max.y = rect.Min.y + height; break;
    case ImGuiDir_Down: rect.Min.y = rect.Max.y - height; break;
    default: break;
    }
    return rect;
}

// The leaf is reported even when no zone is hit, so the zones can be drawn before one is chosen.
DockDropTarget::Target DockDropTarget::Find(DockNode* root, ImVec2 mouse, DockNode** leafUnderMouse)
{
    Target target;
    DockNode* leaf = FindLeaf(root, mouse);
    *leafUnderMouse = leaf;
    if (leaf == nullptr) {
        return target;
    }
    // The zones do not overlap, so at most one matches and the loop needs no early exit.
    for (ImGuiDir dir : kZones) {
        if (GetZoneRect(leaf, dir).Contains(mouse)) {
            target.Node = leaf;
            target.Dir = dir;
        }
    }
    return target;
}

void DockDropTarget::Draw(const DockNode* leaf, const Target& target, ImDrawList* drawList)
{
    const ImU32 preview = StyleExtras::GetColorU32(StyleExtras::DockingPreview);
    // Drawn first so that the zones lie on top of it. The leaf must not be null, but the target
    // may be invalid.
    if (target.Valid()) {
        const ImRect area = GetPreviewRect(leaf, target.Dir);
        drawList->AddRectFilled(area.Min, area.Max, preview);
    }
    const ImU32 zoneFill = ImGui::GetColorU32(ImGuiCol_WindowBg);
    const ImU32 border = ImGui::GetColorU32(ImGuiCol_Border);
    for (ImGuiDir dir : kZones) {
        const ImRect zone = GetZoneRect(leaf, dir);
        const bool hovered = target.Valid() && target.Dir == dir;
        drawList->AddRectFilled(zone.Min, zone.Max, zoneFill, 2.0f);
        // The zone shows the part it stands for.
        ImRect part = zone;
        // Inset by 3 pixels on each side: a zone of 16 leaves a part of 10, and a side zone fills
        // half of it.
        part.Expand(-3.0f);
        const float halfWidth = ImFloor(part.GetWidth() * 0.5f);
        const float halfHeight = ImFloor(part.GetHeight() * 0.5f);
        if (dir == ImGuiDir_Left) part.Max.x = part.Min.x + halfWidth;
        if (dir == ImGuiDir_Right) part.Min.x = part.Max.x - halfWidth;
        if (dir == ImGuiDir_Up) part.Max.y = part.Min.y + halfHeight;
        if (dir == ImGuiDir_Down) part.Min.y = part.Max.y - halfHeight;
        drawList->AddRectFilled(part.Min, part.Max, hovered ? ImGui::GetColorU32(ImGuiCol_CheckMark) : preview);
        drawList->AddRect(zone.Min, zone.Max, border, 2.0f);
    }
}

void DockDropTarget::Apply(DockContext& dock, const Target& target, ImGuiID windowId)
{
    DockNode* node = target.Node;
    if (target.Dir != ImGuiDir_None) {
        DockNode* atDir = nullptr;
        DockNode* opposite = nullptr;
        // Fails for a missing node or one that has been split since; then the window stays where
        // it was.
        if (!dock.SplitNode(node, target.Dir, kSplitRatio, &atDir, &opposite)) {
            return;
        }
        node = atDir;
    }
    dock.DockWindow(windowId, node);
    // Looked up again because DockWindow may have folded the tree and freed the node. A window
    // that was not docked has id 0 and gives null.
    node = dock.FindNode(dock.GetWindowDockId(windowId));
    if (node != nullptr && node->TabBar != nullptr) {
        // BindWindow selects a newcomer only in a leaf with no selection, so the dropped window is
        // selected here.
        node->TabBar->NextSelectedTabId = windowId;
        node->SelectedTabId = windowId;
    }
}

} // namespace KS::Dock
