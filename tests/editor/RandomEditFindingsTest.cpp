#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/CommandContext.h"
#include "api/HostInterface.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"
#include "support/StageInput.h"

namespace {

using KS::GameObject;
using KS::Handle;

// What seeded runs of random edits found, each cut down to its few edits on
// a sample scene: undone all the way and redone all the way, with a frame
// after each step as a game maker's presses get, the scene has the exact
// bytes it had before the edits and after them.
class RandomEditFindingsTest : public ::testing::Test {
protected:
    // A root of its own for each case: a scene opened again is the one in memory.
    void Open(const char* scene)
    {
        mRoot.reset();  // its pool leaves the stack of current pools first
        mRoot = std::make_unique<EditorTestRoot>();
        const std::string project = KS_SAMPLE_PROJECT;
        ASSERT_TRUE(mRoot->LoadProject(project + "/Sample.ksp"));
        ASSERT_TRUE(mRoot->LoadScene(project + "/" + scene));
        mRoot->RunFrames(1);
    }
    // frames: after the edits and after each undo and redo, or none at all.
    template <typename Edits>
    void ExpectRoundTrip(Edits edits, int frames = 1)
    {
        const std::string before = mRoot->SerializedScene();
        edits();
        mRoot->RunFrames(frames);
        const std::string after = mRoot->SerializedScene();
        while (GetLastUndoOperation() != nullptr) {
            Undo();
            mRoot->RunFrames(frames);
        }
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot->SerializedScene()), "") << "undone";
        while (GetLastRedoOperation() != nullptr) {
            Redo();
            mRoot->RunFrames(frames);
        }
        EXPECT_EQ(EditorTestRoot::Difference(after, mRoot->SerializedScene()), "") << "redone";
    }

    std::unique_ptr<EditorTestRoot> mRoot;
};

TEST_F(RandomEditFindingsTest, RedoGivesBackTheLayersAndIdentitiesTheEditsFirstMade)
{
    const struct {
        const char* name;
        void (*edits)(const std::vector<uint64_t>& ids);
    } cases[] = {
        {"a duplicate", [](const std::vector<uint64_t>& ids) { DuplicateObject(ids[1]); }},
        {"a cut and a duplicate", [](const std::vector<uint64_t>& ids) { CutObject(ids[0]), DuplicateObject(ids[1]); }},
        {"a paste", [](const std::vector<uint64_t>& ids) { CopyObject(ids[1]), PasteObject(); }},
    };
    for (const auto& test : cases) {
        for (int frames : {1, 0}) {
            SCOPED_TRACE(std::string(test.name) + (frames == 0 ? " without frames" : " with frames"));
            Open("Start.sne");
            const std::vector<uint64_t> ids = mRoot->IdsOfObjectsNamed({"Gem", "Walker"});
            ExpectRoundTrip([&] { test.edits(ids); }, frames);
        }
    }
}

TEST_F(RandomEditFindingsTest, ADragFromAMaskToolPressTheObjectRefusedIsUndone)
{
    Open("Start.sne");
    // No bounds to press in: the press goes back to the selection tool.
    Handle<GameObject> plain = mRoot->AddObject("Plain", 40, -60);
    mRoot->RunFrames(1);
    const uint64_t walker = plain->GetUniqueID();
    ExpectRoundTrip([&] {
        SetSelected(walker);
        SetMaskTool();
        StageInput input;
        const KS::Vector2 origin = KS::Command::Resolve<GameObject>(walker)->LocalToWorldSpace(KS::Vector2::ZERO);
        input.Press(origin);
        input.DragTo(origin + KS::Vector2{30, 25});
        mRoot->RunFrames(1);
        input.Release(origin + KS::Vector2{30, 25});
    });
}

} // namespace
