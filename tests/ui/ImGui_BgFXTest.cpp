/*
 * Exercises the ImGui renderer on a graphics device by drawing small frames and reading the target
 * back, to count coloured pixels or compare with a golden image. UIFrame runs one whole frame
 * around a callback, and ReadTarget then fetches what it drew. A font load changes the slot's
 * recorded size at once, while the atlas follows with the next frame, so tests run an empty
 * UIFrame before looking at a loaded face. Textures reach the draw lists as ids that pack the
 * device handle into the low 16 bits, with a mip level and a blend flag above them.
 */
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cstdio>
#include <fstream>

#include "platform/FontLocator.h"
#include "ui/UIRendererFixture.h"
#include "../core/TempFolder.h"

using KS::ImGui_BgFX;
using KS::UITextureData;
using Font = ImGui_BgFX::Font;

namespace {

// The fills below use IM_COL32(255, 0, 0, 255), the same four bytes as kRed, so their pixels can
// be counted by this value.
constexpr UIRendererFixture::RGBA kRed = {255, 0, 0, 255};
constexpr UIRendererFixture::RGBA kGreen = {0, 255, 0, 255};
constexpr UIRendererFixture::RGBA kBlue = {0, 0, 255, 255};

// A filled rectangle over the whole frame, in the foreground list, clipped as given.
void ClippedFill(const ImVec4& clip, ImU32 colour)
{
    // The foreground list belongs to no window, so no window rectangle or style takes part in the
    // result.
    ImDrawList* list = ImGui::GetForegroundDrawList();
    // The false keeps ImGui from intersecting the rectangle with the current clip, so one outside
    // the frame reaches the renderer just as the test gave it.
    list->PushClipRect(ImVec2(clip.x, clip.y), ImVec2(clip.z, clip.w), false);
    // Larger than the clip rectangles used, so the clip alone decides which pixels turn coloured.
    list->AddRectFilled(ImVec2(-100, -100), ImVec2(1000, 1000), colour);
    list->PopClipRect();
}

} // namespace

class ImGui_BgFXTest : public UIRendererFixture {};

TEST_F(ImGui_BgFXTest, TheSlotsStartWithTheirSizesAndTheIconSlotFillsWithTheIcons)
{
    // One size per slot in enum order; the last, 0, is the icon slot, which has no font until
    // AddIconsToFonts.
    const float sizes[Font::Count] = {20, 20, 12, 12, 26, 0};
    UIFrame([] {});
    for (int slot = 0; slot < Font::Count; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(mUI.GetFontSize(Font::Enum(slot)), sizes[slot]);
        EXPECT_EQ(mUI.GetFont(Font::Enum(slot)) != nullptr, slot != Font::Icons);
        if (slot != Font::Icons) {
            EXPECT_EQ(mUI.GetFont(Font::Enum(slot))->FontSize, sizes[slot]);
        }
    }
    // The icon slot takes the 20 of the regular slot, and its font pointer is set without waiting
    // for another frame.
    mUI.AddIconsToFonts();
    EXPECT_EQ(mUI.GetFontSize(Font::Icons), 20.0f);
    ASSERT_NE(mUI.GetFont(Font::Icons), nullptr);
    // The regular face and the icons in one text slot once the atlas is built.
    UIFrame([] {});
    // The NoFallback lookup returns null for a missing glyph; FindGlyph would return the
    // replacement glyph and hide the failure.
    EXPECT_NE(mUI.GetFont(Font::Regular)->FindGlyphNoFallback(0xF015), nullptr);  // an icon
    EXPECT_NE(mUI.GetFont(Font::Regular)->FindGlyphNoFallback('A'), nullptr);
    EXPECT_EQ(mUI.GetFont(Font::Small)->FontSize, 12.0f);
}

