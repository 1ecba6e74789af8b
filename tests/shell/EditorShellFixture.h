#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/TempFolder.h"
#include "shell/EditorUI.h"
#include "support/UITestDriver.h"

namespace KS {

// The editor shell driven as the client drives it, headless: the three frame
// calls inside each of the driver's frames, preferences in a folder of the
// test's own.
class EditorShellFixture : public ::testing::Test {
protected:
    explicit EditorShellFixture(UITestDriver::Options options = UITestDriver::Options());

    // The shell's frames start; firstStart: no preferences, so the default layout applies.
    void StartEditor(bool firstStart);
    Pane& PaneAt(int index) { return *mEditor.GetStaticPane(index); }
    ImGuiWindow* WindowOf(int index) { return mDriver.FindWindow(PaneAt(index).GetTitle()); }
    // The middle of a floating window's close button, at the right end of its title bar.
    ImVec2 CloseButtonOf(const char* title);

    TempFolder mTemp;
    std::filesystem::path mFolder{mTemp.Path()};
    UITestDriver mDriver;
    EditorUI mEditor;
    EditorUIFrameParameters mParameters;
};

} // namespace KS
