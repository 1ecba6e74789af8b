/*
 * Writes small tagged Aseprite files into a project folder, drops them into an editor scene and
 * checks what the objects' frame animations hold after a load, a rewrite or a failure. Some tests
 * load the file first so that dropping it imports at once; others hold the load back, add objects
 * while the asset counts as loading, then release it and run frames until the loading indicator
 * ends. The number of event receivers under the asset's ID tells whether the re-import is still
 * waiting, so tests compare counts taken before and after an arrival.
 */
#include "api/AsepriteReimport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../assets/AsepriteTestSupport.h"
#include "PictureFolder.h"
#include "api/AssetStatusCommands.h"
#include "api/CommandContext.h"
#include "api/ConstructionCommands.h"
#include "api/SelectionCommands.h"
#include "assets/AsepriteAsset.h"
#include "assets/AssetDatabase.h"
#include "assets/ImageAsset.h"
#include "assets/LoadImageAsset.h"
#include "components/FrameAnimationComponent.h"
#include "components/RenderImageComponent.h"
#include "core/EventManager.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"

namespace {

namespace fs = std::filesystem;
using KS::FrameAnimationComponent;
using KS::GameObject;
using KS::Handle;

// Objects made from Aseprite files of a project on disk, in an editor root
// whose assets load on worker threads.
class AsepriteReimportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mRoot.SelectEmptyScene()); }

    // The number of tags becomes the number of sequences the tests later expect, so {"Idle",
    // "Walk"} leads to two. The stream is a temporary that closes at the end of its statement, so
    // the bytes are written out before the next call reads the file.
    void WriteSprite(const char* name, const std::vector<std::string>& tags) const
    {
        const std::vector<uint8_t> bytes = AsepriteTest::TaggedSprite(tags);
        std::ofstream(mFolder.Path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Handle<GameObject> AddSprite(const char* path) const
    {
        // The new object is found through the selection, which the command leaves on what it made;
        // a selection of another size gives an empty handle.
        AddImageToScene(path, 0, 0);
        return GetSelectedCount() == 1 ? KS::Command::Resolve<GameObject>(GetSelectedID(0)) : Handle<GameObject>();
    }
    static Handle<FrameAnimationComponent> Animation(const Handle<GameObject>& object)
    {
        return object.Valid() ? object->GetComponent<FrameAnimationComponent>() : Handle<FrameAnimationComponent>();
    }
    Handle<KS::Asset> AssetAt(const char* path) const
    {
        return mRoot.Root().Get<KS::AssetDatabase>()->GetAsset(path);
    }
    // Everything waiting for news of the asset: each object's image component, and the re-import.
    size_t Receivers(const char* path) const
    {
        Handle<KS::Asset> asset = AssetAt(path);
        return asset.Valid() ? mRoot.Root().Get<KS::EventManager>()->GetReceivers(asset->GetUniqueID()).size() : 0;
    }
    // The file's asset, registered with its load held back as if queued
    // already, so objects find it loading for as long as the test wants.
    Handle<KS::AsepriteAsset> HeldBack(const char* path) const
    {
        Handle<KS::AsepriteAsset> asset =
            mRoot.Root().Get<KS::AssetDatabase>()->GetOrCreateAsset<KS::AsepriteAsset>(path);
        asset->SetLoadPending(true);
        return asset;
    }
    // Lets its load run on the workers.
    void Release(const Handle<KS::AsepriteAsset>& asset) const
    {
        // Cleared first, since a load marked as pending counts as queued already. The false asks
        // not to wait for the result, so callers go on to RunUntilLoadsEnd.
        asset->SetLoadPending(false);
        mRoot.Root().Get<KS::AssetDatabase>()->LoadAsset(Handle<KS::Asset>(asset.Get()), false);
    }
    void RunUntilLoadsEnd() const
    {
        // The frame limit turns a load that never ends into a failed check instead of a hang.
        for (int frame = 0; frame < 100000 && GetLoadInProgress(); ++frame) {
            mRoot.RunFrames(1);
        }
        mRoot.RunFrames(2);
    }

    // Declared before the folder, which is built with it, so it is constructed first and destroyed
    // last.
    EditorTestRoot mRoot;
    PictureFolder mFolder{mRoot, "aseprite-reimport"};
};

TEST_F(AsepriteReimportTest, ARewrittenFileReimportsKeepingWhatStillPlays)
{
    WriteSprite("hero.aseprite", {"Idle", "Walk", "Run", "Jump"});
    ASSERT_TRUE(KS::LoadImageAsset("hero.aseprite", true, mRoot.Pool())->Loaded());
    Handle<GameObject> walking = AddSprite("hero.aseprite");
    Handle<GameObject> jumping = AddSprite("hero.aseprite");
    Handle<GameObject> resting = AddSprite("hero.aseprite");
    ASSERT_EQ(Animation(walking)->GetSequenceCount(), 4) << "a loaded file re-imports at once";
    // One object per outcome: 1 is still a sequence in the two-tag file, 3 is not, and 2 is
    // stopped before the rewrite.
    Animation(walking)->Play(1);
    Animation(jumping)->Play(3);
    Animation(resting)->Play(2);
    Animation(resting)->Stop();

    WriteSprite("hero.aseprite", {"Idle", "Walk"});
    // No frame runs between this and the checks, so the reload and the re-import must both be
    // finished when it returns.
    RefreshAsset("hero.aseprite");

    struct Case {
        const char* name;
        Handle<GameObject> object;
        int32_t sequence;
        bool playing;
    };
    const Case cases[] = {
        {"a playing sequence the file keeps restarts", walking, 1, true},
        {"a playing sequence the file lost shows frame 0", jumping, 3, false},
        {"a stopped one shows frame 0", resting, 2, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Handle<FrameAnimationComponent> animation = Animation(test.object);
        EXPECT_EQ(animation->GetSequenceCount(), 2);
        EXPECT_EQ(animation->GetCurrentFrame(), 0);
        // Sequence 1 lies within the two that remain (0 and 1), so it can be compared; 3 and 2 no
        // longer name one.
        if (test.playing) {
            EXPECT_TRUE(animation->IsPlaying());
            EXPECT_EQ(animation->GetCurrentSequence(), test.sequence);
        }
    }
}

TEST_F(AsepriteReimportTest, ObjectsDroppedWhileTheFileLoadsShareOneReceiverReleasedOnArrival)
{
    WriteSprite("crowd.aseprite", {"Idle", "Walk"});
    Handle<KS::AsepriteAsset> asset = HeldBack("crowd.aseprite");
    std::vector<Handle<GameObject>> objects{AddSprite("crowd.aseprite")};
    // Taken with one object there: its image's receiver and the re-import's. If that is 2, four
    // more objects make 6 and the arrival leaves 5, one for each image.
    const size_t first = Receivers("crowd.aseprite");
    for (int i = 0; i < 4; ++i) {
        objects.push_back(AddSprite("crowd.aseprite"));
    }
    EXPECT_EQ(Receivers("crowd.aseprite"), first + 4) << "each later object adds its image's receiver alone";
    Release(asset);
    RunUntilLoadsEnd();
    EXPECT_EQ(Receivers("crowd.aseprite"), first + 4 - 1) << "the re-import's receiver is released";
    for (const Handle<GameObject>& object : objects) {
        EXPECT_EQ(Animation(object)->GetSequenceCount(), 2);
    }
}

// A damaged file decodes, failing, and is announced: its receiver goes. A
// missing one is never read, so nothing is announced (as for every asset):
// its one receiver waits, however often the file is dropped, until the file
// is there and refreshed. Either way the loading indicator ends.
TEST_F(AsepriteReimportTest, AFailedLoadKeepsNoPileOfReceiversAndEndsTheLoadingIndicator)
{
    std::ofstream(mFolder.Path() / "damaged.aseprite") << "not an aseprite file at all";
    struct Case {
        const char* path;
        bool released;
    };
    const Case cases[] = {{"damaged.aseprite", true}, {"missing.aseprite", false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path);
        Handle<KS::AsepriteAsset> asset = HeldBack(test.path);
        Handle<GameObject> object = AddSprite(test.path);
        ASSERT_TRUE(object.Valid());
        const size_t waiting = Receivers(test.path);
        Release(asset);
        RunUntilLoadsEnd();
        EXPECT_FALSE(GetLoadInProgress());
        EXPECT_FLOAT_EQ(GetLoadPercentComplete(), 1.0f);
        EXPECT_EQ(Animation(object)->GetSequenceCount(), 0);
        EXPECT_EQ(Receivers(test.path), waiting - (test.released ? 1 : 0));
        if (test.released) {
            continue;
        }
        AddSprite(test.path);
        RunUntilLoadsEnd();
        EXPECT_EQ(Receivers(test.path), waiting + 1) << "the second object's image alone";
        WriteSprite(test.path, {"Idle", "Walk"});
        RefreshAsset(test.path);
        mRoot.RunFrames(2);
        // If waiting is 2, the second object makes 3 and the release brings it back to 2.
        EXPECT_EQ(Receivers(test.path), waiting) << "released once the file came";
    }
}

TEST_F(AsepriteReimportTest, AnImageAssetAtAnAsepritePathGetsNoReimport)
{
    WriteSprite("real.aseprite", {"Idle", "Walk", "Run"});
    ASSERT_TRUE(KS::LoadImageAsset("real.aseprite", true, mRoot.Pool())->Loaded());
    Handle<GameObject> object = AddSprite("real.aseprite");
    Animation(object)->Play(2);
    // A plain picture under the .aseprite name, registered as an ImageAsset, shows that the
    // asset's type decides and not the extension.
    mFolder.WritePicture("fake.aseprite", 2, 2);
    Handle<KS::ImageAsset> image =
        mRoot.Root().Get<KS::AssetDatabase>()->GetOrCreateAsset<KS::ImageAsset>("fake.aseprite");
    ASSERT_TRUE(image.Valid());
    // The object now uses the picture while its animation still holds three sequences from
    // real.aseprite, so a mistaken re-import would show in them.
    object->GetComponent<KS::RenderImageComponent>()->SetImage(image);

    RefreshAsset("fake.aseprite");

    EXPECT_EQ(Animation(object)->GetSequenceCount(), 3) << "left as it was";
    EXPECT_EQ(Animation(object)->GetCurrentSequence(), 2);
}

} // namespace
