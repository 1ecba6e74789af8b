/*
 * Draws a one-line notice in either a docked window or a modal popup, as fixed at construction.
 * The modal path keeps BeginPopupModal's answer for the frame, and the later two calls depend on
 * it.
 */
#include "shell/PlaceholderPane.h"

namespace KS {

namespace {

constexpr float kFirstUseWidth = 320.0f;
constexpr float kFirstUseHeight = 240.0f;

} // namespace

void PlaceholderPane::BeginPane(const EditorUIFrameParameters&)
{
    if (!mModal) {
        BeginDockedWindow(ImVec2(kFirstUseWidth, kFirstUseHeight), ImGuiWindowFlags_None);
        return;
    }
    if (!ImGui::IsPopupOpen(GetTitle())) {
        ImGui::OpenPopup(GetTitle());
    }
    bool open = true;
    mModalShown = ImGui::BeginPopupModal(GetTitle(), &open, ImGuiWindowFlags_AlwaysAutoResize);
    // The popup's close button clears the local flag, which closes the pane too.
    SetOpen(open);
}

void PlaceholderPane::UpdatePane(EditorUIFrameParameters&)
{
    if (mModal && !mModalShown) {
        return;
    }
    ImGui::TextDisabled("%s comes in a later version.", GetTitle());
}

void PlaceholderPane::EndPane(const EditorUIFrameParameters& parameters)
{
    if (!mModal) {
        Pane::EndPane(parameters);
        return;
    }
    // ImGui allows EndPopup only after a BeginPopupModal that returned true.
    if (mModalShown) {
        ImGui::EndPopup();
    }
}

} // namespace KS
