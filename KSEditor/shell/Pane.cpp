/*
 * Wraps a pane's window: one of the Begin methods opens it and records visibility and docking, and
 * EndPane records hover, focus and rectangle before closing it. Those records describe the last
 * window drawn, and the next frame's Begin reads some of them back.
 */
#include "shell/Pane.h"

#include "shell/Dock.h"
#include "shell/EditorLayout.h"
#include "shell/ShellWidgets.h"

namespace KS {

void Pane::BeginDockedWindow(const ImVec2& firstUseSize, ImGuiWindowFlags flags)
{
    Dock::SetNextWindowDockID(EditorLayout::DockSpaceId(), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(firstUseSize, ImGuiCond_FirstUseEver);
    // Whether the window is docked is known only after it begins, so the close button follows the
    // previous frame's answer.
    BeginWindow(!mDocked, flags);
}

void Pane::BeginWindow(bool closable, ImGuiWindowFlags flags)
{
    mVisible = Dock::Begin(mTitle, closable ? &mOpen : nullptr, flags);
    mDocked = Dock::IsWindowDocked();
    if (mFrontFrames > 0) {
        // Held for a few frames at most, so a later choice of tab is the user's.
        mFrontFrames = mVisible ? 0 : mFrontFrames - 1;
        // A floating window has no tab to choose, so the countdown just runs on until it docks.
        if (!mVisible && mDocked) {
            Dock::SelectWindowTab(ImHashStr(mTitle));
        }
    }
    const ShellWidgets& widgets = ShellWidgets::Installed();
    if (mVisible && !mDocked && widgets.dropShadow != nullptr) {
        widgets.dropShadow();
    }
}

ShellWidgets ShellWidgets::sInstalled;

void Pane::EndPane(const EditorUIFrameParameters&)
{
    mHovered = ImGui::IsWindowHovered();
    mFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows);
    const ImVec2 position = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    // ImGui's units become framebuffer pixels: at scale 2, x = 100 is stored as 200.
    mWindowRect[0] = position.x * scale.x;
    mWindowRect[1] = position.y * scale.y;
    mWindowRect[2] = size.x * scale.x;
    mWindowRect[3] = size.y * scale.y;
    Dock::End();
}

} // namespace KS
