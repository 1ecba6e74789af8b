#include "shell/ProgressBar.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace KS {

namespace {

constexpr float kWidth = 400.0f;
constexpr float kHeight = 100.0f;
// The moving bar is a third of the track and crosses it once a second.
constexpr float kMovingShare = 1.0f / 3.0f;
constexpr double kMovingPeriod = 1.0;

// This ImGui draws a negative fraction as an empty bar: work without an end
// shows a block sliding across the track instead.
void DrawMovingBar()
{
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 size(ImGui::GetContentRegionAvail().x, ImGui::GetFrameHeight());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(size);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), ImGui::GetColorU32(ImGuiCol_FrameBg),
                        style.FrameRounding);
    const float phase = float(std::fmod(ImGui::GetTime(), kMovingPeriod) / kMovingPeriod);
    const float block = size.x * kMovingShare;
    const float left = at.x - block + (size.x + block) * phase;
    const float from = std::max(left, at.x), to = std::min(left + block, at.x + size.x);
    if (to > from) {
        draw->AddRectFilled(ImVec2(from, at.y), ImVec2(to, at.y + size.y), ImGui::GetColorU32(ImGuiCol_PlotHistogram),
                            style.FrameRounding);
    }
}

} // namespace

void ProgressBar::Show(const char* title)
{
    mProgressTitle = title != nullptr ? title : "";
    SetOpen(true);
}

void ProgressBar::SetStatus(const char* text, float fraction)
{
    mStatus = text != nullptr ? text : "";
    mFraction = fraction;
}

void ProgressBar::BeginPane(const EditorUIFrameParameters&)
{
    const ImVec2 size = ImGui::GetWindowSize();
    ImGui::SetNextWindowPos(ImVec2(size.x * 0.5f - kWidth * 0.5f, size.y * 0.5f - kHeight * 0.5f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight), ImGuiCond_Always);
    if (IsOpen()) {
        ImGui::OpenPopup(GetPopupName());
    }
}

void ProgressBar::UpdatePane(EditorUIFrameParameters&)
{
    if (!ImGui::BeginPopupModal(GetPopupName())) {
        return;
    }
    ImGui::Text("%s", mStatus.c_str());
    if (mFraction < 0.0f) {
        DrawMovingBar();
    } else {
        ImGui::ProgressBar(mFraction, ImVec2(-1.0f, 0.0f), "");
    }
    if (mFraction >= 1.0f) {
        SetOpen(false);
    }
    // A closed pane's popup goes with it.
    if (!IsOpen()) {
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

} // namespace KS
