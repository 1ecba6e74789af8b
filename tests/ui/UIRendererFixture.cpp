#include "ui/UIRendererFixture.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdlib>

#include "platform/FontLocator.h"
#include "platform/PngImageWriter.h"

void UIRendererFixture::SetUp()
{
    RenderSystemFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(mUI.Initialize(1.0f));
    mTarget = mRender.GetDevice().CreateFrameBuffer(kWidth, kHeight, gfx::TextureFormat::RGBA8, gfx::kSamplerClamp);
    ASSERT_TRUE(mTarget.Valid());
}

void UIRendererFixture::TearDown()
{
    mUI.Shutdown();
    if (mTarget.Valid()) {
        mRender.GetDevice().Destroy(mTarget);
    }
    RenderSystemFixture::TearDown();
}

void UIRendererFixture::UIFrame(const std::function<void()>& build)
{
    mRender.BeginFrame(false);
    mUI.BeginFrame(kWidth, kHeight, 0);
    build();
    mUI.EndFrame();
    mRender.GetDevice().SetViewFrameBuffer(0, mTarget);
    mRender.EndFrame();
}

std::vector<UIRendererFixture::RGBA> UIRendererFixture::ReadTarget()
{
    gfx::GraphicsDevice& device = mRender.GetDevice();
    std::vector<RGBA> bottomUp(size_t(kWidth) * kHeight);
    uint32_t ready = device.ReadTexture(device.GetTexture(mTarget), bottomUp.data());
    EXPECT_GE(device.Frame(), ready);
    std::vector<RGBA> pixels(bottomUp.size());
    for (int row = 0; row < kHeight; ++row) {
        std::copy_n(bottomUp.begin() + (kHeight - 1 - row) * kWidth, kWidth, pixels.begin() + row * kWidth);
    }
    return pixels;
}

int UIRendererFixture::CountColour(const std::vector<RGBA>& pixels, RGBA colour, int tolerance)
{
    int count = 0;
    for (RGBA pixel : pixels) {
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

void UIRendererFixture::ExpectMatchesGolden(const std::vector<RGBA>& pixels, const char* name)
{
    std::string golden = std::string(KS_TEST_SOURCE_DIR) + "/ui/golden/" + name;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
    if (std::getenv("KS_WRITE_GOLDEN") != nullptr) {
        std::string error;
        ASSERT_TRUE(KS::PngImageWriter::Write(golden, bytes, kWidth, kHeight, error)) << error;
    }
    int width = 0, height = 0, channels = 0;
    unsigned char* expected = stbi_load(golden.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(expected, nullptr) << golden;
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    int worst = 0;
    size_t off = 0;
    for (size_t at = 0; at < pixels.size() * 4; ++at) {
        int difference = std::abs(int(bytes[at]) - int(expected[at]));
        off += difference > 24 ? 1 : 0;
        worst = std::max(worst, difference);
    }
    stbi_image_free(expected);
    EXPECT_LE(off, pixels.size() / 200) << "worst difference " << worst;
}
