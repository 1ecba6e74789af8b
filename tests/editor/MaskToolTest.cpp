/*
 * Drives the mask tool on a small two-coloured image and checks the pixels in memory, the files on
 * disk, the asset's path and the undo history together. The fixture builds a project folder of its
 * own, saves the image there, shows it on a selected object and then switches to the mask tool. A
 * click or a press and release picks the colour to clear; the outcome is read back through Pixels,
 * Alpha and File. Error lines from the logger are gathered in sErrors, so tests can count them.
 */
#include "editor/MaskTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "assets/AssetDatabase.h"
#include "assets/ImageAsset.h"
#include "components/RenderImageComponent.h"
#include "editor/StageFixture.h"
#include "editor/UndoChangeImageBits.h"

namespace {

using KS::Editor;
using KS::GameObject;
using KS::Handle;
using KS::ImageAsset;
using KS::Vector2;

constexpr int32_t kSide = 16;
// Copied into the buffer as raw bytes, so on a little-endian machine this lands as R 0x40, G 0xA0,
// B 0x20, A 0xFF. Both colours start with alpha 255, which makes a cleared pixel easy to tell from
// an untouched one.
constexpr uint32_t kBackdrop = 0xFF20A040u;  // ABGR in memory order R, G, B, A
constexpr uint32_t kFigure = 0xFF0000C0u;

// Lives outside the fixture because the logger callback captures nothing and so cannot reach a
// member. It outlasts each test, which is why SetUp empties it.
std::vector<std::string> sErrors;

// A project folder with a 16 x 16 image: a backdrop around an 8 x 8 figure,
// shown at its pixel size by an object at (100, 100) selected with the mask tool.
class MaskToolTest : public StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        // The process id and the test's name keep runs at the same time, and tests within one run,
        // out of each other's files.
        mFolder = std::filesystem::temp_directory_path() /
                  ("ks-mask-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run that ended early may have left under the same name; a stale
        // mask file would change which path a new mask gets.
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder / "Images");
        // Has to be set before MakeImage, which saves its PNG under this folder.
        Assets().mRootFolder = mFolder.string() + "/";
        mImage = MakeImage("Images/hero.png");
        mObject = AddBox("Hero", {100, 100}, kSide / 2.0f);
        mObject->AddComponent<KS::RenderImageComponent>()->SetImage(mImage);
        Selection().SetSelection(mObject);
        // Copied while the image is still untouched; the undo and cancel checks compare against
        // it.
        mOriginal = Pixels();
        sErrors.clear();
        SetLoggerCallbacks(nullptr, [](const char* line) { sErrors.emplace_back(line); });
        SetMaskTool();
    }

    void TearDown() override
    {
        // Stops the lines logged after this test from landing in sErrors.
        SetLoggerCallbacks(nullptr, nullptr);
        std::filesystem::remove_all(mFolder);
    }

    KS::AssetDatabase& Assets() const { return *mRoot.Root().Get<KS::AssetDatabase>(); }

    // Creates the asset, fills it and also writes it to disk, so that tests can compare files as
    // well as pixels.
    Handle<ImageAsset> MakeImage(const char* path) const
    {
        Handle<ImageAsset> image = Assets().CreateAsset<ImageAsset>(path);
        uint8_t* pixels = new uint8_t[kSide * kSide * 4];
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                // Columns and rows 4 to 11 are the figure, which leaves a backdrop four pixels
                // wide on each side.
                const bool figure = x >= 4 && x < 12 && y >= 4 && y < 12;
                std::memcpy(pixels + (y * kSide + x) * 4, figure ? &kFigure : &kBackdrop, 4);
            }
        }
        image->SetRawData(pixels, kSide, kSide, 4);
        EXPECT_TRUE(KS::UndoChangeImageBits::SavePNG(image, path));
        return image;
    }

    std::vector<uint8_t> Pixels() const
    {
        // Returns a copy of level 0, so a result kept in a variable does not follow later changes
        // to the image.
        const ImageAsset::Image& level = mImage->GetImage(0);
        return std::vector<uint8_t>(level.pixels, level.pixels + level.ByteCount());
    }
    // Rows lie one after another with four bytes a pixel and alpha last: pixel (8, 8) has its
    // alpha at byte (8 * 16 + 8) * 4 + 3 = 547.
    uint8_t Alpha(int32_t x, int32_t y) const { return mImage->GetImage(0).pixels[(y * kSide + x) * 4 + 3]; }
    std::string File(const char* path) const
    {
        // A file that is missing gives an empty string and no error, so a test that needs the file
        // has to check for that.
        std::ifstream in(mFolder / path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The stage point over image pixel (x, y); rows count downward.
    static Vector2 OverPixel(float x, float y) { return {100 - kSide / 2.0f + x, 100 + kSide / 2.0f - y}; }

    std::filesystem::path mFolder;
    Handle<ImageAsset> mImage;
    Handle<GameObject> mObject;
    std::vector<uint8_t> mOriginal;
};

TEST_F(MaskToolTest, AClickClearsTheBackdropIntoANewFileAndUndoPutsImageAndSceneBack)
{
    const std::string before = mRoot.SerializedScene();
    const std::string originalFile = File("Images/hero.png");
    // The middle of pixel (1, 1), in the backdrop: stage point (93.5, 106.5).
    mInput.Click(OverPixel(1.5f, 1.5f));
    EXPECT_EQ(0, Alpha(0, 0));
    // The corner opposite the click, so clearing must reach well beyond the pixel that was picked.
    EXPECT_EQ(0, Alpha(15, 15));
    EXPECT_EQ(255, Alpha(8, 8)) << "the figure stays";
    EXPECT_EQ("Remove Image Color", LastStep());
    EXPECT_STREQ("Images/hero_transparentMask.png", mImage->GetPath());
    EXPECT_EQ(Editor::kMaskTool, Stage().GetCurrentTool());
    // Empty both when no pixel changed and when the new file was not written, so the one assertion
    // below covers either failure.
    const std::string masked = Pixels() == mOriginal ? "" : File("Images/hero_transparentMask.png");
    ASSERT_FALSE(masked.empty());
    EXPECT_EQ(originalFile, File("Images/hero.png")) << "the old file is left alone";
    const std::string after = mRoot.SerializedScene();
    const std::vector<uint8_t> maskedPixels = Pixels();

    ExpectRoundTrip(before, after);
    EXPECT_EQ(maskedPixels, Pixels());
    // Redo has to leave the same bytes on disk as the first masking did, not just the same pixels
    // in memory.
    EXPECT_EQ(masked, File("Images/hero_transparentMask.png"));
    ::Undo();
    EXPECT_EQ(mOriginal, Pixels());
    EXPECT_STREQ("Images/hero.png", mImage->GetPath());
    EXPECT_EQ(originalFile, File("Images/hero.png"));
    EXPECT_TRUE(mImage->NeedsUpload());
}

TEST_F(MaskToolTest, TheToleranceRisesByOneAFrameTowardsTheMousesDistance)
{
    const Vector2 press = OverPixel(1.5f, 1.5f);
    mInput.Press(press);
    mInput.DragTo(press + Vector2{30, 0});
    // The tolerance moves with frames and not with mouse events: ten frames after the press it is
    // 10, although the mouse is already 30 away.
    mRoot.RunFrames(10);
    EXPECT_FLOAT_EQ(10.0f, Stage().GetMaskTool().GetTolerance());
    // That makes 35 frames in all, five more than the distance allows, so the value has to stop at
    // 30.
    mRoot.RunFrames(25);
    EXPECT_FLOAT_EQ(30.0f, Stage().GetMaskTool().GetTolerance()) << "no further than the distance";
    mInput.DragTo(press + Vector2{5, 0});
    // The distance is now 5. One frame takes the tolerance from 30 to 28, not straight down to the
    // new distance.
    mRoot.RunFrames(1);
    EXPECT_FLOAT_EQ(28.0f, Stage().GetMaskTool().GetTolerance()) << "falling by two";
    mInput.Release(press + Vector2{5, 0});
    EXPECT_EQ("Remove Image Color", LastStep());
    EXPECT_FALSE(Stage().GetMaskTool().IsPicking());
}

TEST_F(MaskToolTest, EscapeOrAnotherToolMidPickPutsThePixelsBack)
{
    struct Case {
        const char* name;
        void (*leave)();
    };
    const Case cases[] = {
        {"Escape", [] { StageInput::Hold(KS::kKeyEscape); }},
        {"the zoom tool", [] { SetZoomTool(); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Leaving the pick also leaves the mask tool, so each case has to select the object and
        // choose the tool again.
        Selection().SetSelection(mObject);
        SetMaskTool();
        const Vector2 press = OverPixel(1.5f, 1.5f);
        mInput.Press(press);
        mInput.DragTo(press + Vector2{20, 0});
        mRoot.RunFrames(3);
        // Without a visible change here, finding the original pixels later would prove nothing.
        ASSERT_NE(mOriginal, Pixels()) << "the preview shows";
        test.leave();
        // The held key is only noticed when a frame runs, so it must stay down until after this.
        mRoot.RunFrames(1);
        StageInput::Let(KS::kKeyEscape);
        EXPECT_NE(Editor::kMaskTool, Stage().GetCurrentTool());
        EXPECT_EQ(mOriginal, Pixels());
        // The button is still down after the pick was given up; letting it go must not record a
        // step or rename the image.
        mInput.Release(press + Vector2{20, 0});
        EXPECT_EQ(0, Steps());
        EXPECT_STREQ("Images/hero.png", mImage->GetPath());
    }
}

TEST_F(MaskToolTest, APressOffTheObjectOrOffTheImageStartsNothing)
{
    mInput.Click({300, 300});
    EXPECT_EQ(Editor::kSelectionTool, Stage().GetCurrentTool()) << "outside the bounds: back to selecting";

    Selection().SetSelection(mObject);
    SetMaskTool();
    // Only the display size goes to zero. The bounds stay as they were, so the press still hits
    // the object and the tool remains chosen, but there is no size to scale the point by.
    mObject->GetComponent<KS::RenderImageComponent>()->SetSize({0, 0});
    mInput.Click(OverPixel(1.5f, 1.5f));
    EXPECT_EQ(Editor::kMaskTool, Stage().GetCurrentTool());
    EXPECT_EQ(0, Steps()) << "a zero display size gives no pick point";
    EXPECT_EQ(mOriginal, Pixels());
}

TEST_F(MaskToolTest, TheClickIsFoundInTheImagesPixelsWhateverSizeItIsShownAt)
{
    // Shown at 32 units for 16 pixels, so 20 units in is 20 * 16 / 32 = pixel 10. Ignoring the
    // display size would give pixel 12 of an undoubled image, which is backdrop, and the wrong
    // colour would be cleared.
    mObject->GetComponent<KS::RenderImageComponent>()->SetSize({2.0f * kSide, 2.0f * kSide});
    mObject->SetBounds(Square(kSide));
    // 20 units in from the top left of the doubled display: pixel (10, 10), in the figure.
    mInput.Click({100 - kSide + 20.0f, 100 + kSide - 20.0f});
    EXPECT_EQ(0, Alpha(10, 10));
    EXPECT_EQ(255, Alpha(0, 0)) << "the backdrop stays";
}

TEST_F(MaskToolTest, AMaskOfAnotherImageWithTheSameNameGetsANumberedFile)
{
    mInput.Click(OverPixel(1.5f, 1.5f));
    // The image already carries the mask suffix, so masking it again writes to the same path and
    // does not add a second suffix.
    mInput.Click(OverPixel(1.5f, 1.5f));
    EXPECT_STREQ("Images/hero_transparentMask.png", mImage->GetPath()) << "a second mask keeps the path";

    // Differs from the first image in its extension alone. Since a mask path replaces the
    // extension, both would end up at the same file.
    Handle<ImageAsset> jpeg = MakeImage("Images/hero.jpg");
    mObject->GetComponent<KS::RenderImageComponent>()->SetImage(jpeg);
    const std::string first = File("Images/hero_transparentMask.png");
    mInput.Click(OverPixel(1.5f, 1.5f));
    EXPECT_STREQ("Images/hero_2_transparentMask.png", jpeg->GetPath());
    EXPECT_EQ(first, File("Images/hero_transparentMask.png")) << "the other image's file is not overwritten";
}

TEST_F(MaskToolTest, MaskPathsReplaceTheExtensionOnly)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    // Only a dot after the last slash starts an extension, so "Images.v2/a" keeps its folder name
    // whole and "a.b.jpeg" loses just ".jpeg". A path that is a mask already comes back unchanged.
    const Case cases[] = {
        {"Images/a.png", "Images/a_transparentMask.png"},
        {"Images/a.b.jpeg", "Images/a.b_transparentMask.png"},
        {"Images/a", "Images/a_transparentMask.png"},
        {"Images.v2/a", "Images.v2/a_transparentMask.png"},
        {"Images/a_transparentMask.png", "Images/a_transparentMask.png"},
    };
    for (const Case& test : cases) {
        Handle<ImageAsset> image = Assets().CreateAsset<ImageAsset>(test.path);
        EXPECT_EQ(test.expected, KS::MaskTool::MaskPath(image)) << test.path;
    }
}

TEST_F(MaskToolTest, AnImageOutsideTheProjectIsMaskedInMemoryOnlyWithOneLogLine)
{
    // One path starts with the reserved "__Internal" folder, the other climbs out of the project
    // folder.
    for (const char* path : {"__Internal/hero.png", "../hero.png"}) {
        SCOPED_TRACE(path);
        Assets().RenameAsset(mImage, path);
        const std::string before = mImage->GetPath();
        // One line is expected for each path, so the line from the pass before must go first.
        sErrors.clear();
        mInput.Click(OverPixel(1.5f, 1.5f));
        EXPECT_EQ(0, Alpha(0, 0));
        EXPECT_EQ(before, mImage->GetPath()) << "no file, so no rename";
        ASSERT_EQ(1u, sErrors.size()) << sErrors.front();
        EXPECT_NE(std::string::npos, sErrors[0].find("not in the project folder"));
        ::Undo();
        EXPECT_EQ(mOriginal, Pixels());
    }
    // Neither path may leave anything on disk, whether inside the project folder or beside it.
    EXPECT_FALSE(std::filesystem::exists(mFolder / "__Internal"));
    EXPECT_FALSE(std::filesystem::exists(mFolder.parent_path() / "hero_transparentMask.png"));
}

TEST_F(MaskToolTest, TheImageStepRestoresOnlyPixelsThatStillFit)
{
    // Built by hand and not through the tool, so that the save flag stays unset and redo can be
    // called before an undo.
    auto step = KS::UndoManager::CreateCheckpoint<KS::UndoChangeImageBits>("Remove Image Color", mRoot.Pool());
    step->SetObject(mImage, mOriginal);
    mImage->ConvertClearColorToAlpha(0, 0, 8);
    const std::vector<uint8_t> masked = Pixels();
    step->Redo();
    EXPECT_EQ(masked, Pixels()) << "redo before any undo does nothing";
    Undo().SetUndoCheckpoint(step);
    ::Undo();
    EXPECT_EQ(mOriginal, Pixels());
    EXPECT_FALSE(std::filesystem::exists(mFolder / "Images/hero_transparentMask.png")) << "no save flag, no file";
    ::Redo();
    EXPECT_EQ(masked, Pixels());

    // The step holds 16 * 16 * 4 = 1024 bytes while the image now has room for 256. Undo must log
    // one line and leave the buffer alone.
    mImage->Resize(8, 8);
    sErrors.clear();
    ::Undo();
    EXPECT_EQ(1u, sErrors.size());
    EXPECT_EQ(size_t(8 * 8 * 4), Pixels().size()) << "nothing written past the smaller buffer";
}

} // namespace
