#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shell/Pane.h"
#include "ui/EditorUIRendererFixture.h"

// One pane drawn by the UI renderer as the shell draws it, its window over
// the whole target from the second frame on, in the light theme or (the
// parameter true) the dark one, over the sample with the shell told the
// project is loaded.
class PaneGoldenFixture : public EditorUIRendererFixture, public ::testing::WithParamInterface<bool> {
protected:
    PaneGoldenFixture(const char* scene, int width, int height) : EditorUIRendererFixture(scene)
    {
        mWidth = width;
        mHeight = height;
    }

    void SetUp() override;
    void TearDown() override;

    static bool Dark() { return GetParam(); }
    // The golden file of the name in this theme.
    std::string Golden(const char* name) const { return std::string(name) + (Dark() ? "-dark.png" : "-light.png"); }
    // Frames of the pane, with a frame of the root before each. A popup
    // opens over a window filling the target, as over the shell's.
    void Draw(int frames);
    // The editor's resident images (the mascots) drawn by the panes, as the client loads them.
    void LoadResidentImages();

    std::unique_ptr<KS::Pane> mPane;
};
