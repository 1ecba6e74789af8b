/*
 * Draws real frames into an X11 window on a virtual display and reads pixels back from the X
 * server, to check how a stage image reaches the window. SetUp builds the root, then the window,
 * then the renderer that takes the window over; TearDown undoes this in reverse. The test sizes
 * the image with ShowStage for each case, draws two frames with BlueFrame, and then compares the
 * pixels from Shown and whether the image can still be read back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "api/HostInterface.h"
#include "core/TestRoot.h"
#include "graphics/GraphicsDevice.h"
#include "platform/SDLWindowContext.h"
#include "render/SceneRenderer.h"
#include "tools/VirtualDisplay.h"

// Last: X's macros name common words.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kWindowWidth = 320;
constexpr int kWindowHeight = 240;
constexpr int kContext = 3;
// Red, green, blue and alpha from the high byte down; kBluePixel is the same colour without the
// alpha.
constexpr uint32_t kBlue = 0x3366ccff;

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel& other) const { return r == other.r && g == other.g && b == other.b; }
};

constexpr Pixel kBluePixel{0x33, 0x66, 0xcc};
constexpr Pixel kBlackPixel{0, 0, 0};

// GoogleTest prints the values of a failed comparison through this operator, so a mismatch shows
// channels and not raw bytes.
std::ostream& operator<<(std::ostream& out, const Pixel& pixel)
{
    return out << "(" << pixel.r << ", " << pixel.g << ", " << pixel.b << ")";
}

// A renderer on a window of its own Xvfb, drawing a render context's image
// whose frames are cleared to one colour, as a host shows its stage.
class StagePresenterWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (mDisplay.Name().empty()) {
            GTEST_SKIP() << "no Xvfb here";
        }
        const char* previous = std::getenv("DISPLAY");
        mPreviousDisplay = previous != nullptr ? previous : "";
        // Xlib picks its server from DISPLAY, so this has to be set before the window is created.
        setenv("DISPLAY", mDisplay.Name().c_str(), 1);
        mRoot = std::make_unique<TestRoot>(1);
        KS::PushCurrentPool(mRoot->Pool());
        std::string error;
        std::unique_ptr<KS::SDLWindowContext> window =
            KS::SDLWindowContext::Create("stage", kWindowWidth, kWindowHeight, error);
        ASSERT_NE(window, nullptr) << error;
        // Ownership moves to the renderer below, so the raw pointer is taken first. It is valid
        // only as long as mRenderer lives.
        mWindow = window.get();
        // What is drawn before the window is mapped never shows.
        ASSERT_TRUE(WaitForExposure());
        mRenderer = KS::SceneRenderer::Create(std::move(window), kWindowWidth, kWindowHeight, error);
        ASSERT_NE(mRenderer, nullptr) << error;
        int width = 0, height = 0;
        // The pixel checks use window coordinates on what was drawn, so the drawable must be
        // exactly as large as the window.
        mRenderer->GetContext().GetDrawableSize(width, height);
        ASSERT_EQ(width, kWindowWidth);
        ASSERT_EQ(height, kWindowHeight);
    }

    void TearDown() override
    {
        mRenderer.reset();
        // TearDown also runs after SetUp has skipped. mRoot is null then and no pool was pushed,
        // so there is none to pop.
        if (mRoot != nullptr) {
            KS::PopCurrentPool();
        }
        mRoot.reset();
        setenv("DISPLAY", mPreviousDisplay.c_str(), 1);
    }

    static bool WaitForExposure()
    {
        SDL_Event event;
        // The 20 seconds limit the wait for the next event, not the whole loop: an unrelated event
        // starts the wait anew.
        while (SDL_WaitEventTimeout(&event, 20000) != 0) {
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                return true;
            }
        }
        return false;
    }

    void ShowStage(int width, int height)
    {
        mRenderer->SetImageSize(kContext, width, height);
        mRenderer->SetShownContext(kContext);
    }

    // One frame whose image is cleared blue; readsImage also reads the image
    // back within the frame, as a capture does.
    void BlueFrame(bool readsImage)
    {
        mRenderer->BeginFrame();
        KS::RenderSystem_Base& render = mRenderer->GetRenderSystem();
        KS::PlayerRenderState* state = render.GetPlayerRenderState(kContext);
        ASSERT_NE(state, nullptr);
        render.SetupPlayerView(state, false);
        gfx::GraphicsDevice& device = render.GetDevice();
        device.SetViewClear(state->view, gfx::kClearColor, kBlue);
        // Four bytes a pixel: an image of 320 by 240 needs 307200.
        std::vector<uint8_t> read(size_t(state->width) * size_t(state->height) * 4);
        if (readsImage) {
            // Has to come before EndFrame: reading within the frame is what sets the second case
            // apart from the first.
            device.ReadTexture(device.GetTexture(state->frameBuffer), read.data());
        }
        mRenderer->EndFrame();
    }

    // A pixel of what the window shows, as the X server holds it, from its bottom-left corner.
    Pixel Shown(int x, int y)
    {
        SDL_SysWMinfo info;
        // SDL wants the caller's version filled in before SDL_GetWindowWMInfo is called, and the
        // call fails without it.
        SDL_VERSION(&info.version);
        SDL_Window* window = mWindow->GetWindow();
        if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
            ADD_FAILURE() << "no X11 window";
            // No real channel is -1, so a failed read cannot equal an expected colour.
            return {-1, -1, -1};
        }
        Display* display = info.info.x11.display;
        // Waits until the server has handled what this connection sent, so that the read below
        // does not run ahead of it.
        XSync(display, False);
        // X counts rows from the top, so y is flipped: 120 in a window 240 high reads row 119.
        XImage* image = XGetImage(display, info.info.x11.window, x, kWindowHeight - 1 - y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) {
            ADD_FAILURE() << "the window could not be read";
            return {-1, -1, -1};
        }
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return {int((pixel >> 16) & 0xff), int((pixel >> 8) & 0xff), int(pixel & 0xff)};
    }

    // Declared first, so it is destroyed last, after the members that use the display.
    VirtualDisplay mDisplay;
    std::string mPreviousDisplay;
    std::unique_ptr<TestRoot> mRoot;
    std::unique_ptr<KS::SceneRenderer> mRenderer;
    KS::SDLWindowContext* mWindow = nullptr;  // the renderer's
};

TEST_F(StagePresenterWindowTest, ShowsTheStageStraightCopiedOrScaledAndReadsOnlyWhatItKept)
{
    struct Case {
        const char* name;
        int width, height;
        bool readsImage;
        bool straight;
        Pixel edge;  // the left column
        bool imageReadable;
    };
    // Straight and readable are opposites in each row, since a frame that goes straight to the
    // window leaves no current copy in the image's texture. The 160 wide image fills only half of
    // the 320 columns, so column 0 lies in a black bar.
    const Case cases[] = {
        {"at the window's size", kWindowWidth, kWindowHeight, false, true, kBluePixel, false},
        {"at the window's size, read in the frame", kWindowWidth, kWindowHeight, true, false, kBluePixel, true},
        {"narrower than the window, in black bars", kWindowWidth / 2, kWindowHeight, false, false, kBlackPixel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowStage(c.width, c.height);
        // A scaled image is last frame's: the second frame shows the first's.
        BlueFrame(c.readsImage);
        BlueFrame(c.readsImage);
        EXPECT_EQ(mRenderer->GetRenderSystem().GetDevice().PresentedStraight(), c.straight);
        EXPECT_EQ(Shown(kWindowWidth / 2, kWindowHeight / 2), kBluePixel);
        EXPECT_EQ(Shown(0, kWindowHeight / 2), c.edge);
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        // Fatal on a mismatch, because the branch below indexes rgba and needs it filled.
        ASSERT_EQ(mRenderer->ReadImage(kContext, rgba, width, height), c.imageReadable);
        if (c.imageReadable) {
            // The extra parentheses keep the commas within the braces from splitting the macro's
            // arguments.
            EXPECT_EQ((Pixel{rgba[0], rgba[1], rgba[2]}), kBluePixel);
        } else {
            // The image's own texture holds an older frame: no screenshot of it.
            std::string error;
            EXPECT_FALSE(mRenderer->WriteScreenshot(kContext, ::testing::TempDir() + "/straight.png", error));
            EXPECT_NE(error.find("went straight to the window"), std::string::npos) << error;
        }
    }
}

} // namespace
