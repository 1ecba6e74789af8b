/*
 * Ties one render system to a GL context and to the global hooks the engine calls. Create
 * publishes the render system in gRenderSystem, installs the callbacks and then starts the device;
 * the destructor undoes this. A frame goes through BeginFrame, the engine's RunFrame and EndFrame,
 * which presents the shown context's image before closing the frame. Screenshots are built on the
 * same readback that callers use, with rows from the top.
 */
#include "render/SceneRenderer.h"

#include <algorithm>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "platform/EGLHeadlessContext.h"
#include "platform/FileSystem_Base.h"
#include "platform/PngImageWriter.h"

namespace KS {

namespace {

// The hooks are global and outlive the renderer, so they are cleared before it goes.
void RemoveHostCallbacks()
{
    SetRenderContextCreatedCallback(nullptr);
    SetRenderContextDestroyedCallback(nullptr);
    SetClearGraphicsContextCallback(nullptr);
    SetZoomChangedCallback(nullptr);
    SetPanCenterChangedCallback(nullptr);
    SetVertexBufferChangedCallback(nullptr);
    SetDrawMeshesCallback(nullptr);
    SetTextureUploadCallback(nullptr);
    SetTextureUpdateCallback(nullptr);
    SetTextureReleaseCallback(nullptr);
}

} // namespace

std::unique_ptr<SceneRenderer> SceneRenderer::Create(std::unique_ptr<gfx::GLContext> context, int width, int height,
                                                     std::string& error)
{
    if (context == nullptr) {
        error = "no OpenGL context";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<SceneRenderer> renderer(new SceneRenderer());
    renderer->mContext = std::move(context);
    // The shaders and program files of the build tree.
    gFileSystem->SetSearchDirectory(KS_EDITOR_RESOURCE_DIR);
    renderer->mPrevious = gRenderSystem;
    gRenderSystem = &renderer->mRender;
    RenderSystem_Base::InstallHostCallbacks();
    // On failure the renderer is destroyed on return, and its destructor removes the callbacks and
    // puts the previous gRenderSystem back.
    if (!renderer->mRender.Initialize(renderer->mContext.get(), width, height)) {
        error = "the graphics device did not start on this OpenGL context";
        return nullptr;
    }
    // The presenter loads its program and makes its sampler on the device, so it must wait until
    // the device has started.
    renderer->mPresenter.Init(renderer->mRender.GetDevice());
    return renderer;
}

std::unique_ptr<SceneRenderer> SceneRenderer::CreateHeadless(int width, int height, std::string& error)
{
    std::unique_ptr<EGLHeadlessContext> context = EGLHeadlessContext::Create(error);
    if (context == nullptr) {
        return nullptr;
    }
    return Create(std::move(context), width, height, error);
}

SceneRenderer::~SceneRenderer()
{
    // The callbacks go first so that the engine cannot reach a render system that is shutting
    // down. Shutdown runs while mContext, a member, is still alive.
    RemoveHostCallbacks();
    mRender.Shutdown();
    gRenderSystem = mPrevious;
}

void SceneRenderer::SetImageSize(int context, int width, int height)
{
    // Goes through the callback the engine itself would use, so a context's render state is made
    // in one way only.
    if (mRender.GetPlayerRenderState(context) == nullptr) {
        RenderSystem_Base::KS_Callback_OnContextCreated(context);
    }
    PlayerRenderState* state = mRender.GetPlayerRenderState(context);
    if (state != nullptr && (state->width != width || state->height != height)) {
        mRender.ResizeFrameBuffer(context, width, height);
    }
}

void SceneRenderer::RunFrame()
{
    BeginFrame();
    ::RunFrame();
    EndFrame();
}

void SceneRenderer::BeginFrame()
{
    mRender.BeginFrame(mPlaying);
}

void SceneRenderer::EndFrame()
{
    int width = 0, height = 0;
    mContext->GetDrawableSize(width, height);
    const PlayerRenderState* shown = mRender.GetPlayerRenderState(mShownContext);
    // A window without area presents nothing, but the frame is still closed below.
    if (shown != nullptr && width > 0 && height > 0) {
        // The back buffer is the UI view's, which runs before the images of this frame.
        mPresenter.Present(0, *shown, width, height);
    }
    mRender.EndFrame();
}

bool SceneRenderer::ShownOnlyInWindow(int context)
{
    // PresentedStraight speaks for the device, not for a context, so the context must be compared
    // as well.
    return context == mShownContext && mRender.GetDevice().PresentedStraight();
}

bool SceneRenderer::ReadImage(int context, std::vector<uint8_t>& rgba, int& width, int& height)
{
    const PlayerRenderState* state = mRender.GetPlayerRenderState(context);
    if (state == nullptr || ShownOnlyInWindow(context)) {
        return false;
    }
    width = state->width;
    height = state->height;
    gfx::GraphicsDevice& device = mRender.GetDevice();
    std::vector<uint8_t> read(size_t(width) * size_t(height) * 4);
    uint32_t ready = device.ReadTexture(device.GetTexture(state->frameBuffer), read.data());
    if (ready == 0 || device.Frame() < ready) {
        return false;
    }
    size_t row = size_t(width) * 4;
    rgba.resize(read.size());
    // On a bottom-left origin with height 4, output row 0 is copied from row 3 and row 3 from row
    // 0; otherwise the order stays.
    for (int y = 0; y < height; ++y) {
        // Image files and callers want the top row first.
        int from = device.GetCaps().originBottomLeft ? height - 1 - y : y;
        std::copy_n(read.begin() + std::ptrdiff_t(size_t(from) * row), row, rgba.begin() + std::ptrdiff_t(size_t(y) * row));
    }
    return true;
}

bool SceneRenderer::WriteScreenshot(int context, const std::string& path, std::string& error)
{
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!ReadImage(context, rgba, width, height)) {
        // Asked again only to word the error; the other text also covers a readback that has given
        // no pixels yet.
        error = "render context " + std::to_string(context) +
                (ShownOnlyInWindow(context) ? "'s last image went straight to the window" : " has no image");
        return false;
    }
    return PngImageWriter::Write(path, rgba.data(), width, height, error);
}

} // namespace KS
