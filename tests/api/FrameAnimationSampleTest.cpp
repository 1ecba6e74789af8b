// A sequence built through the commands on the sample's walker plays as its
// holds say, and undoing back to the start gives the same scene file again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/FrameAnimationCommands.h"
#include "api/UndoCommands.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

TEST(FrameAnimationSampleTest, ABuiltSequencePlaysByItsHoldsAndUndoesBackToTheFile)
{
    EditorTestRoot root;
    const std::string project = KS_SAMPLE_PROJECT;
    ASSERT_TRUE(root.LoadProject(project + "/Sample.ksp"));
    ASSERT_TRUE(root.LoadScene(project + "/Start.sne"));
    uint64_t walker = 0;
    for (const KS::Handle<KS::GameObject>& object : root.Scene()->GetObjects()) {
        if (object->GetName()->Compare("Walker") == 0) {
            walker = object->GetUniqueID();
        }
    }
    ASSERT_TRUE(ObjectHasFrameAnimation(walker)) << "the sample's start scene lost its walker";
    const std::string start = root.SerializedScene();
    ASSERT_GE(GetFrameRectCount(walker), 3);

    // Three frames held 0.2, 0.4 and 0.2 s, once through.
    const float holds[] = {0.2f, 0.4f, 0.2f};
    BeginFrameAnimationUndo(walker, "Build Wave");
    const int wave = CreateSequence(walker, "Wave");
    for (int frame = 0; frame < 3; ++frame) {
        AddFrameAnimationFrame(walker, wave, frame, holds[frame]);
    }
    SetSequencePlayMode(walker, wave, 0);
    CommitFrameAnimationUndo();
    ASSERT_STREQ(GetLastUndoOperation(), "Build Wave");

    PlaySequence(walker, wave);
    std::vector<int> shown(3, 0);
    int last = 0;
    FrameAnimationInfo info;
    int frames = 0;
    for (; frames < 60 && GetFrameAnimationInfo(&info, walker)->playing; ++frames) {
        root.RunFrames(1);
        const int frame = GetCurrentFrameIndexInSequence(walker);
        ASSERT_GE(frame, last) << "frames run forwards once through";
        last = frame;
        ++shown[size_t(frame)];
    }
    for (int frame = 0; frame < 3; ++frame) {
        const float expected = holds[frame] / EditorTestRoot::kFixedDelta;
        EXPECT_NEAR(float(shown[size_t(frame)]), expected, 2.0f) << "frame " << frame;
    }
    EXPECT_FALSE(info.playing);

    // The preview back on the first sequence, as the animation editor leaves
    // it, so the image shows its frame again; then the build is undone.
    SelectSequence(walker, 0);
    ResetFrameAnimation(walker);
    root.RunFrames(1);
    Undo();
    EXPECT_EQ(GetFrameAnimationInfo(&info, walker)->sequenceCount, 1);
    EXPECT_EQ(EditorTestRoot::Difference(start, root.SerializedScene()), "");
}

} // namespace
