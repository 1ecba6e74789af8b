/*
 * Draws one centred row of icon buttons and runs the command of the button pressed. The tool's
 * number is read afresh from the editor, given to ButtonArray as the highlighted index, and on a
 * press used as the index into kCommands.
 */
#include "panes/ToolsPane.h"

#include "api/SelectionCommands.h"
#include "widgets/imgui_kestrine.h"

namespace KS {

namespace {

constexpr float kFirstUseWidth = 250.0f;
constexpr float kFirstUseHeight = 256.0f;
constexpr float kRowWidth = 202.5f;
constexpr float kRounding = 6.0f;

// By tool number; the mask tool (4) has no button.
constexpr const char* kLabels[ToolsPane::kButtonCount] = {"\xEF\x89\x85", "\xEF\x85\x8B", "\xEF\x89\x86",
                                                         "\xEF\x80\x82"};
// Indexed by the same number as kLabels, so both tables must keep one order: pressing index 1 runs
// SetRegionTool.
void (*const kCommands[ToolsPane::kButtonCount])() = {SetSelectionTool, SetRegionTool, SetTextboxTool,
                                                      SetZoomTool};

} // namespace

void ToolsPane::BeginPane(const EditorUIFrameParameters&)
{
    BeginDockedWindow(ImVec2(kFirstUseWidth, kFirstUseHeight), ImGuiWindowFlags_None);
}

void ToolsPane::UpdatePane(EditorUIFrameParameters&)
{
    DrawToolsButtons();
}

void ToolsPane::DrawToolsButtons()
{
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::SetCursorPosX((ImGui::GetWindowWidth() - kRowWidth - style.ItemSpacing.x) * 0.5f);
    // The mask tool (4) and no editor (-1) highlight no button.
    int current = GetSelectedTool();
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, kRounding);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const bool pressed =
        ImGui::ButtonArray("ToolBox", &current, kLabels, kButtonCount, 20.0f, 20.0f, 1.0f, true, ImVec2(0, 0), 0);
    ImGui::PopStyleVar();
    mRowRect = ImRect(start, ImGui::GetItemRectMax());
    // Tool numbers 4 and -1 lie outside kCommands, so the range is checked before indexing.
    if (pressed && current >= 0 && current < kButtonCount) {
        kCommands[current]();
    }
}

} // namespace KS
