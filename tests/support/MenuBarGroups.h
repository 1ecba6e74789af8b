#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>

#include "shell/MainMenu.h"

namespace KS {

// The middle of a group's title on the editor's menu bar, laid out as ImGui
// lays the bar out; false when the bar or the group is missing.
inline bool MenuBarGroupCentre(const ImGuiWindow* bar, const char* title, ImVec2* centre)
{
    if (bar == nullptr) {
        return false;
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    float x = bar->Pos.x + style.WindowPadding.x;
    for (const MainMenu::Group& group : MainMenu::Groups()) {
        const float width = ImGui::CalcTextSize(group.title).x;
        if (std::strcmp(group.title, title) == 0) {
            *centre = ImVec2(x + width * 0.5f, bar->Pos.y + bar->Size.y * 0.5f);
            return true;
        }
        x += width + style.ItemSpacing.x * 2.0f;
    }
    return false;
}

} // namespace KS
