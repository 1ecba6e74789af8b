/*
 * Keeps a static table of named colours and one separator width for the theme to write and the UI
 * to read. A colour's enum value is also its row in the table; FindColor turns a theme's name into
 * that value and returns ColorCount for a miss. Access by slot goes through one range check, so
 * handing such a miss straight to SetColor changes nothing.
 */
#include "ui/StyleExtras.h"

#include <cmath>
#include <cstring>

namespace KS {

namespace {

// Rows must stand in the order of StyleExtras::Color, because the enum value is used as the index.
struct ExtraColor {
    const char* name;
    ImVec4 value;
};

// Until the theme sets them: the editor's light palette.
ExtraColor sColors[StyleExtras::ColorCount] = {
    {"CheckboxSelectedBg", ImVec4(1.0f, 1.0f, 1.0f, 1.0f)},
    {"InputTextCursor", ImVec4(0.0f, 0.0f, 0.0f, 1.0f)},
    {"TabSelectedOverline", ImVec4(0.0f, 0.48f, 1.0f, 1.0f)},
    {"TabDimmedSelectedOverline", ImVec4(0.0f, 0.0f, 0.0f, 0.0f)},
    {"DockingPreview", ImVec4(0.0f, 0.48f, 1.0f, 0.35f)},
    {"DockingEmptyBg", ImVec4(0.59f, 0.59f, 0.59f, 0.9f)},
    {"TextLink", ImVec4(0.0f, 0.41f, 0.85f, 1.0f)},
    {"TreeLines", ImVec4(0.0f, 0.0f, 0.0f, 0.1f)},
    {"DragDropTargetBg", ImVec4(0.0f, 0.48f, 1.0f, 0.2f)},
    {"UnsavedMarker", ImVec4(0.0f, 0.0f, 0.0f, 0.5f)},
};

float sDockingSeparatorSize = 1.0f;

bool InRange(StyleExtras::Color color)
{
    return color >= 0 && color < StyleExtras::ColorCount;
}

} // namespace

ImVec4 StyleExtras::GetColor(Color color)
{
    return InRange(color) ? sColors[color].value : ImVec4(0.0f, 0.0f, 0.0f, 0.0f);
}

ImU32 StyleExtras::GetColorU32(Color color)
{
    ImVec4 value = GetColor(color);
    // ImGui::GetStyle needs a current context; without one the colour keeps its own alpha. With a
    // style alpha of 0.5, an alpha of 0.35 is packed as 0.175.
    if (ImGui::GetCurrentContext() != nullptr) {
        value.w *= ImGui::GetStyle().Alpha;
    }
    return ImGui::ColorConvertFloat4ToU32(value);
}

void StyleExtras::SetColor(Color color, const ImVec4& value)
{
    if (InRange(color)) {
        sColors[color].value = value;
    }
}

const char* StyleExtras::GetColorName(Color color)
{
    return InRange(color) ? sColors[color].name : nullptr;
}

StyleExtras::Color StyleExtras::FindColor(const char* name)
{
    // The match is exact and case-sensitive.
    if (name != nullptr) {
        for (int slot = 0; slot < ColorCount; ++slot) {
            if (std::strcmp(sColors[slot].name, name) == 0) {
                return Color(slot);
            }
        }
    }
    return ColorCount;
}

float StyleExtras::GetDockingSeparatorSize()
{
    return sDockingSeparatorSize;
}

void StyleExtras::SetDockingSeparatorSize(float size)
{
    // A NaN or negative width would fold every split into nothing.
    sDockingSeparatorSize = std::isfinite(size) && size > 0.0f ? size : 0.0f;
}

} // namespace KS
