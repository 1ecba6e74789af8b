#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rendersystem/RenderSystemFixture.h"
#include "ui/ImGui_BgFX.h"

// A UI renderer over the headless render system, its view pointed at a frame
// buffer of the test's own, and helpers that run one UI frame and read it back.
class UIRendererFixture : public RenderSystemFixture {
public:
    struct RGBA {
        uint8_t r, g, b, a;
    };

protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    // The target's size; a test's constructor may change it before SetUp.
    int mWidth = kWidth;
    int mHeight = kHeight;

    void SetUp() override;
    void TearDown() override;

    // A target of another size for this test.
    void ResizeTarget(int width, int height);
    // Runs a whole frame of the render system with build() as the UI's content.
    void UIFrame(const std::function<void()>& build);
    // The target's pixels, top row first.
    std::vector<RGBA> ReadTarget();
    static int CountColour(const std::vector<RGBA>& pixels, RGBA colour, int tolerance = 8);
    // Writes the golden image with KS_WRITE_GOLDEN=1; otherwise compares within
    // a tolerance that forgives a rasteriser's edge pixels, not the picture.
    void ExpectMatchesGolden(const std::vector<RGBA>& pixels, const char* name) const;
    // A font file fontconfig finds for the family; fails the test when none is installed.
    static std::string FontFile(const char* family, const char* style);

    KS::ImGui_BgFX mUI;
    gfx::FrameBufferHandle mTarget;
};
