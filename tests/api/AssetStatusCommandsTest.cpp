/*
 * Checks the refresh command, the loading indicator and the set of used characters against a small
 * project on disk. A refresh must reach an asset already held, leave the open scene's unsaved
 * edits alone and accept paths that lead nowhere. The character test compares the set before and
 * after input and asks whether it grew after a given frame.
 */
#include "api/AssetStatusCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PictureFolder.h"
#include "api/HostInterface.h"
#include "assets/AssetDatabase.h"
#include "assets/ImageAsset.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::Handle;

// An editor root over a project folder holding "hero.png" and the scene "Room.sne".
class AssetStatusCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder.WritePicture("hero.png", 3, 2);
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        // Saved and loaded back, so the open scene has a file behind it that a refresh could
        // wrongly reload.
        ASSERT_TRUE(SaveScene((mFolder.Path() / "Room.sne").c_str(), false));
        ASSERT_TRUE(mRoot.LoadScene((mFolder.Path() / "Room.sne").string()));
    }
    KS::AssetDatabase& Assets() const { return *mRoot.Root().Get<KS::AssetDatabase>(); }

    EditorTestRoot mRoot;
    PictureFolder mFolder{mRoot, "asset-status"};
};

TEST_F(AssetStatusCommandsTest, AChangedFileIsLoadedAgainButTheOpenSceneNever)
{
    Handle<KS::ImageAsset> hero = Assets().LoadAsset<KS::ImageAsset>("hero.png", true);
    ASSERT_TRUE(hero.Valid() && hero->Loaded());
    mFolder.WritePicture("hero.png", 5, 4);
    RefreshAsset((mFolder.Path() / "hero.png").c_str());  // absolute, as the file watcher reports it
    // The handle taken before the rewrite shows the new width, so the asset is reloaded in place
    // rather than replaced.
    EXPECT_EQ(hero->GetWidth(), 5);

    // This object is in memory but not in Room.sne; a reload from disk would lose it.
    mRoot.AddObject("Unsaved", 0, 0);
    const std::string edited = mRoot.SerializedScene();
    RefreshAsset((mFolder.Path() / "Room.sne").c_str());
    RefreshAsset("Room.sne");
    EXPECT_EQ(EditorTestRoot::Difference(edited, mRoot.SerializedScene()), "") << "the editor's work stays";

    RefreshAsset("Nowhere/none.png");
    RefreshAsset(nullptr);
    EXPECT_FALSE(Assets().GetAsset("Nowhere/none.png").Valid() && Assets().GetAsset("Nowhere/none.png")->Loaded());
}

TEST_F(AssetStatusCommandsTest, LoadingEndsAtOneAlsoWhenALoadFails)
{
    std::ofstream(mFolder.Path() / "broken.png") << "not a picture";
    Handle<KS::ImageAsset> broken = Assets().LoadAsset<KS::ImageAsset>("broken.png", false);
    Handle<KS::ImageAsset> missing = Assets().LoadAsset<KS::ImageAsset>("missing.png", false);
    for (int frame = 0; frame < 600 && GetLoadInProgress(); ++frame) {
        mRoot.RunFrames(1);
    }
    EXPECT_FALSE(GetLoadInProgress());
    EXPECT_EQ(GetLoadPercentComplete(), 1.0f);
}

// Typed text joins the used characters; control bytes do not.
TEST_F(AssetStatusCommandsTest, TypedCharactersJoinTheUsedSetStrictlyAfterAFrame)
{
    auto used = [] {
        // The returned array belongs to the caller, so it is copied into a string and then freed
        // with delete[].
        char* text = GetUniqueCharacters();
        const std::string copy = text != nullptr ? text : "";
        delete[] text;
        return copy;
    };
    const std::string before = used();
    AddUniqueCharactersFromInput("\t\r\n\x7f");
    AddUniqueCharactersFromInput("");
    AddUniqueCharactersFromInput(nullptr);
    EXPECT_EQ(used(), before);

    mRoot.RunFrames(3);
    const int32_t frame = GetFrameCount();
    EXPECT_FALSE(HaveUniqueCharactersChanged(frame));
    AddUniqueCharactersFromInput("\xc3\xa9");  // é
    EXPECT_NE(used().find("\xc3\xa9"), std::string::npos);
    // The question is whether the set grew strictly later than the given frame: growth at frame 3
    // answers no for 3 and yes for 2.
    EXPECT_FALSE(HaveUniqueCharactersChanged(frame)) << "grew at this very frame";
    EXPECT_TRUE(HaveUniqueCharactersChanged(frame - 1));
    mRoot.RunFrames(1);
    AddUniqueCharactersFromInput("\xc3\xa9");
    EXPECT_FALSE(HaveUniqueCharactersChanged(frame)) << "nothing new: the set did not grow";
}

} // namespace
