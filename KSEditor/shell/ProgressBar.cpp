#include "shell/ProgressBar.h"

namespace KS {

namespace {

constexpr float kWidth = 400.0f;
constexpr float kHeight = 100.0f;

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
    // Negative: ImGui animates a bar without an end from minus the time.
    ImGui::ProgressBar(mFraction < 0.0f ? -float(ImGui::GetTime()) : mFraction, ImVec2(-1.0f, 0.0f), "");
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
