#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GLContext.h"
#include "render/RenderSystem_Linux.h"
#include "render/StagePresenter.h"

namespace KS {

// A host's drawing, from the engine's frames to pixels: it starts a render
// system on a GL context (a window's or a headless one), makes it the one
// the engine's render callbacks reach, and per frame brackets the engine's
// RunFrame with the render system's frame. A window is shown one render
// context's image; any context's image can be read back or written as PNG.
// One at a time, on the main thread.
class SceneRenderer {
public:
    // Null, with the reason in error, when the device does not start. The
    // editor's own render context (0) gets an image of width x height.
    static std::unique_ptr<SceneRenderer> Create(std::unique_ptr<gfx::GLContext> context, int width, int height,
                                                 std::string& error);
    // The same on a headless EGL context.
    static std::unique_ptr<SceneRenderer> CreateHeadless(int width, int height, std::string& error);
    // Takes the render callbacks away again and shuts the render system down.
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // A game runs (true, the default: images are cleared black and the
    // editor's image is clipped to the game viewport) or the editor edits.
    void SetPlaying(bool playing) { mPlaying = playing; }
    // Gives the context's image this size, making its render state when the
    // engine has not announced the context yet.
    void SetImageSize(int context, int width, int height);
    // The context whose image the window shows; 0 at first.
    void SetShownContext(int context) { mShownContext = context; }

    // One frame: the render system's frame around the engine's RunFrame, and
    // the shown image onto the window's back buffer.
    void RunFrame();
    // RunFrame's two halves, for a caller that runs the engine's frame itself.
    // A shown image as large as the window's back buffer is drawn straight
    // into it when nothing of the frame reads it, saving a copy of the
    // whole window each frame; its own image then keeps the frame before.
    void BeginFrame();
    void EndFrame();

    // The context's image, RGBA8 with the top row first; false when the
    // context has no render state, or when it is the shown one and its last
    // frame was drawn straight into the window (see EndFrame).
    bool ReadImage(int context, std::vector<uint8_t>& rgba, int& width, int& height);
    // The context's image as a PNG file; false, with the reason in error, when
    // there is none or the write fails.
    bool WriteScreenshot(int context, const std::string& path, std::string& error);

    RenderSystem_Base& GetRenderSystem() { return mRender; }
    gfx::GLContext& GetContext() { return *mContext; }

private:
    SceneRenderer() = default;
    bool ShownOnlyInWindow(int context);

    std::unique_ptr<gfx::GLContext> mContext;
    RenderSystem_Linux mRender;
    StagePresenter mPresenter;
    RenderSystem_Base* mPrevious = nullptr;  // gRenderSystem before this one
    bool mPlaying = true;
    int mShownContext = 0;
};

} // namespace KS