TEST_F(ImGui_BgFXTest, LoadingASlotKeepsTheSizeGivenAndIgnoresBadSlotsAndFiles)
{
    std::string bold = FontFile("Roboto", "Bold");
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    std::string garbage = folder / "not_a_slot_font.ttf";
    std::ofstream(garbage) << "no font here";
    // The cases run in this order on one renderer, and the refused loads must leave slot 2 at its
    // initial 12. The load that succeeds comes last because it changes that size for good.
    struct Case {
        const char* what;
        int slot;
        std::string path;
        float size;
        float expected;  // slot 2 afterwards
    } cases[] = {
        {"a file that cannot be read", Font::Small, "/no/such/font.ttf", 15.0f, 12.0f},
        {"a slot past the icons", 6, bold, 15.0f, 12.0f},
        {"a file FreeType rejects", Font::Small, garbage, 15.0f, 12.0f},
        {"a readable file", Font::Small, bold, 13.6f, 13.6f},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        mUI.LoadFontFromFile(Font::Enum(item.slot), item.path.c_str(), item.size, nullptr);
        EXPECT_FLOAT_EQ(mUI.GetFontSize(Font::Small), item.expected);
    }
    // The atlas takes the size rounded to whole pixels.
    UIFrame([] {});
    // 13.6 stays as given in GetFontSize, while the built font reports 14.
    EXPECT_EQ(mUI.GetFont(Font::Small)->FontSize, 14.0f);
}

TEST_F(ImGui_BgFXTest, AFifthFallbackFontIsRefusedAndBadOnesAreSkipped)
{
    std::string regular = FontFile("Roboto", "Regular");
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    std::string garbage = folder / "not_a_font.ttf";
    std::ofstream(garbage) << "this is no font file, only words";

    // A missing file is refused silently, while one FreeType cannot parse is reported with its
    // path and error code. Each load has its own capture, since fetching the captured text ends
    // the capture.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mUI.LoadFallbackFontFromFile("/no/such/font.ttf", 1.0f));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mUI.LoadFallbackFontFromFile(garbage.c_str(), 1.0f));
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("ImGui_BgFX: FreeType rejected fallback font '" + garbage + "' (FT_Error 0x"),
              std::string::npos)
        << message;
    // Refused files must not use up a place, or the four good loads below would not fit.
    EXPECT_EQ(mUI.GetFallbackFontCount(), 0);

    const float scales[] = {0.78f, 0.0f, -2.0f, 1.25f};
    // A scale of zero or below is replaced by 1, so 0 and -2 both come back as 1; positive scales
    // are kept.
    const float kept[] = {0.78f, 1.0f, 1.0f, 1.25f};
    for (float scale : scales) {
        EXPECT_TRUE(mUI.LoadFallbackFontFromFile(regular.c_str(), scale));
    }
    // Four fallback fonts are the limit: the same readable file that was just accepted four times
    // is now refused.
    EXPECT_FALSE(mUI.LoadFallbackFontFromFile(regular.c_str(), 1.0f));
    ASSERT_EQ(mUI.GetFallbackFontCount(), 4);
    for (int index = 0; index < 4; ++index) {
        EXPECT_FLOAT_EQ(mUI.GetFallbackFontScale(index), kept[index]);
    }
}

TEST_F(ImGui_BgFXTest, FallbackGlyphsJoinEveryTextSlotAtTheirRelativeSize)
{
    // 0x4E2D is a common CJK ideograph. The test needs an installed font that covers it and fails,
    // rather than skips, without one.
    std::string cjk = KS::FontLocator::FindCovering("sans-serif", 0x4E2D);
    ASSERT_FALSE(cjk.empty()) << "no CJK font installed (scripts/install-deps.sh)";
    ASSERT_TRUE(mUI.LoadFallbackFontFromFile(cjk.c_str(), mUI.GetCJKRelativeScale()));
    mUI.AddIconsToFonts();
    UIFrame([] {});
    // Stops before the icon slot, which holds no text.
    for (int slot = 0; slot < Font::Icons; ++slot) {
        SCOPED_TRACE(slot);
        const ImFontGlyph* glyph = mUI.GetFont(Font::Enum(slot))->FindGlyphNoFallback(0x4E2D);
        // The bound grows with the slot: 20 * 0.78 + 1.5 = 17.1 pixels at size 20, and 10.86 at
        // size 12. A fallback loaded at full size could exceed it.
        ASSERT_NE(glyph, nullptr);
        // An ideograph of the smaller fallback fits its em square.
        EXPECT_LE(glyph->Y1 - glyph->Y0, mUI.GetFontSize(Font::Enum(slot)) * 0.78f + 1.5f);
    }
}

