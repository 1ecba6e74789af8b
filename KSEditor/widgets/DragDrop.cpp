/*
 * Moves a pane's dragged row through ImGui as a flat byte record and decides which screen
 * rectangle it would land on. DropSource fills source and publishes it; DropTarget claims the
 * first hovered rectangle and, on release, sets target and delivered. RenderHighlight then draws
 * the claimed band, so it has to follow the targets in the frame.
 */
#include "widgets/DragDrop.h"

#include <imgui_internal.h>

#include "shell/EditorColors.h"
#include "widgets/DragPayload.h"

namespace KS {

std::string DragDrop::DragDropData::Encode() const
{
    // Fields carry no tags, so this order must match Decode; with both texts empty the record is
    // 36 bytes.
    DragPayloadWriter writer;
    writer.Text(name).Int(index).Int(number).U64(id).Text(text).Int(extraNumber).U64(extraId);
    const std::vector<uint8_t>& bytes = writer.Bytes();
    return std::string(bytes.begin(), bytes.end());
}

bool DragDrop::DragDropData::Decode(const void* data, int size, DragDropData& out)
{
    DragPayloadReader reader(data, size);
    DragDropData record;
    record.name = reader.Text();
    record.index = reader.Int();
    record.number = reader.Int();
    record.id = reader.U64();
    record.text = reader.Text();
    record.extraNumber = reader.Int();
    record.extraId = reader.U64();
    if (!reader.AtEnd())
        return false;
    out = std::move(record);
    return true;
}

bool DragDrop::DragDropData::FromPayload(const ImGuiPayload* payload, DragDropData& out)
{
    return payload != nullptr && Decode(payload->Data, payload->DataSize, out);
}

bool DragDrop::DropSource(const char* name, int index, const char* type, int number, uint64_t id, const char* text,
                          const char* label)
{
    // The flag lets items without an id of their own, such as plain text, be dragged.
    if (!ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID))
        return false;
    // extraNumber and extraId are not touched here, so Encode publishes whatever source already
    // holds in them.
    source.name = name != nullptr ? name : "";
    source.index = index;
    source.number = number;
    source.id = id;
    source.text = text != nullptr ? text : "";
    dragLabel = label != nullptr ? label : "";
    const std::string bytes = source.Encode();
    ImGui::SetDragDropPayload(type, bytes.data(), bytes.size());
    ImGui::TextUnformatted(dragLabel.c_str());
    ImGui::EndDragDropSource();
    return true;
}

void DragDrop::DropTarget(const ImVec2& min, const ImVec2& max, float thickness, float alpha, const char* targetName,
                          int targetIndex, const char* type)
{
    // The dragged row stays ImGui's active item, which would otherwise make the window count as
    // not hovered.
    if (ImGui::GetDragDropPayload() == nullptr || !ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) ||
        !ImGui::IsMouseHoveringRect(min, max, false))
        return;
    // With y from 100 to 120 and thickness 2, the band runs from 104.4 to 115.6.
    const float cy = (min.y + max.y) * 0.5f;
    const ImVec4 band(min.x, cy - 2.8f * thickness, max.x, cy + 2.8f * thickness);
    if (hasTarget)
        return;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect clip = window->ClipRect;
    // ImGui clips its own hover test to the window's ClipRect, so that is swapped for the target's
    // rectangle and restored below for later drawing.
    window->ClipRect = ImRect(min, max);
    if (ImGui::BeginDragDropTargetCustom(ImRect(min, max), kTargetId)) {
        // Non-null only on the frame of release; the lines after EndDragDropTarget also run while
        // hovering.
        if (ImGui::AcceptDragDropPayload(type, ImGuiDragDropFlags_AcceptNoDrawDefaultRect) != nullptr) {
            target.name = targetName != nullptr ? targetName : "";
            target.index = targetIndex;
            delivered = true;
        }
        ImGui::EndDragDropTarget();
        targetRect = ImVec4(min.x, min.y, max.x, max.y);
        highlightRect = band;
        highlightAlpha = alpha;
        hasTarget = true;
    }
    window->ClipRect = clip;
}

void DragDrop::RenderHighlight() const
{
    if (!hasTarget)
        return;
    ImVec4 colour = EditorColors::Get(5);
    colour.w = highlightAlpha;
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(highlightRect.x, highlightRect.y),
                                              ImVec2(highlightRect.z, highlightRect.w), ImGui::GetColorU32(colour));
}

std::string DragDrop::GetNodeName(const std::string& path)
{
    // "rooms/hall/door" gives "door".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace KS
