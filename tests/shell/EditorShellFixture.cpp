/*
 * Sets the editor up on a temporary preferences folder and gives the driver a function that runs
 * one whole editor frame, with fresh parameters each time.
 */
#include "shell/EditorShellFixture.h"

namespace KS {

EditorShellFixture::EditorShellFixture(UITestDriver::Options options) : mDriver(options)
{
    mEditor.SetPreferencesDirectory(mFolder.string() + "/");
    mEditor.Initialize();
    mDriver.SetUI([this] {
        mParameters = EditorUIFrameParameters();
        mEditor.BeginFrame(mParameters);
        mEditor.Update(mParameters);
        mEditor.EndFrame();
    });
}

void EditorShellFixture::StartEditor(bool firstStart)
{
    mEditor.NotifyProjectLoaded();
    // The saved file is what makes InitializePreferences see a later start.
    if (!firstStart) {
        mEditor.SavePreferences();
    }
    mEditor.InitializePreferences();
}

ImVec2 EditorShellFixture::CloseButtonOf(const char* title)
{
    const ImRect rect = mDriver.WindowRect(title);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float size = ImGui::GetFontSize();
    // With a font size of 13 and padding of 4 by 3, the point lies 10.5 left of the right edge and
    // 9.5 below the top.
    return ImVec2(rect.Max.x - style.FramePadding.x - size * 0.5f, rect.Min.y + style.FramePadding.y + size * 0.5f);
}

} // namespace KS