TEST_F(ImGui_BgFXTest, TheDPIScaleChangesOnlyBeyondAThousandth)
{
    // Shut down first, because the scale must be refused while the renderer is not initialized.
    mUI.Shutdown();
    EXPECT_FALSE(mUI.SetDPIScale(2.0f));
    ASSERT_TRUE(mUI.Initialize(2.0f));
    const struct {
        float scale;
        bool changed;
        // Each step starts from the scale the one before it left. 2.0005 is only 0.0005 away from
        // 2, so it reports no change and the old 2.0 stays in place; small differences therefore
        // cannot add up unnoticed.
        float after;
    } steps[] = {{2.0005f, false, 2.0f}, {2.0f, false, 2.0f}, {2.5f, true, 2.5f}, {2.0f, true, 2.0f}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.scale);
        EXPECT_EQ(mUI.SetDPIScale(step.scale), step.changed);
        EXPECT_EQ(ImGui::GetIO().DisplayFramebufferScale.x, step.after);
        EXPECT_EQ(ImGui::GetIO().DisplayFramebufferScale.y, step.after);
    }
}

TEST_F(ImGui_BgFXTest, AtTwiceTheScaleTheUIDrawsAtHalfItsPixelSize)
{
    ASSERT_TRUE(mUI.SetDPIScale(2.0f));
    UIFrame([] {
        // ImGui lays out in UI units, so at scale 2 it sees half the target's width.
        EXPECT_EQ(ImGui::GetIO().DisplaySize.x, kWidth / 2.0f);
        ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(10, 10), IM_COL32(255, 0, 0, 255));
    });
    std::vector<RGBA> pixels = ReadTarget();
    // 10 UI units are 20 pixels.
    EXPECT_EQ(CountColour(pixels, kRed), 20 * 20);
}

TEST_F(ImGui_BgFXTest, ClipRectanglesCutTheDrawAndOnesOutsideTheFrameDrawNothing)
{
    // Clips are left, top, right, bottom in pixels. The one inside spans 50 - 30 = 20 by 100 - 40
    // = 60, so 1200 pixels; the one starting at -10 loses its negative part and keeps 20 columns.
    struct Case {
        const char* what;
        ImVec4 clip;
        int pixels;
    } cases[] = {
        {"entirely left of the frame buffer", {-50, 0, -10, kHeight}, 0},
        {"ending on its left edge", {-10, 0, 0, kHeight}, 0},
        {"below the frame buffer", {0, kHeight + 5, kWidth, kHeight + 50}, 0},
        {"reaching into it from the left", {-10, 0, 20, kHeight}, 20 * kHeight},
        {"inside it", {30, 40, 50, 100}, 20 * 60},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        UIFrame([&] { ClippedFill(item.clip, IM_COL32(255, 0, 0, 255)); });
        EXPECT_EQ(CountColour(ReadTarget(), kRed), item.pixels);
    }
}

