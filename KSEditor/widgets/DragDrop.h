#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>

#include "widgets/FolderPathHierarchy.h"

namespace KS {

// The drag-and-drop state of one tree or list pane: it publishes the row
// being dragged, turns screen rectangles into drop targets, remembers the
// target under the pointer this frame for its highlight band, and records the
// target that took a drop so that the pane applies the move after drawing.
// The owner clears hasTarget and delivered each frame before its targets.
class DragDrop {
public:
    // The record of the tree and list panes, published by value.
    struct DragDropData {
        std::string name; // usually the folder path of the dragged row
        int32_t index = 0; // usually the row's child index in that folder
        int32_t number = 0;
        uint64_t id = 0;
        std::string text; // usually the full path or name of the dragged thing
        int32_t extraNumber = 0;
        uint64_t extraId = 0;

        std::string Encode() const;
        // False, leaving out as it was, for bytes that are not a whole record.
        static bool Decode(const void* data, int size, DragDropData& out);
        // The payload being dragged or delivered, when it has this type.
        static bool FromPayload(const ImGuiPayload* payload, DragDropData& out);
    };

    // Every target shares one id: the first hovered in drawing order wins.
    static constexpr ImGuiID kTargetId = 1024;

    // True while the last item is being dragged.
    bool DropSource(const char* name, int index, const char* type, int number, uint64_t id, const char* text,
                    const char* label);
    void DropTarget(const ImVec2& min, const ImVec2& max, float thickness, float alpha, const char* targetName,
                    int targetIndex, const char* type);
    void RenderHighlight() const;
    // After the last '/'; the whole path without one; "" when it ends in '/'.
    static std::string GetNodeName(const std::string& path);

    bool hasTarget = false;
    ImVec4 targetRect;    // min x, min y, max x, max y
    ImVec4 highlightRect; // the band RenderHighlight fills
    float highlightAlpha = 1.0f;
    FolderPathHierarchy hierarchy;
    bool delivered = false;
    DragDropData source; // the last DropSource's record
    DragDropData target; // name and index of the target that took the drop
    std::string dragLabel;
};

} // namespace KS
