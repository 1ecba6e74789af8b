/*
 * Walks a tree of split nodes and, where both halves are visible, handles dragging and draws the
 * bar in the gap between them. A drag lasts across frames through ImGui's active id and the
 * context's SplitterGrabOffset; one offset is enough because only one item is active at a time.
 * The gap is read from the children's positions, so the tree must be laid out first.
 */
#include "shell/DockSplitter.h"

#include "shell/DockContext.h"
#include "shell/DockNode.h"
#include "shell/DockSpaceHover.h"
#include "ui/StyleExtras.h"

namespace KS::Dock {

ImRect DockSplitter::GetRect(const DockNode* node)
{
    const DockNode* first = node->ChildNodes[0];
    const DockNode* second = node->ChildNodes[1];
    if (node->SplitAxis == ImGuiAxis_X) {
        return ImRect(ImVec2(first->Pos.x + first->Size.x, node->Pos.y), ImVec2(second->Pos.x, node->Pos.y + node->Size.y));
    }
    return ImRect(ImVec2(node->Pos.x, first->Pos.y + first->Size.y), ImVec2(node->Pos.x + node->Size.x, second->Pos.y));
}

void DockSplitter::Update(DockContext& dock, DockNode* node, ImGuiWindow* host)
{
    if (!node->IsSplitNode()) {
        return;
    }
    if (node->ChildNodes[0]->IsVisible && node->ChildNodes[1]->IsVisible) {
        UpdateOne(dock, node, host);
    }
    Update(dock, node->ChildNodes[0], host);
    Update(dock, node->ChildNodes[1], host);
}

void DockSplitter::UpdateOne(DockContext& dock, DockNode* node, ImGuiWindow* host)
{
    ImGuiContext& g = *GImGui;
    const int axis = node->SplitAxis == ImGuiAxis_Y ? 1 : 0;
    const ImRect rect = GetRect(node);
    ImRect grab = rect;
    // Widened across the bar for hit testing only; the drawn rectangle stays as it is.
    grab.Min[axis] -= kGrabExtent;
    grab.Max[axis] += kGrabExtent;
    const ImGuiID id = ImHashStr("#Separator", 0, node->ID);
    const ImVec2 mouse = g.IO.MousePos;
    const bool active = g.ActiveId == id;
    const bool hovered = !active && g.ActiveId == 0 && grab.Contains(mouse) && ImGui::GetTopMostPopupModal() == nullptr &&
                         DockSpaceHover::IsOverDockSpace(dock, host);

    if (hovered && g.IO.MouseClicked[0]) {
        ImGui::SetActiveID(id, host);
        // Remembers where inside the bar it was caught, so it does not jump to the mouse.
        dock.SplitterGrabOffset = mouse[axis] - rect.Min[axis];
    } else if (active) {
        ImGui::KeepAliveID(id);
        if (g.IO.MouseDown[0]) {
            const float room = ImMax(1.0f, node->Size[axis] - StyleExtras::GetDockingSeparatorSize());
            // With 1000 pixels of room and a frame height of 20, the first half stays within 40 to
            // 960. With 50 of room the limit drops to 25, so the clamp's bounds never cross.
            const float least = ImMin(2.0f * ImGui::GetFrameHeight(), room * 0.5f);
            const float first = ImClamp(mouse[axis] - dock.SplitterGrabOffset - node->Pos[axis], least, room - least);
            if (first / room != node->SplitRatio) {
                node->SplitRatio = first / room;
                dock.LayoutNode(node, node->Pos, node->Size);
                ImGui::MarkIniSettingsDirty();
            }
        } else {
            ImGui::ClearActiveID();
        }
    }
    if (hovered || g.ActiveId == id) {
        ImGui::SetMouseCursor(axis == 0 ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
    }
    const ImGuiCol colour = g.ActiveId == id ? ImGuiCol_SeparatorActive : hovered ? ImGuiCol_SeparatorHovered : ImGuiCol_Separator;
    // Fetched again because a drag may just have moved the children.
    const ImRect drawn = GetRect(node);
    if (drawn.GetWidth() > 0.0f && drawn.GetHeight() > 0.0f) {
        host->DrawList->AddRectFilled(drawn.Min, drawn.Max, ImGui::GetColorU32(colour));
    }
}

} // namespace KS::Dock