TEST_F(ImGui_BgFXTest, ATextureIdWithAMipLevelShowsThatLevel)
{
    // Level 0 red, 1 green, 2 blue, 3 white.
    const RGBA levels[] = {kRed, kGreen, kBlue, {255, 255, 255, 255}};
    // The levels lie one after another, largest first: 64 + 16 + 4 + 1 = 85 pixels. The size
    // passed to CreateTexture2D has to cover the whole chain.
    std::vector<RGBA> chain;
    for (int level = 0, side = 8; level < 4; ++level, side /= 2) {
        chain.insert(chain.end(), size_t(side) * side, levels[level]);
    }
    gfx::GraphicsDevice& device = mRender.GetDevice();
    // Point sampling keeps each level's colour exact, so a pixel count tells which level was read.
    gfx::TextureHandle texture = device.CreateTexture2D(8, 8, true, 1, gfx::TextureFormat::RGBA8, gfx::kSamplerPoint,
                                                        chain.data(), uint32_t(chain.size() * sizeof(RGBA)));
    ASSERT_TRUE(texture.Valid());
    // Bits of 0 select no level and show level 0. The last case adds the blend flag to level 1, to
    // prove that the flag and the level do not disturb each other.
    const struct {
        uint32_t bits;
        RGBA shown;
    } cases[] = {{0, kRed},
                 {2u << ImGui_BgFX::kMipShift, kBlue},
                 {1u << ImGui_BgFX::kMipShift | ImGui_BgFX::kAlphaBlendFlag, kGreen}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.bits);
        // The handle index and the option bits occupy separate parts of the id, so a plain OR
        // combines them.
        ImTextureID id = reinterpret_cast<ImTextureID>(uintptr_t(texture.idx | item.bits));
        // Drawn at its own size, so without a level the sampler takes level 0.
        UIFrame([&] { ImGui::GetForegroundDrawList()->AddImage(id, ImVec2(10, 10), ImVec2(18, 18)); });
        EXPECT_EQ(CountColour(ReadTarget(), item.shown), 64);
    }
    // Destroyed only after the last frame that draws with it.
    device.Destroy(texture);
}

// Pictures of the editor's own (sprite sheets) are pixel art: zoomed in, each pixel stays one colour.
TEST_F(ImGui_BgFXTest, AnImageTextureIsSampledByTheNearestPixel)
{
    const RGBA pixels[] = {kRed, kBlue};
    // A picture two pixels wide and one high, stretched to 40 x 10, gives each source pixel a
    // block of 20 x 10. Linear filtering would mix red and blue near the seam, and the two counts
    // would then fall short of 400.
    const uint16_t handle = mUI.CreateImageTexture(reinterpret_cast<const uint8_t*>(pixels), 2, 1);
    ASSERT_NE(handle, gfx::kInvalidHandle);
    ImTextureID id = reinterpret_cast<ImTextureID>(uintptr_t(handle));
    UIFrame([&] { ImGui::GetForegroundDrawList()->AddImage(id, ImVec2(0, 0), ImVec2(40, 10)); });
    const auto target = ReadTarget();
    EXPECT_EQ(CountColour(target, kRed) + CountColour(target, kBlue), 400) << "blended pixels between the two";
    mUI.ReleaseImageTexture(handle);
}

TEST_F(ImGui_BgFXTest, OutOfTransientSpaceTheFrameDrawsNothingAndTheNextOneDraws)
{
    gfx::GraphicsDevice& device = mRender.GetDevice();
    auto fill = [] {
        ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(10, 10), IM_COL32(255, 0, 0, 255));
    };
    // The steps of a frame are spelled out here instead of calling UIFrame, because the space must
    // be taken after the frame begins and before the UI allocates its vertices.
    mRender.BeginFrame(false);
    // Take all but a few vertices of this frame's transient space.
    gfx::VertexLayout bytes;
    bytes.Begin().Add(gfx::Attrib::Position, 1);
    // Asking for the largest possible count returns what is still available in this frame.
    uint32_t left = device.GetAvailTransientVertexBuffer(UINT32_MAX, bytes);
    gfx::TransientVertexBuffer hog;
    // Leaves 8 units of this one-component layout, too little for the vertices of a filled
    // rectangle.
    ASSERT_TRUE(device.AllocTransientVertexBuffer(&hog, left - 8, bytes));
    mUI.BeginFrame(kWidth, kHeight, 0);
    fill();
    mUI.EndFrame();
    // Points view 0 at the test's target, which ReadTarget reads below.
    device.SetViewFrameBuffer(0, mTarget);
    mRender.EndFrame();
    EXPECT_EQ(CountColour(ReadTarget(), kRed), 0);
    // Transient space lasts one frame, so the next frame has room again and the 10 x 10 square
    // gives 100 pixels. A failed frame must leave no state behind that stops this.
    UIFrame(fill);
    EXPECT_EQ(CountColour(ReadTarget(), kRed), 100);
}

