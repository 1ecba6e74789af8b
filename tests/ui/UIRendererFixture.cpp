/*
 * Runs UI frames on a headless render system and reads the result back as pixels. SetUp starts the
 * UI renderer and makes a frame buffer, UIFrame draws into it, ReadTarget copies it out, and
 * ExpectMatchesGolden or CountColour judges the copy. The target's size members are shared by all
 * of these, so they must match the frame buffer at any time.
 */
#include "ui/UIRendererFixture.h"

#include <algorithm>
#include <cstdlib>

#include "KSBuildPaths.h"
#include "platform/FontLocator.h"
#include "support/GoldenImage.h"

void UIRendererFixture::SetUp()
{
    RenderSystemFixture::SetUp();
    // The base may have skipped or failed without leaving this function, and there is then no
    // device to build on.
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(mUI.Initialize(1.0f));
    mTarget = mRender.GetDevice().CreateFrameBuffer(mWidth, mHeight, gfx::TextureFormat::RGBA8, gfx::kSamplerClamp);
    ASSERT_TRUE(mTarget.Valid());
}

void UIRendererFixture::TearDown()
{
    mUI.Shutdown();
    if (mTarget.Valid()) {
        // The target belongs to the render system's device, so it is destroyed before the base
        // takes that down.
        mRender.GetDevice().Destroy(mTarget);
    }
    RenderSystemFixture::TearDown();
}

void UIRendererFixture::ResizeTarget(int width, int height)
{
    mWidth = width;
    mHeight = height;
    mRender.GetDevice().Destroy(mTarget);
    mTarget = mRender.GetDevice().CreateFrameBuffer(mWidth, mHeight, gfx::TextureFormat::RGBA8, gfx::kSamplerClamp);
    ASSERT_TRUE(mTarget.Valid());
}

void UIRendererFixture::UIFrame(const std::function<void()>& build)
{
    mRender.BeginFrame(false);
    mUI.BeginFrame(mWidth, mHeight, 0);
    build();
    mUI.EndFrame();
    // View 0 is pointed at the target on each frame, before EndFrame finishes it.
    mRender.GetDevice().SetViewFrameBuffer(0, mTarget);
    mRender.EndFrame();
}

std::vector<UIRendererFixture::RGBA> UIRendererFixture::ReadTarget()
{
    gfx::GraphicsDevice& device = mRender.GetDevice();
    std::vector<RGBA> bottomUp(size_t(mWidth) * mHeight);
    uint32_t ready = device.ReadTexture(device.GetTexture(mTarget), bottomUp.data());
    // ReadTexture only queues the copy and returns the frame number at which it is done. Frame()
    // has to reach that number before bottomUp is read, and bottomUp must stay alive until then.
    EXPECT_GE(device.Frame(), ready);
    std::vector<RGBA> pixels(bottomUp.size());
    for (int row = 0; row < mHeight; ++row) {
        // Turns the picture over: at 320 by 240, row 0 is copied from source row 239, which starts
        // at pixel 76480.
        std::copy_n(bottomUp.begin() + (mHeight - 1 - row) * mWidth, mWidth, pixels.begin() + row * mWidth);
    }
    return pixels;
}

int UIRendererFixture::CountColour(const std::vector<RGBA>& pixels, RGBA colour, int tolerance)
{
    int count = 0;
    for (RGBA pixel : pixels) {
        // The bytes widen to int before the subtraction, so a negative difference is kept for abs.
        // Alpha is not compared.
        count += std::abs(pixel.r - colour.r) <= tolerance && std::abs(pixel.g - colour.g) <= tolerance &&
                         std::abs(pixel.b - colour.b) <= tolerance
                     ? 1
                     : 0;
    }
    return count;
}

std::string UIRendererFixture::FontFile(const char* family, const char* style)
{
    std::string path = KS::FontLocator::FindFace(family, style);
    if (path.empty()) {
        ADD_FAILURE() << "no " << family << " " << style << " font installed (scripts/install-deps.sh)";
    }
    return path;
}

// The second tolerance figure grows with the picture: 320 by 240 is 76800 pixels, which gives 384,
// or half a percent.
void UIRendererFixture::ExpectMatchesGolden(const std::vector<RGBA>& pixels, const char* name) const
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
    const std::vector<uint8_t> rgba(bytes, bytes + pixels.size() * 4);
    // Glyph edges vary more between rasterisers than flat shapes do.
    EXPECT_TRUE(GoldenImage::Matches(std::string(KS_TEST_SOURCE_DIR) + "/ui/golden/" + name, rgba, mWidth, mHeight,
                                     GoldenImage::Tolerance{24, pixels.size() / 200}));
}
