#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/TempFolder.h"
#include "shell/EditorUI.h"
#include "support/EditorTestRoot.h"
#include "support/UITestDriver.h"

// The editor's interface with its panes over an editor root holding the
// sample's Start scene, driven as the client drives it: an engine frame,
// then the shell's three frame calls, every driver frame.
class EditorPaneFixture : public ::testing::Test {
protected:
    EditorPaneFixture();
    ~EditorPaneFixture() override;

    void SetUp() override;

    template <typename T>
    T& PaneOf(int index)
    {
        return *dynamic_cast<T*>(mEditor.GetStaticPane(index));
    }
    // Shows the pane's tab and runs frames until it has settled.
    void Show(int index);
    uint64_t IdOf(const char* name) const;
    // In the focused text field: everything selected, typed over, Enter.
    void TypeOver(const char* text);
    void RightClick(ImVec2 at);
    void Press(ImGuiKey key);
    int UndoDepth() const;
    // Renames the object through the command interface, as another pane or a tool does, and lets the panes see it.
    void RenameElsewhere(uint64_t id, const char* name);

    TempFolder mTemp;
    EditorTestRoot mRoot;
    UITestDriver mDriver;
    KS::EditorUI mEditor;
    KS::EditorUIFrameParameters mParameters;
};