TEST_F(ImGui_BgFXTest, UpdateTextureCreatesUpdatesAndDestroysByStatus)
{
    gfx::GraphicsDevice& device = mRender.GetDevice();
    UITextureData texture;
    texture.width = 4;
    texture.height = 4;
    // 4 x 4 pixels of 4 bytes, each byte 10.
    texture.pixels.assign(4 * 4 * 4, 10);
    texture.status = UITextureData::Status::WantCreate;
    mUI.UpdateTexture(&texture);
    ASSERT_EQ(texture.status, UITextureData::Status::OK);
    // The id carries the blend flag besides the handle, so the low 16 bits are masked out before
    // the device is asked about the texture.
    EXPECT_NE(texture.texId & ImGui_BgFX::kAlphaBlendFlag, 0u);
    gfx::TextureHandle handle{uint16_t(texture.texId & 0xffff)};

    // A 2 x 2 rectangle at (1, 2) changes; the rest of the texture keeps its bytes.
    for (int y = 2; y < 4; ++y) {
        for (int x = 1; x < 3; ++x) {
            // Neighbouring values differ, for example 203 at (1, 2) and 205 at (2, 3), so a wrong
            // offset or row pitch shows up in the comparison.
            std::fill_n(texture.pixels.begin() + (y * 4 + x) * 4, 4, uint8_t(200 + x + y));
        }
    }
    // Copied before the first two rows are overwritten with 99. If the update sent more than the
    // rectangle, those 99s would appear in the texture and the comparison would fail.
    std::vector<uint8_t> expected = texture.pixels;
    std::fill(texture.pixels.begin(), texture.pixels.begin() + 4 * 4 * 2, 99);  // outside the rectangle: not sent
    texture.updates.push_back({1, 2, 2, 2});
    texture.status = UITextureData::Status::WantUpdates;
    mUI.UpdateTexture(&texture);
    EXPECT_EQ(texture.status, UITextureData::Status::OK);
    EXPECT_TRUE(texture.updates.empty());
    std::vector<uint8_t> read(expected.size());
    // Returns the number of the frame in which the data is complete; read holds the result only
    // once the device has reached it.
    uint32_t ready = device.ReadTexture(handle, read.data());
    ASSERT_GE(device.Frame(), ready);
    EXPECT_EQ(read, expected);

    // Destroying clears the id in both cases. Without wantDestroyNextFrame the status returns to
    // WantCreate, so the next update would build the texture again; with it the texture ends as
    // Destroyed.
    const struct {
        bool gone;
        UITextureData::Status after;
    } destroys[] = {{false, UITextureData::Status::WantCreate}, {true, UITextureData::Status::Destroyed}};
    for (const auto& item : destroys) {
        SCOPED_TRACE(item.gone);
        texture.status = UITextureData::Status::WantCreate;
        mUI.UpdateTexture(&texture);
        texture.wantDestroyNextFrame = item.gone;
        texture.status = UITextureData::Status::WantDestroy;
        mUI.UpdateTexture(&texture);
        EXPECT_EQ(texture.status, item.after);
        EXPECT_EQ(texture.texId, 0u);
    }
}

TEST_F(ImGui_BgFXTest, ChangingASlotReUploadsTheFontAtlasTheGPUHolds)
{
    UIFrame([] {});
    ASSERT_EQ(mUI.GetFontTexture().status, UITextureData::Status::OK);
    // Same slot and same size but another face, so a size comparison alone would not reveal that
    // the atlas has to be uploaded again.
    mUI.LoadFontFromFile(Font::Large, FontFile("Roboto", "Bold").c_str(), 26.0f, nullptr);
    UIFrame([] {});
    const UITextureData& atlas = mUI.GetFontTexture();
    ASSERT_EQ(atlas.status, UITextureData::Status::OK);
    ASSERT_NE(atlas.texId, 0u);
    gfx::GraphicsDevice& device = mRender.GetDevice();
    std::vector<uint8_t> read(atlas.pixels.size());
    uint32_t ready = device.ReadTexture(gfx::TextureHandle{uint16_t(atlas.texId & 0xffff)}, read.data());
    ASSERT_GE(device.Frame(), ready);
    // Compared inside EXPECT_TRUE, so a mismatch does not print the atlas bytes.
    EXPECT_TRUE(read == atlas.pixels);
    // Text drawn with it is the changed face's.
    EXPECT_EQ(mUI.GetFont(Font::Large)->FontSize, 26.0f);
}

