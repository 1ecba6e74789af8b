/*
 * Drops thirty generated PNG frames on an empty scene in a temporary copy of the sample project,
 * then checks the playing picture, the progress bar and the written file. The fixture makes and
 * deletes the copy, and its helpers write the frames, list them in order and read the compression
 * back from disk. The order matters: the frames exist before the drop, loading ends before
 * pictures are compared, and the bar has closed before the file is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/CommandContext.h"
#include "api/FlipbookCommands.h"
#include "api/SelectionCommands.h"
#include "assets/AssetDatabase.h"
#include "assets/FlipbookAsset.h"
#include "assets/ImageAsset.h"
#include "components/FlipbookComponent.h"
#include "input/CameraManager.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"
#include "support/FlipbookFile.h"
#include "support/ProgressRecorder.h"
#include "support/SceneScreenshotFixture.h"

namespace {

namespace fs = std::filesystem;
using KS::FlipbookAsset;
using KS::Handle;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kSide = 48;
constexpr int kFrames = 30;

class FlipbookDropScreenshotTest : public SceneScreenshotFixture {
protected:
    void SetUp() override
    {
        SceneScreenshotFixture::SetUp();
        // A run with the same seed gets the same folder, so leftovers of an aborted run are
        // removed first; a plain recursive copy fails on files that already exist.
        mProject = fs::temp_directory_path() /
                   ("flipbook-drop-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        fs::remove_all(mProject);
        fs::copy(KS_SAMPLE_PROJECT, mProject, fs::copy_options::recursive);
    }
    void TearDown() override
    {
        SceneScreenshotFixture::TearDown();
        fs::remove_all(mProject);
    }

    // Walk frame i: a teal square on a clear ground that steps right and
    // changes from dark to pale as the walk goes on.
    void WriteFrame(const EditorTestRoot& root, int i) const
    {
        Handle<KS::ImageAsset> image(KS::ObjectTracker::GetInstance()->CreateObject<KS::ImageAsset>(root.Pool()));
        // The trailing parentheses zero the array, which makes every pixel outside the square
        // fully transparent.
        uint8_t* pixels = new uint8_t[kSide * kSide * 4]();
        const int left = i;
        for (int y = 12; y < 36; ++y) {
            for (int x = left; x < left + 18; ++x) {
                const uint8_t colour[4] = {uint8_t(20 + 6 * i), uint8_t(120 + 4 * i), uint8_t(140 + 3 * i), 255};
                std::memcpy(pixels + (y * kSide + x) * 4, colour, 4);
            }
        }
        image->SetRawData(pixels, kSide, kSide, 4);
        const KS::ByteBuffer png = image->CompressPNG();
        char name[32];
        // Two digits keep text order equal to walk order: walk_02 sorts before walk_10, where
        // walk_2 would sort after it.
        std::snprintf(name, sizeof(name), "walk_%02d.png", i);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement. The Walk folder has to exist already, because a failed open goes unreported
        // here.
        std::ofstream(mProject / "Walk" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.Data()), std::streamsize(png.Size()));
    }
    // Every item of the folder, sorted by name, as the stage hands a dropped folder over.
    std::vector<std::string> FolderItems() const
    {
        std::vector<std::string> items;
        for (const fs::directory_entry& entry : fs::directory_iterator(mProject / "Walk")) {
            items.push_back(entry.path().string());
        }
        // A directory iterator gives its entries in no specified order.
        std::sort(items.begin(), items.end());
        return items;
    }
    float CompressionOnDisk(const EditorTestRoot& root) const
    {
        return FlipbookCompressionOnDisk(mProject / "Walk.flip", root.Pool());
    }
    // Frames until the host's bar has closed so many times.
    void RunUntilHidden(const ProgressRecorder& progress, int hides)
    {
        for (int frame = 0; frame < 100000 && progress.Count(ProgressRecorder::kHide) < hides; ++frame) {
            RunFrames(1);
        }
        ASSERT_EQ(progress.Count(ProgressRecorder::kHide), hides);
    }

    fs::path mProject;
};

// Thirty walk frames dropped on the stage of the sample become one flipbook
// that plays while selected; "Apply" at another compression writes its file again.
TEST_F(FlipbookDropScreenshotTest, ADroppedFolderOfWalkFramesPlaysAndAppliesANewCompression)
{
    // Stands before the root, so it is there for the first call of the bar and is destroyed after
    // the root.
    ProgressRecorder progress;
    EditorTestRoot root;
    ASSERT_TRUE(root.LoadProject((mProject / "Sample.ksp").string()));
    KS::Project& project = *root.Root().Get<KS::Project>();
    project.mStageWidth = kWidth;
    project.mStageHeight = kHeight;
    project.mOriginLocation = KS::ViewportSettings::kOriginBottomLeft;
    project.SyncViewportToDevice();
    ASSERT_TRUE(root.SelectEmptyScene());
    fs::create_directories(mProject / "Walk");
    for (int i = 0; i < kFrames; ++i) {
        WriteFrame(root, i);
    }
    UseRoot(root.Pool(), kWidth, kHeight);
    root.Root().Get<KS::CameraManager>()->ResetPan();

    const std::vector<std::string> items = FolderItems();
    // These pointers borrow the text of the strings in items, which must stay unchanged until the
    // drop has taken them.
    std::vector<const char*> paths;
    for (const std::string& item : items) {
        paths.push_back(item.c_str());
    }
    // With the origin at the bottom left, the drop point (80, 60) is the middle of the 160 by 120
    // stage.
    CreateAndAddFlipbookToScene(paths.data(), int32_t(paths.size()), kWidth / 2, kHeight / 2, 0.7f);
    ASSERT_EQ(GetSelectedCount(), 1);
    Handle<FlipbookAsset> flipbook =
        KS::Command::Resolve<KS::GameObject>(GetSelectedID(0))->GetComponent<KS::FlipbookComponent>()->GetAsset();
    // The frames land in one frame's main-thread work; the playing picture counts from there.
    for (int frame = 0; frame < 100000 && !flipbook->Loaded(); ++frame) {
        RunFrames(1);
    }
    ASSERT_TRUE(flipbook->Loaded());
    ASSERT_EQ(flipbook->GetFrameCount(), size_t(kFrames));
    RunFrames(1);
    // Taken one frame after loading ends, as the start from which the fixed count below is
    // measured; another count would show another walk frame than the golden.
    const std::vector<uint8_t> shownFirst = Image();
    // Selected, it plays from its first shown frame: a fixed count of frames later, a fixed picture.
    RunFrames(20);
    EXPECT_NE(Image(), shownFirst) << "the walk moved on";
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "flipbook_dropped_walk.png")));
    RunUntilHidden(progress, 1);
    // Copied before the second compression, so the last call here is the hide of the first one.
    const std::vector<ProgressRecorder::Call> calls = progress.Calls();
    EXPECT_EQ(calls.front().kind, ProgressRecorder::kShow);
    EXPECT_EQ(calls.front().text, "Compressing Flipbook");
    EXPECT_EQ(calls.back().kind, ProgressRecorder::kHide);
    // The call before the hide carries the last frame's index over the count, 29 / 30 or about
    // 0.967, so the bar does not reach 1.
    EXPECT_FLOAT_EQ(calls[calls.size() - 2].fraction, float(kFrames - 1) / float(kFrames)) << "the bar ran to its last frame";

    const auto written = fs::last_write_time(mProject / "Walk.flip");
    // Proves the file holds 0.7 beforehand, so that 0.35 further down can come only from a
    // rewrite.
    ASSERT_FLOAT_EQ(CompressionOnDisk(root), 0.7f);
    RecompressFlipbook("Walk.flip", 0.35f);
    RunUntilHidden(progress, 2);
    RunFrames(2);
    EXPECT_FLOAT_EQ(flipbook->GetTolerance(), 0.35f);
    EXPECT_FLOAT_EQ(CompressionOnDisk(root), 0.35f);
    // Equal times pass, since a coarse file clock may give both writes the same stamp; the value
    // read from disk is the real proof.
    EXPECT_GE(fs::last_write_time(mProject / "Walk.flip"), written);
}

} // namespace
