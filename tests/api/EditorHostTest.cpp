/*
 * Runs the C editor session on four objects of the sample project's start scene and compares the
 * serialized scene before and after, which catches differences the session's own checks on names
 * and the dirty identifier would miss.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorHostCTest.h"
#include "KSBuildPaths.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

TEST(EditorHostTest, AHostWrittenInCEditsASampleSceneAndUndoesBackToItsSavedState)
{
    EditorTestRoot root;
    const std::string project = KS_SAMPLE_PROJECT;
    ASSERT_TRUE(root.LoadProject(project + "/Sample.ksp"));
    ASSERT_TRUE(root.LoadScene(project + "/Start.sne"));
    root.RunFrames(1);
    std::vector<uint64_t> ids = root.IdsOfObjectsNamed({"Moon", "Firefly", "Walker", "Gem"});
    ASSERT_EQ(ids.size(), 4u) << "the sample's start scene lost an object the test edits";
    // Taken after a frame has run, so both snapshots show a scene that has already been updated.
    const std::string before = root.SerializedScene();
    const char* failure = RunCEditorSession(ids.data(), int(ids.size()));
    EXPECT_EQ(failure, nullptr) << failure;
    EXPECT_EQ(EditorTestRoot::Difference(before, root.SerializedScene()), "");
}

} // namespace
