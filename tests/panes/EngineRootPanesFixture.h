#pragma once

#include <gtest/gtest.h>

#include "core/TempFolder.h"
#include "shell/EditorUI.h"
#include "support/UITestDriver.h"

namespace KS {

// The editor UI over the engine's own editor root, for panes whose settings
// or play mode are that root's: the sample project loaded through the host
// interface on an empty scene, each frame the engine's then the UI's.
class EngineRootPanesFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempFolder mFolder;
    UITestDriver mDriver;
    EditorUI mEditor;
};

} // namespace KS
