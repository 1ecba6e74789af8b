#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "core/TempFolder.h"
#include "shell/EditorUI.h"
#include "support/EditorTestRoot.h"
#include "support/UITestDriver.h"

namespace KS {

class InspectorPane;
class StagePane;

// The whole editor UI with the client's panes over an editor root holding
// the sample project, driven frame by frame at a fixed delta, its input fed
// through ImGui's IO. Each frame runs the root's frame, then the UI's.
class EditorPanesFixture : public ::testing::Test {
protected:
    EditorPanesFixture();
    ~EditorPanesFixture() override;

    // Opens a scene of the sample and lets the default layout settle.
    void Open(const char* scene);
    // Before Open: the project becomes a copy of the sample in the test's folder.
    void CopySample();
    // The project listing as the client lists it, for the Project pane and drops.
    void ListSample();

    StagePane& Stage();
    InspectorPane& Inspector();
    ImGuiWindow* WindowOf(const char* title) { return mDriver.FindWindow(title); }
    // The id an item gets under a window and the ID scopes given, innermost last.
    static ImGuiID IdIn(const char* window, std::initializer_list<const char*> path);
    // Runs frames that find the rectangle of the item with that id, scrolled
    // into sight first when it is not; false when it was not drawn.
    bool FindItem(const char* window, ImGuiID id, ImRect* rect, bool scrolled = false);
    // Clicks the item, then types the text and presses Enter.
    void TypeInto(const ImRect& field, const char* text);
    void Press(ImGuiKey key, bool ctrl = false);
    // A menu shortcut, Ctrl with the letter (and Shift), as the shell reads it.
    void PressShortcut(char letter, bool shift);
    // Typing into a number drag field: a ctrl-click turns it into a text input.
    void TypeNumber(const ImRect& field, const char* text);

    // The sample's folder; a test that saves works on a copy of it (CopySample).
    std::string mProject;
    TempFolder mTemp;
    std::filesystem::path mFolder{mTemp.Path()};
    EditorTestRoot mRoot;
    UITestDriver mDriver;
    EditorUI mEditor;
    EditorUIFrameParameters mParameters;
    bool mRunRoot = true;
    // Drawn after the editor's panes each frame, in front of them.
    std::function<void()> mOverlay;
};

} // namespace KS