TEST_F(ImGui_BgFXTest, PushFontUsesTheSlotSizeScaledAndAnEmptySlotTheDefault)
{
    // The font stack exists only within a frame, so the checks run inside the callback, and each
    // push is popped before End.
    UIFrame([&] {
        ImGui::Begin("fonts");
        mUI.PushFont(Font::Large);
        EXPECT_EQ(ImGui::GetFontSize(), 26.0f);
        ImGui::PopFont();
        mUI.PushFontScaled(Font::Small, 2.0f);
        EXPECT_EQ(ImGui::GetFont(), mUI.GetFont(Font::Small));
        // 12 * 2 = 24; the pop then restores the default size of 20.
        EXPECT_EQ(ImGui::GetFontSize(), 24.0f);
        ImGui::PopFont();
        EXPECT_EQ(ImGui::GetFontSize(), 20.0f);
        mUI.PushFont(Font::Icons);  // empty before the icons are added
        EXPECT_EQ(ImGui::GetFont(), mUI.GetFont(Font::Regular));
        ImGui::PopFont();
        ImGui::End();
    });
}

TEST_F(ImGui_BgFXTest, KeyEventsReachImGuiThroughTheScanCode)
{
    // Enter is pressed with key code 13 and scan code 40. The scan code becomes the index in
    // ImGui's KeyMap, which GetKeyIndex looks up.
    ImGui_BgFX::ImGUI_AddKeyEvent(ImGuiKey_Enter, true, 13, 40);
    ImGui_BgFX::ImGUI_AddKeyEvent(ImGuiKey_Tab, true, 9, 100000);  // no such scan code: dropped
    UIFrame([] {
        EXPECT_TRUE(ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Enter)));
        EXPECT_EQ(ImGui::GetIO().KeyMap[ImGuiKey_Enter], 40);
        EXPECT_FALSE(ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Tab)));
    });
    // The release must carry the same scan code as the press, since that is the key state it
    // clears.
    ImGui_BgFX::ImGUI_AddKeyEvent(ImGuiKey_Enter, false, 13, 40);
    UIFrame([] { EXPECT_FALSE(ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Enter))); });
}

TEST_F(ImGui_BgFXTest, AFrameOfWidgetsMatchesItsGoldenImage)
{
    std::string cjk = KS::FontLocator::FindCovering("sans-serif", 0x4E2D);
    ASSERT_FALSE(cjk.empty());
    ASSERT_TRUE(mUI.LoadFallbackFontFromFile(cjk.c_str(), mUI.GetCJKRelativeScale()));
    mUI.AddIconsToFonts();
    // The checkbox and slider values are locals set anew on each call, so both frames draw the
    // same state.
    auto widgets = [&] {
        ImGui::SetNextWindowPos(ImVec2(8, 8));
        ImGui::SetNextWindowSize(ImVec2(304, 224));
        // Without saved settings, no earlier position or size can affect the picture.
        ImGui::Begin("Scene", nullptr, ImGuiWindowFlags_NoSavedSettings);
        ImGui::Text("\xef\x80\x95 Start \xe4\xb8\xad\xe6\x96\x87");  // a house icon and two ideographs
        bool checked = true;
        ImGui::Checkbox("Visible", &checked);
        ImGui::Button("Play");
        float volume = 0.6f;
        ImGui::SliderFloat("Volume", &volume, 0.0f, 1.0f);
        ImGui::ProgressBar(0.25f);
        mUI.PushFont(Font::Monospace);
        ImGui::Text("x = 42");
        ImGui::PopFont();
        ImGui::End();
    };
    // The first frame lays the window out; the second draws it settled.
    UIFrame(widgets);
    UIFrame(widgets);
    ExpectMatchesGolden(ReadTarget(), "widgets.png");
}
