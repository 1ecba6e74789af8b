/*
 * Checks flipbooks inside a scene: the processor that advances them and hands their frames to
 * image components, the move of legacy scene entries into flipbook files, and the loader job that
 * encodes image files into a flipbook. The fixtures build on each other: the player scene, the
 * same scene in editor mode, and the editor scene with image files on disk. Processor tests
 * advance time with Frame, which ticks the scene and then runs the processor. Legacy tests build
 * an archive entry by hand and deserialize it, and job tests call Setup, then one
 * ProcessSingleItem per path, then update the job manager to finish on the main thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/AssetDatabase.h"
#include "assets/FlipbookAssetImportSettings.h"
#include "assets/ImportSettingsSource.h"
#include "assets/ImageAsset.h"
#include "components/ComponentScene.h"
#include "components/FlipbookComponent.h"
#include "components/FlipbookLoaderJob.h"
#include "components/FlipbookProcessor.h"
#include "components/FlipbookTestSupport.h"
#include "components/RenderImageComponent.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/JobManager.h"
#include "core/StringObject.h"
#include "core/TempFolder.h"

namespace {

using FlipbookTest::MarkOf;
using FlipbookTest::ShownMark;
using KS::FlipbookComponent;
using KS::GameObject;
using KS::Handle;

// A scene whose objects show flipbooks through their image components.
class FlipbookProcessorTest : public ::testing::Test {
protected:
    // The mode is a parameter so that the editor fixture can reuse everything here; the scene's
    // project folder is the temporary one.
    explicit FlipbookProcessorTest(int32_t mode = KS::AppRoot::kModePlayer) : mScene(mode, mFolder.Path()) {}

    // Answers the object and passes its flipbook component out through the reference. The asset
    // has ten looping frames at 10 per second, so a frame lasts 0.1 s in the tests that use it.
    Handle<GameObject> AddFlipbook(Handle<FlipbookComponent>& flipbook, bool withImage = true)
    {
        Handle<GameObject> object = mScene.AddObjectWith<FlipbookComponent>({}, &flipbook);
        if (withImage) {
            object->AddComponent<KS::RenderImageComponent>();
        }
        flipbook->SetAsset(FlipbookTest::MakeFlipbook(mScene.Pool(), 10, 10.0f, true));
        return object;
    }
    // Takes a delta, unlike RenderFrame, which takes an absolute time. The tick comes first so
    // that the processor works with the new time.
    void Frame(float delta)
    {
        mScene.Tick(delta);
        mScene.Processor<KS::FlipbookProcessor>('FLIP')->Process();
    }
    // Reads the mark through the image component instead of the flipbook, so it also proves that
    // the processor passed the frame image on. The object must have an image component.
    static int32_t ImageMark(const Handle<GameObject>& object)
    {
        return ShownMark(object->GetComponent<KS::RenderImageComponent>()->GetImage());
    }

    // The folder is declared before the scene because members are constructed in that order: the
    // scene's constructor needs the path, and the folder must outlive the scene.
    TempFolder mFolder;
    ComponentScene mScene;
};

// In editor mode the selection decides whether a flipbook plays, and legacy entries may be written
// to the project folder.
class FlipbookEditorTest : public FlipbookProcessorTest {
protected:
    FlipbookEditorTest() : FlipbookProcessorTest(KS::AppRoot::kModeEditor) {}
};

TEST_F(FlipbookProcessorTest, TheImageComponentShowsTheFrameImage)
{
    Handle<FlipbookComponent> flipbook;
    Handle<GameObject> object = AddFlipbook(flipbook);
    Frame(0.0f);
    flipbook->Play(0.0f);
    Frame(0.25f);
    ASSERT_TRUE(flipbook->GetFrameImage().Valid());
    // The component must hold the very same image object, not a copy with equal pixels.
    EXPECT_TRUE(object->GetComponent<KS::RenderImageComponent>()->GetImage().Equal(flipbook->GetFrameImage()));
    EXPECT_EQ(ImageMark(object), MarkOf(2));

    // The second object is like the first except for the missing image component, so that alone
    // accounts for the missing frame image.
    Handle<FlipbookComponent> hidden;
    AddFlipbook(hidden, false);
    Frame(0.1f);
    EXPECT_FALSE(hidden->GetFrameImage().Valid()) << "without an image component nothing advances";
}

TEST_F(FlipbookProcessorTest, DisablingPausesAndEnablingResumesAtTheSameFrame)
{
    Handle<FlipbookComponent> flipbook;
    Handle<GameObject> object = AddFlipbook(flipbook);
    Frame(0.0f);
    flipbook->Play(0.0f);
    Frame(0.25f);
    // Changing the flag pauses nothing by itself; the processor notices it in the next frame. That
    // frame moves the clock 0.1 s on, but the index stays at 2.
    object->SetEnabledFlag(false);
    Frame(0.1f);
    EXPECT_TRUE(flipbook->IsPaused());
    Frame(2.0f);
    object->SetEnabledFlag(true);
    // A frame of zero length lets the processor resume the flipbook without adding time. The clock
    // has moved 2.1 s since the object was disabled, yet the next 0.1 s brings just one step, from
    // 2 to 3.
    Frame(0.0f);
    EXPECT_FALSE(flipbook->IsPaused());
    EXPECT_EQ(flipbook->GetFrameIndex(), 2);
    Frame(0.1f);
    EXPECT_EQ(flipbook->GetFrameIndex(), 3) << "the disabled time is not caught up";

    // The same off and on again after Stop: resuming is meant for a flipbook that was paused while
    // running, so this one must stay stopped.
    flipbook->Stop();
    object->SetEnabledFlag(false);
    Frame(0.1f);
    object->SetEnabledFlag(true);
    Frame(0.1f);
    EXPECT_FALSE(flipbook->IsRunning()) << "a stopped flipbook is not resumed";
}

TEST_F(FlipbookEditorTest, ItPlaysWhileSelectedAndStopsOnFrameZeroWhenNot)
{
    Handle<FlipbookComponent> flipbook;
    Handle<GameObject> object = AddFlipbook(flipbook);
    Frame(0.0f);
    // Half a second would be five frames if an unselected flipbook played.
    Frame(0.5f);
    EXPECT_EQ(flipbook->GetFrameIndex(), 0);
    mScene.Selection().SetSelection(object);
    // The zero-length frame lets the processor see the selection and start playing at the present
    // clock time, so the 0.25 s that follow lead to frame 2 and the time before the selection does
    // not count.
    Frame(0.0f);
    EXPECT_TRUE(flipbook->IsRunning());
    Frame(0.25f);
    EXPECT_EQ(ImageMark(object), MarkOf(2));
    // An empty handle clears the selection; the next frame then stops the flipbook, which also
    // puts frame 0 back into the image.
    mScene.Selection().SetSelection(Handle<GameObject>());
    Frame(0.1f);
    EXPECT_FALSE(flipbook->IsRunning());
    EXPECT_EQ(ImageMark(object), MarkOf(0));
}

// ---- A flipbook stored inside an older scene entry ----

constexpr int32_t kLegacyFrames = 3;

// Builds an entry in the legacy layout: a fixed-size record, then one 'RLEF' child per frame and
// one 'APID' child per input name. The index of the entry comes back through the reference.
Handle<KS::Archive> LegacyEntry(int32_t pool, const std::vector<std::string>& inputs, int32_t& entry)
{
    Handle<KS::Archive> archive(KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(pool));
    // Zeroed first, because the fields below do not fill the whole record.
    uint8_t record[KS::FlipbookAsset::kLegacyRecordSize] = {};
    KS::StoreLittleEndian32(record, kLegacyFrames);
    const float rate = 10.0f;
    std::memcpy(record + 4, &rate, 4);
    // The height comes before the width in this record; swapping them would give 2 x 4 frames with
    // the same byte count.
    KS::StoreLittleEndian32(record + 16, FlipbookTest::kHeight);
    KS::StoreLittleEndian32(record + 20, FlipbookTest::kWidth);
    KS::StoreLittleEndian32(record + 24, 4);
    // The loop flag: assets read from this record are expected to loop.
    record[28] = 1;
    entry = archive->Add('FLIP', -1, record, sizeof(record), true);
    // The order of the children is the order of the frames, and it matters because each frame is
    // encoded against the one before.
    for (const KS::ByteBuffer& frame : FlipbookTest::EncodeFrames(kLegacyFrames)) {
        archive->Add('RLEF', entry, frame.Data(), frame.Size(), true);
    }
    for (const std::string& input : inputs) {
        // The extra byte stores the terminating null along with the name.
        archive->Add('APID', entry, input.c_str(), input.size() + 1, true);
    }
    return archive;
}

// Deserialize alone has to yield a usable flipbook: the callers check its asset and its frame
// image without rendering first.
Handle<FlipbookComponent> ReadLegacy(int32_t pool, const std::vector<std::string>& inputs)
{
    int32_t entry = -1;
    Handle<KS::Archive> archive = LegacyEntry(pool, inputs, entry);
    Handle<FlipbookComponent> flipbook(static_cast<FlipbookComponent*>(FlipbookComponent::Factory(pool)));
    flipbook->Deserialize(archive, entry);
    return flipbook;
}

TEST_F(FlipbookEditorTest, ALegacyEntryMovesIntoAFlipbookFileOfItsOwn)
{
    Handle<FlipbookComponent> flipbook = ReadLegacy(mScene.Pool(), {"walk/01.png", "walk/02.png"});
    ASSERT_TRUE(flipbook->GetAsset().Valid());
    // The name comes from the folder of the input images, so "walk/01.png" gives "walk.flip".
    EXPECT_EQ(flipbook->GetAsset()->GetPathCopy(), "walk.flip");
    EXPECT_EQ(ShownMark(flipbook->GetFrameImage()), MarkOf(0));
    // The database must answer the same asset object, so that others who ask for this path share
    // it.
    EXPECT_TRUE(mScene.Database().GetAsset("walk.flip").Equal(flipbook->GetAsset()));

    const std::string written = AssetTest::ReadFile(mFolder / "walk.flip");
    ASSERT_FALSE(written.empty());
    // A separate asset decodes the bytes from disk, so the checks below depend on the file and not
    // on the asset in memory.
    Handle<KS::FlipbookAsset> reread = mScene.Make<KS::FlipbookAsset>();
    KS::ByteBuffer copy = KS::ByteBuffer::Allocate(written.size());
    std::memcpy(copy.Data(), written.data(), written.size());
    reread->DecodeRawData(copy);
    EXPECT_EQ(reread->GetFrameCount(), size_t(kLegacyFrames));
    EXPECT_EQ(reread->GetWidth(), FlipbookTest::kWidth);

    // Read again (the scene was not saved): the file it wrote may be replaced.
    Handle<FlipbookComponent> again = ReadLegacy(mScene.Pool(), {"walk/01.png"});
    EXPECT_EQ(again->GetAsset()->GetPathCopy(), "walk.flip");
}

// Stores import settings for a path in the pool's settings source, replacing earlier ones, and
// answers them.
Handle<KS::FlipbookAssetImportSettings> RecordSettings(int32_t pool, const char* path, float rate, bool loop,
                                                      bool removeFringing = false)
{
    Handle<KS::FlipbookAssetImportSettings> settings(
        KS::ObjectTracker::GetInstance()->CreateObject<KS::FlipbookAssetImportSettings>(pool));
    settings->mFramesPerSecond = rate;
    settings->mLoop = loop;
    settings->mRemoveAlphaFringing = removeFringing;
    KS::ImportSettingsSource::OfPool(pool)->SetImportSettingsForFile(path, Handle<KS::AssetImportSettings>(settings.Get()));
    return settings;
}

// The flipbook file keeps no rate or loop, so the project's settings for it
// carry the legacy record's (10 frames per second, looping), replacing any the
// file had; a fresh load of the file plays as the scene entry did.
TEST_F(FlipbookEditorTest, AMovedLegacyFlipbookKeepsItsRateAndLoopWhenLoadedAgain)
{
    // The order of the passes matters: they share one project, so only the first can start without
    // settings for the file. The second begins with 4 frames per second and no loop, which the
    // legacy values have to replace.
    for (const bool hadSettings : {false, true}) {
        if (hadSettings) {
            RecordSettings(mScene.Pool(), "walk.flip", 4.0f, false);
        }
        ASSERT_EQ(ReadLegacy(mScene.Pool(), {"walk/01.png"})->GetAsset()->GetPathCopy(), "walk.flip");

        // A new asset that knows only its path, so its rate and loop can come from nowhere but the
        // stored settings.
        Handle<KS::FlipbookAsset> reloaded = mScene.Make<KS::FlipbookAsset>();
        reloaded->SetPath("walk.flip");
        mScene.Database().LoadAsset(Handle<KS::Asset>(reloaded.Get()), true);
        ASSERT_TRUE(reloaded->Loaded()) << hadSettings;
        EXPECT_EQ(reloaded->GetFramesPerSecond(), 10.0f) << hadSettings;
        EXPECT_TRUE(reloaded->GetLoop()) << hadSettings;

        Handle<FlipbookComponent> flipbook(
            static_cast<FlipbookComponent*>(FlipbookComponent::Factory(mScene.Pool())));
        flipbook->SetAsset(reloaded);
        flipbook->RenderFrame(0.0f);
        flipbook->Play(0.0f);
        // At 10 frames per second 0.15 s is frame 1; at the 4 per second recorded before it would
        // still be frame 0.
        flipbook->RenderFrame(0.15f);
        EXPECT_EQ(ShownMark(flipbook->GetFrameImage()), MarkOf(1)) << hadSettings;
        // Four frames have passed by 0.45 s, and with three frames in the loop 4 - 3 = 1. Without
        // loop the last frame, 2, would be shown.
        flipbook->RenderFrame(0.45f);
        EXPECT_EQ(ShownMark(flipbook->GetFrameImage()), MarkOf(1)) << "wrapped round, " << hadSettings;
    }
}

// Names that climb out of the project, lead out through a link, land in the
// engine's folder, are empty or would replace a file that is no flipbook are
// refused: the flipbook plays from memory and no file changes.
TEST_F(FlipbookEditorTest, AHostileLegacyNameWritesNothing)
{
    TempFolder outside;
    ASSERT_TRUE(AssetTest::WriteFile(outside / "victim.txt", "keep me"));
    // The link lies inside the project under the name that the input "escape/1.png" leads to, but
    // its target is outside.
    std::filesystem::create_symlink(outside / "victim.txt", mFolder / "escape.flip");
    ASSERT_TRUE(AssetTest::WriteFile(mFolder / "Start.flip", "a scene, not a flipbook"));
    // The folder's own name lets the first case reach it by a relative path, one level up from the
    // project.
    const std::string outsideName = std::filesystem::path(outside.Path()).filename().string();
    struct Case {
        std::vector<std::string> inputs;
        const char* label;
    };
    // The folder part of each input becomes the file name: "Start/1.png" would write "Start.flip",
    // which already exists as something else, and the absolute input would write "abs.flip" in the
    // outside folder. The last case has no input to derive a name from.
    for (const Case& c : {Case{{"../" + outsideName + "/victim/1.png"}, "climbs out"},
                          Case{{outside.Path() + "/abs/1.png"}, "absolute outside"},
                          Case{{"escape/1.png"}, "link leading out"},
                          Case{{"Start/1.png"}, "not a flipbook"},
                          Case{{"__Internal/x/1.png"}, "engine folder"},
                          Case{{}, "no input files"}}) {
        Handle<FlipbookComponent> flipbook = ReadLegacy(mScene.Pool(), c.inputs);
        ASSERT_TRUE(flipbook->GetAsset().Valid()) << c.label;
        // With a start position of 0, rfind matches at the front only, so this tests for a prefix.
        // The temporary name shows that the asset got no file.
        EXPECT_EQ(flipbook->GetAsset()->GetPathCopy().rfind("Flipbook Temp (", 0), 0u) << c.label;
        EXPECT_EQ(ShownMark(flipbook->GetFrameImage()), MarkOf(0)) << c.label;
    }
    // Checked after all the cases, so a write by any of them shows up, whether it changed a file
    // or made a new one.
    EXPECT_EQ(AssetTest::ReadFile(outside / "victim.txt"), "keep me");
    EXPECT_EQ(AssetTest::ReadFile(mFolder / "Start.flip"), "a scene, not a flipbook");
    EXPECT_FALSE(std::filesystem::exists(outside / "abs.flip"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(outside.Path()) / "victim.flip"));
}

// The same entry that the editor moves into "walk.flip" must leave the project folder as it was in
// player mode.
TEST_F(FlipbookProcessorTest, APlayerPlaysALegacyEntryFromMemoryWithoutWritingIt)
{
    Handle<FlipbookComponent> flipbook = ReadLegacy(mScene.Pool(), {"walk/01.png"});
    EXPECT_FALSE(std::filesystem::exists(mFolder / "walk.flip"));
    EXPECT_EQ(flipbook->GetStartTime(), 0.0f) << "counts as playing";
}

// ---- The loader job ----

void WritePng(const std::string& path, int32_t frame)
{
    // Writes the test frame with the given index as a PNG, so the loader job has real image files
    // to decode.
    Handle<KS::ImageAsset> image(KS::ObjectTracker::GetInstance()->CreateObject<KS::ImageAsset>(0));
    std::vector<uint8_t> pixels = FlipbookTest::FramePixels(frame);
    auto* buffer = new uint8_t[pixels.size()];
    std::memcpy(buffer, pixels.data(), pixels.size());
    image->SetRawData(buffer, FlipbookTest::kWidth, FlipbookTest::kHeight, 4);
    KS::ByteBuffer png = image->CompressPNG();
    // The size is passed explicitly because PNG data contains null bytes. A failed ASSERT_TRUE
    // leaves only this function, which must therefore return void; the caller's loop goes on, with
    // the test marked as failed.
    ASSERT_TRUE(AssetTest::WriteFile(path, std::string(reinterpret_cast<const char*>(png.Data()), png.Size())));
}

// Builds on the editor fixture because a finished job writes its flipbook file into the project.
class FlipbookLoaderJobTest : public FlipbookEditorTest {
protected:
    // Image k shows frame k, and the paths come back in that order, relative to the project. Their
    // common folder "run" gives the flipbook its name, "run.flip"; a second call overwrites the
    // same files.
    std::vector<Handle<KS::StringObject>> WriteFrames(int32_t count)
    {
        std::filesystem::create_directories(mFolder / "run");
        std::vector<Handle<KS::StringObject>> paths;
        for (int32_t k = 0; k < count; ++k) {
            const std::string name = "run/" + std::to_string(k) + ".png";
            WritePng(mFolder / name, k);
            paths.push_back(KS::StringObject::CreateFromCString(name.c_str(), mScene.Pool()));
        }
        return paths;
    }
};

// n paths take n steps: n - 1 frames and one finishing step; the progress
// is k / n while path k is encoded and 1 once done.
TEST_F(FlipbookLoaderJobTest, ProgressRunsOverThePathsAndTheAssetFillsOnTheMainThread)
{
    // One path is the smallest run: Setup encodes its only frame and the single step just
    // finishes. With four paths the progress reads 0, 0.25, 0.5, 0.75 and then 1.
    for (const int32_t count : {1, 4}) {
        Handle<KS::FlipbookLoaderJob> job = mScene.Make<KS::FlipbookLoaderJob>();
        Handle<KS::FlipbookAsset> asset = job->Setup(WriteFrames(count), 0.0f);
        ASSERT_TRUE(asset.Valid());
        EXPECT_EQ(asset->GetPathCopy().rfind("Flipbook Processing (", 0), 0u);
        EXPECT_EQ(job->PrecentComplete(), 0.0f);
        EXPECT_EQ(job->GetEncodedFrameCount(), 1u) << "Setup encodes the first frame";
        for (int32_t step = 1; step < count; ++step) {
            job->ProcessSingleItem();
            EXPECT_FALSE(job->Done());
            EXPECT_FLOAT_EQ(job->PrecentComplete(), float(step) / float(count));
        }
        job->ProcessSingleItem();
        EXPECT_TRUE(job->Done());
        EXPECT_EQ(job->PrecentComplete(), 1.0f);
        EXPECT_FALSE(asset->Loaded()) << "the frames reach the asset on the main thread";

        // The job manager's update, called on the main thread, hands the frames over and gives the
        // asset its final path.
        mScene.Jobs().Update();
        ASSERT_TRUE(asset->Loaded()) << count;
        EXPECT_EQ(asset->GetFrameCount(), size_t(count));
        EXPECT_EQ(asset->GetWidth(), FlipbookTest::kWidth);
        EXPECT_EQ(asset->GetPathCopy(), "run.flip");
        EXPECT_TRUE(std::filesystem::exists(mFolder / "run.flip"));

        // The frames decode back to the images, each on top of the one before.
        Handle<FlipbookComponent> flipbook(
            static_cast<FlipbookComponent*>(FlipbookComponent::Factory(mScene.Pool())));
        flipbook->SetAsset(asset);
        // Sets the frame length to 0.1 s, which the time below relies on.
        asset->SetFramesPerSecond(10.0f);
        flipbook->RenderFrame(0.0f);
        flipbook->Play(0.0f);
        // Four images give 0.31 s, which is frame 3; one image gives 0.01 s, which is frame 0. The
        // extra 0.01 s keeps the time clear of the frame boundary. Three steps are also the most
        // that one call takes without loop, so more images would need more calls.
        flipbook->RenderFrame(float(count - 1) * 0.1f + 0.01f);
        EXPECT_EQ(ShownMark(flipbook->GetFrameImage()), MarkOf(std::min(count - 1, 3)));
    }
}

// The file's settings give the new flipbook its rate and loop at once and
// decide the fringe removal; a file without settings gets the defaults.
TEST_F(FlipbookLoaderJobTest, TheFileSettingsGiveRateLoopAndFringeRemoval)
{
    Handle<KS::FlipbookLoaderJob> job = mScene.Make<KS::FlipbookLoaderJob>();
    Handle<KS::FlipbookAsset> fresh = job->Setup(WriteFrames(2), 0.0f);
    // Setup alone must have created the settings; no step of the job has run yet.
    Handle<KS::AssetImportSettings> made = mScene.Database().GetImportSettings("run.flip");
    ASSERT_TRUE(made.Valid());
    EXPECT_EQ(made->GetTypeIdentifier(), int32_t('FAIS'));
    EXPECT_EQ(fresh->GetFramesPerSecond(), KS::FlipbookAssetImportSettings::kDefaultFramesPerSecond);
    EXPECT_FALSE(fresh->GetLoop());

    // Each value differs from the defaults seen above, so a match can only come from these
    // settings.
    RecordSettings(mScene.Pool(), "run.flip", 12.0f, true, true);
    // A new job is needed because the settings are taken up in Setup.
    job = mScene.Make<KS::FlipbookLoaderJob>();
    Handle<KS::FlipbookAsset> asset = job->Setup(WriteFrames(2), 0.0f);
    EXPECT_EQ(asset->GetFramesPerSecond(), 12.0f);
    EXPECT_TRUE(asset->GetLoop());
    job->ProcessSingleItem();
    job->ProcessSingleItem();
    mScene.Jobs().Update();
    ASSERT_TRUE(asset->Loaded());
    EXPECT_TRUE(asset->GetDilate()) << "the settings' fringe removal was used";
    // Checked again after the update, because filling the asset must not reset the rate that Setup
    // gave it.
    EXPECT_EQ(asset->GetFramesPerSecond(), 12.0f);
}

TEST_F(FlipbookLoaderJobTest, AnAbortedJobLeavesTheAssetUntouched)
{
    Handle<KS::FlipbookLoaderJob> job = mScene.Make<KS::FlipbookLoaderJob>();
    Handle<KS::FlipbookAsset> asset = job->Setup(WriteFrames(3), 0.0f);
    job->ProcessSingleItem();
    job->SetAborted(true);
    // One frame and the finishing step were still to come; after the abort a single call ends the
    // job instead.
    job->ProcessSingleItem();
    EXPECT_TRUE(job->Done());
    // The update would normally fill the asset and name its file, so it has to run before the
    // checks can show that neither happened.
    mScene.Jobs().Update();
    EXPECT_FALSE(asset->Loaded());
    EXPECT_FALSE(std::filesystem::exists(mFolder / "run.flip"));
}

} // namespace
