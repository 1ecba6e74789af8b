/*
 * Shows one player's rendered image across a whole docked window. UpdatePane measures the free
 * area in framebuffer pixels, reports a changed size through the frame parameters, then draws the
 * texture found there for this player.
 */
#include "shell/PlayerStage.h"

#include <cmath>
#include <cstdint>

namespace KS {

namespace {

constexpr float kFirstUseWidth = 640.0f;
constexpr float kFirstUseHeight = 480.0f;

} // namespace

void PlayerStage::BeginPane(const EditorUIFrameParameters&)
{
    // The window takes its padding when it begins, so the style is needed only around that call.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    BeginDockedWindow(ImVec2(kFirstUseWidth, kFirstUseHeight),
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar();
}

void PlayerStage::UpdatePane(EditorUIFrameParameters& parameters)
{
    const ImVec2 available = ImGui::GetContentRegionAvail();
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    const int width = int(std::floor(available.x * scale.x));
    const int height = int(std::floor(available.y * scale.y));
    // With no area to fill, the last reported size is kept, so returning at that size asks for
    // nothing.
    if (width <= 0 || height <= 0) {
        return;
    }
    // An area of 640 x 480 at scale 2 is reported once as 1280 x 960, then not again until it
    // changes.
    if (width != mShownWidth || height != mShownHeight) {
        parameters.playerResized[mPlayerIndex] = true;
        parameters.playerWidth[mPlayerIndex] = width;
        parameters.playerHeight[mPlayerIndex] = height;
        mShownWidth = width;
        mShownHeight = height;
    }
    const uint16_t texture = parameters.playerTexture[mPlayerIndex];
    if (texture == kNoTexture) {
        return;
    }
    // Render targets keep their first row at the bottom.
    ImGui::Image(reinterpret_cast<ImTextureID>(uintptr_t(texture)), available, ImVec2(0, 1), ImVec2(1, 0));
}

} // namespace KS
