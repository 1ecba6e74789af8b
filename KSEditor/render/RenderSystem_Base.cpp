/*
 * Draws the engine's mesh records through the graphics device and keeps one render state, with its
 * own image and buffers, for each context. BeginFrame releases queued textures and resets the
 * views and effects; DrawMeshes then opens a context's view, joins like meshes into runs and
 * carries out command records, some of which move drawing on to a further view. EndFrame hands the
 * device the views in the order they were pushed and moves a pending screenshot along. The host
 * comes in through static callbacks that act on gRenderSystem, so Initialize must have run before
 * meshes or textures have an effect.
 */
#include "render/RenderSystem_Base.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "api/HostInterface.h"
#include "api/PlayerCommands.h"
#include "app/AppRoot.h"
#include "core/Log.h"
#include "render/ClipBlit.h"
#include "render/FullScreenEffect.h"
#include "render/Mesh.h"
#include "render/Outline.h"
#include "render/ParticleBlit.h"
#include "render/PerfStats.h"
#include "render/RenderProgram.h"
#include "render/Texture.h"

namespace KS {

// The object the static host callbacks act on. They test it for null, so they may be called while
// it is unset.
RenderSystem_Base* gRenderSystem = nullptr;

namespace {

// The four corners of the particle quad, in triangle-strip order.
constexpr float sParticleQuad[] = {0, 0, 0, 1, 1, 0, 1, 1};

// Clear colours for SetupPlayerView: grey behind the main image while nothing plays, black in the
// other cases.
constexpr uint32_t kGrey = 0x969696ff;
constexpr uint32_t kBlack = 0x000000ff;
// Sizes go to the device as uint16_t, which this limit fits. It also keeps byte counts within 32
// bits: 16384 x 16384 x 4 is 1073741824.
constexpr int kMaxTextureSide = 16384;

using gfx::BlendFactor;

// The mesh states write colour alone, so the target's alpha stays as it was and the alpha factors
// given below have no effect on it.
constexpr uint64_t kRGB = gfx::kStateWriteRGB;
constexpr uint64_t kPremultiplied = kRGB | gfx::StateBlendFunc(BlendFactor::One, BlendFactor::InvSrcAlpha);
constexpr uint64_t kAlpha = kRGB | gfx::StateBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
constexpr uint64_t kAdditive = kRGB | gfx::StateBlendFunc(BlendFactor::SrcAlpha, BlendFactor::One);
// Source x (1 - target): a source of 1 over 0.2 gives 0.8, the inverse.
constexpr uint64_t kInvert = kRGB | gfx::StateBlendFuncSeparate(BlendFactor::InvDstColor, BlendFactor::Zero,
                                                                BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
// Source x target: 0.5 over 0.5 gives 0.25.
constexpr uint64_t kMultiply = kRGB | gfx::StateBlendFuncSeparate(BlendFactor::DstColor, BlendFactor::Zero,
                                                                  BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
// Source + target x (1 - source): 0.5 over 0.5 gives 0.75.
constexpr uint64_t kScreen = kRGB | gfx::StateBlendFuncSeparate(BlendFactor::One, BlendFactor::InvSrcColor,
                                                                BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);

// Both CreateTextureId and FindTexture build the resource name here, so the two must keep using
// it. Taking the array by reference keeps its size for sizeof; the longest name, with an
// eleven-character id, needs 20 of the 32 bytes.
void TextureName(int id, char (&name)[32])
{
    std::snprintf(name, sizeof(name), "Texture_%d", id);
}

// Given to the device as its log function. The line is passed as an argument and not as the
// format, so a percent sign in it is printed as it stands.
void LogRenderError(const char* line)
{
    KS_ERROR("%s", line);
}

// Captures for clipped views and outlines keep the alpha they draw.
constexpr uint64_t kCapture = gfx::kStateWriteRGBA | gfx::StateBlendFuncSeparate(BlendFactor::SrcAlpha,
                                                                                 BlendFactor::InvSrcAlpha,
                                                                                 BlendFactor::One,
                                                                                 BlendFactor::InvSrcAlpha);

} // namespace

RenderSystem_Base::RenderSystem_Base() = default;

// Shutdown returns at once when the device is not running, so an earlier explicit call does no
// harm.
RenderSystem_Base::~RenderSystem_Base()
{
    Shutdown();
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

bool RenderSystem_Base::Initialize(gfx::GLContext* context, int width, int height)
{
    // Nothing else has been created at this point, so a failure needs no clean-up.
    if (!mDevice.Init(context, LogRenderError)) {
        KS_ERROR("Failed to Initialize BGFX.");
        return false;
    }
    // Set before the programs below are loaded, and taken away in Shutdown only after the
    // resources are freed.
    Resource::sDevice = &mDevice;
    // Eight floats, 32 bytes, for each vertex. DrawMeshes divides by 32 and the run code steps by
    // 8 floats, so a change here must be made there too.
    mPosUVColorLayout.Begin()
        .Add(gfx::Attrib::Position, 2)
        .Add(gfx::Attrib::TexCoord0, 2)
        .Add(gfx::Attrib::Color0, 4)
        .End();
    mParticleQuadLayout.Begin().Add(gfx::Attrib::Position, 2).End();
    // Five floats for each vertex, as in the corners array of RequestScreenShot_Internal.
    mPosTexCoord0Layout.Begin().Add(gfx::Attrib::Position, 3).Add(gfx::Attrib::TexCoord0, 2).End();

    // A .prog file that cannot be built gives an invalid program and does not stop start-up. The
    // drawing code therefore tests the handle as well as the pointer.
    mSimple = static_cast<RenderProgram*>(RenderProgram::mResourceManager.LoadResource("shaders/simple.prog"));
    mSimpleAA = static_cast<RenderProgram*>(RenderProgram::mResourceManager.LoadResource("shaders/simple_aa.prog"));
    mFont = static_cast<RenderProgram*>(RenderProgram::mResourceManager.LoadResource("shaders/font.prog"));
    mMasked = static_cast<RenderProgram*>(RenderProgram::mResourceManager.LoadResource("shaders/masked.prog"));
    mOutline = std::make_unique<Outline>(*this);
    mOutline->Init();
    // Particles are drawn as one quad repeated for each instance. DrawParticles tests mParticle
    // and draws nothing when it was not loaded.
    if (mDevice.GetCaps().instancing) {
        mParticle = static_cast<RenderProgram*>(RenderProgram::mResourceManager.LoadResource("shaders/particle.prog"));
        mParticleQuad = mDevice.CreateVertexBuffer(sParticleQuad, sizeof(sParticleQuad), mParticleQuadLayout);
    } else {
        KS_ERROR("Instancing is unsupported on this backend; particle emitters will not draw.");
    }
    mResolutionScale = mDevice.CreateUniform("u_resolutionScale", gfx::UniformType::Vec4);
    mOriginRotation = mDevice.CreateUniform("u_originRotation", gfx::UniformType::Vec4);
    mTintColor = mDevice.CreateUniform("u_tintColor", gfx::UniformType::Vec4);
    mUVOffsetScale = mDevice.CreateUniform("u_uvOffsetScale", gfx::UniformType::Vec4);
    mTextureSize = mDevice.CreateUniform("u_textureSize", gfx::UniformType::Vec4);
    mTexColor = mDevice.CreateUniform("s_texColor", gfx::UniformType::Sampler);
    // Two views beyond the base ones are registered as well. The first of them, kBaseViewCount,
    // becomes the view of the main state; TakeViewId hands out numbers from kBaseViewCount + 2.
    for (gfx::ViewId view = 0; view <= kBaseViewCount + 1; ++view) {
        RegisterView(view);
    }
    mNextViewId = kBaseViewCount + 2;
    mColorBlit = static_cast<RenderProgram*>(RenderProgram::mResourceManager.LoadResource("shaders/color_blit.prog"));
    // The sampler of the colour blit for screenshots; meshes and particles are bound through
    // mTexColor.
    mTex = mDevice.CreateUniform("s_tex", gfx::UniformType::Sampler);
    // The main state must be the first one made, because the state made while the map is empty
    // gets view kBaseViewCount. Contexts that were waiting therefore come after it.
    AllocatePlayerRenderState(0, width, height);

    // Set before the waiting contexts are replayed. With the flag still false the callback would
    // only put them back on the waiting list.
    mInitialized = true;
    std::vector<int> pending;
    // The callback looks at gRenderSystem and not at this object, so the pointer has to be set by
    // now for the waiting contexts to get their states.
    pending.swap(mPendingContexts);
    for (int context : pending) {
        KS_Callback_OnContextCreated(context);
    }
    return true;
}

void RenderSystem_Base::Shutdown()
{
    if (!mDevice.Initialized()) {
        return;
    }
    // Empties the queue as well, so that no id of this device is left to release a texture of a
    // later one.
    ReleasePendingTextures();
    // The outline renderer goes before the render states. FreePlayerRenderState then finds
    // mOutline null and does not ask it to release anything.
    if (mOutline != nullptr) {
        mOutline->Shutdown();
        mOutline.reset();
    }
    // Effects, textures, programs, states and uniforms hold device handles, so they go while the
    // device still runs.
    mEffects.Clear();
    Texture::mResourceManager.FreeAllResources();
    RenderProgram::mResourceManager.FreeAllResources();
    // The resource manager owned these programs and has just freed them, so the pointers must not
    // be left behind.
    mSimple = mSimpleAA = mFont = mMasked = mParticle = mColorBlit = nullptr;
    // Each call erases its entry from the map, so the loop asks for the first entry afresh and
    // holds no iterator.
    while (!mRenderStates.empty()) {
        FreePlayerRenderState(mRenderStates.begin()->first);
    }
    mDevice.Destroy(mParticleQuad);
    for (gfx::UniformHandle uniform :
         {mTexColor, mTex, mResolutionScale, mOriginRotation, mTintColor, mUVOffsetScale, mTextureSize}) {
        mDevice.Destroy(uniform);
    }
    // Requests still waiting are dropped and their callbacks are not called.
    mScreenshots.clear();
    mScreenshotCountdown = -1;
    mDevice.Shutdown();
    Resource::sDevice = nullptr;
    mInitialized = false;
    // The view lists start empty for a later Initialize, which registers its views and sets
    // mNextViewId again.
    mViewOrder.clear();
    mRegisteredViews.clear();
    mUnpushedViews.clear();
    mFreeViewIds.clear();
    mNextViewId = 0;
    mBatch.Clear();
    mRun = Run();
}

// ---------------------------------------------------------------------------
// Views

void RenderSystem_Base::RegisterView(gfx::ViewId view)
{
    // A registered view has a place in every frame: if no one pushes it, EndFrame puts it at the
    // end of the order.
    mRegisteredViews.insert(view);
    mUnpushedViews.insert(view);
}

// Views run in the order they are pushed, so a pass that reads another's result must push its view
// later. Taking the view out of mUnpushedViews keeps EndFrame from listing it a second time.
void RenderSystem_Base::PushView(gfx::ViewId view)
{
    mViewOrder.push_back(view);
    mUnpushedViews.erase(view);
}

// Has to run before the first PushView of a frame, since it empties the order. The old list is
// still needed for its length when the device's order is reset, so it is cleared after that call.
void RenderSystem_Base::ClearViewStack()
{
    mDevice.SetViewOrder(0, uint16_t(mViewOrder.size()), nullptr);
    mViewOrder.clear();
    mUnpushedViews = mRegisteredViews;
}

// Numbers handed back by freed states are used again before a new one is taken, so contexts that
// come and go do not use up the view numbers.
gfx::ViewId RenderSystem_Base::TakeViewId()
{
    if (!mFreeViewIds.empty()) {
        gfx::ViewId view = *mFreeViewIds.begin();
        mFreeViewIds.erase(mFreeViewIds.begin());
        return view;
    }
    // The screenshot views keep their numbers for themselves.
    while (mNextViewId == kScreenshotConvertView || mNextViewId == kScreenshotBlitView) {
        ++mNextViewId;
    }
    return mNextViewId++;
}

// A view that is not registered is ignored, so giving one back twice does not disturb the free
// list.
void RenderSystem_Base::GiveBackViewId(gfx::ViewId view)
{
    if (mRegisteredViews.erase(view) == 0) {
        return;
    }
    // EndFrame would otherwise still add the view to the order after its state has gone.
    mUnpushedViews.erase(view);
    // A view left behind must not clear or draw into another state's image.
    mDevice.SetViewClear(view, 0);
    mDevice.SetViewFrameBuffer(view, gfx::FrameBufferHandle());
    mFreeViewIds.insert(view);
}

// Prepares a view for drawing on over the state's image. Unlike SetupPlayerView it sets no clear,
// because what earlier views drew has to stay, and the scissor is the same as theirs.
void RenderSystem_Base::InitDefaultView(gfx::ViewId view, PlayerRenderState* state)
{
    bool isMain = state == GetPlayerRenderState(0);
    float x, y, w, h;
    ComputePlayerScissor(state, isMain, x, y, w, h);
    mDevice.SetViewFrameBuffer(view, state->frameBuffer);
    mDevice.SetViewRect(view, 0, 0, uint16_t(state->width), uint16_t(state->height));
    mDevice.SetViewScissor(view, uint16_t(int(x)), uint16_t(int(y)), uint16_t(int(w)), uint16_t(int(h)));
    // Blended meshes depend on what lies beneath them, so draws must keep the order in which they
    // were submitted.
    mDevice.SetViewMode(view, gfx::ViewMode::Sequential);
    mDevice.Touch(view);
}

// ---------------------------------------------------------------------------
// Render states

PlayerRenderState* RenderSystem_Base::AllocatePlayerRenderState(int context, int width, int height)
{
    // The new state is complete before an old one under the same context is freed. The old view is
    // therefore still taken when the new one is chosen, and the two differ.
    auto state = std::make_unique<PlayerRenderState>();
    if (mRenderStates.empty()) {
        state->view = kBaseViewCount;
    } else {
        state->view = TakeViewId();
        RegisterView(state->view);
    }
    state->currentView = state->view;
    // The buffers start with a single element and may grow; the host's vertex updates bring the
    // real contents.
    state->vertexBuffer = mDevice.CreateDynamicVertexBuffer(1, mPosUVColorLayout, gfx::kBufferAllowResize);
    state->indexBuffer = mDevice.CreateDynamicIndexBuffer(1, gfx::kBufferAllowResize);
    // Also catches zero and negative sizes: cast to uint16_t, a width of -1 would turn into 65535.
    width = std::clamp(width, 1, kMaxTextureSide);
    height = std::clamp(height, 1, kMaxTextureSide);
    state->frameBuffer =
        mDevice.CreateFrameBuffer(uint16_t(width), uint16_t(height), gfx::TextureFormat::RGB8, gfx::kSamplerClamp);
    state->width = width;
    state->height = height;
    // Taken before the move below, which leaves the local pointer empty.
    PlayerRenderState* result = state.get();
    FreePlayerRenderState(context);
    mRenderStates[context] = std::move(state);
    return result;
}

// A context without a state is ignored; AllocatePlayerRenderState relies on this when it makes a
// new one.
void RenderSystem_Base::FreePlayerRenderState(int context)
{
    auto found = mRenderStates.find(context);
    if (found == mRenderStates.end()) {
        return;
    }
    PlayerRenderState& state = *found->second;
    mDevice.Destroy(state.vertexBuffer);
    mDevice.Destroy(state.indexBuffer);
    mDevice.Destroy(state.frameBuffer);
    // Null during Shutdown, where the outline renderer has already gone.
    if (mOutline != nullptr) {
        mOutline->Release(&state);
    }
    // The base views belong to the system; any other view goes back for the next state.
    if (state.view >= kBaseViewCount + 2) {
        GiveBackViewId(state.view);
    }
    // Must come last: the reference used above points into this entry.
    mRenderStates.erase(found);
}

// Gives null for an unknown context. The map holds the states by pointer, so a result stays good
// while other contexts are added, until its own context is freed.
PlayerRenderState* RenderSystem_Base::GetPlayerRenderState(int context) const
{
    auto found = mRenderStates.find(context);
    return found != mRenderStates.end() ? found->second.get() : nullptr;
}

void RenderSystem_Base::ComputePlayerScissor(PlayerRenderState* state, bool isMain, float& x, float& y, float& w,
                                             float& h) const
{
    // Maps the game's viewport from stage units to image pixels. With a height of 600, a top of
    // 300, a scale of 1 and an offset of 300, y is 600 - (300 + 300) = 0, the top row. The other
    // cases use the whole image.
    if (isMain && mPlaying) {
        int viewportWidth = 0, viewportHeight = 0;
        GetViewportSize(&viewportWidth, &viewportHeight);
        float scaleX = 1.0f, scaleY = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
        GetViewportScaleAndOffset(&scaleX, &scaleY, &offsetX, &offsetY);
        float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
        GetViewportSides(&left, &top, &right, &bottom);
        x = left * scaleX + offsetX;
        // Stage y grows upwards, frame-buffer y downwards.
        y = float(state->height) - (top * scaleY + offsetY);
        w = float(viewportWidth) * scaleX;
        h = float(viewportHeight) * scaleY;
    } else {
        x = 0.0f;
        y = 0.0f;
        w = float(state->width);
        h = float(state->height);
    }
    // The device takes whole pixels inside the target.
    x = std::clamp(x, 0.0f, float(state->width));
    y = std::clamp(y, 0.0f, float(state->height));
    // Relies on x and y having been clamped first, so the upper limit is not below zero. In an
    // image 800 wide, x = 100 and w = 900 leave w = 700.
    w = std::clamp(w, 0.0f, float(state->width) - x);
    h = std::clamp(h, 0.0f, float(state->height) - y);
}

// For callers that do not need the scissor themselves. DrawMeshes computes it first and uses the
// other form, since the effects read it too.
void RenderSystem_Base::SetupPlayerView(PlayerRenderState* state, bool isMain)
{
    float scissor[4];
    ComputePlayerScissor(state, isMain, scissor[0], scissor[1], scissor[2], scissor[3]);
    SetupPlayerView(state, isMain, scissor);
}

// Opens the state's image for a new frame. currentView goes back to the state's own view here,
// because effects in the last frame may have left it at one of theirs.
void RenderSystem_Base::SetupPlayerView(PlayerRenderState* state, bool isMain, const float (&scissor)[4])
{
    const float x = scissor[0], y = scissor[1], w = scissor[2], h = scissor[3];
    uint32_t colour = isMain && !mPlaying ? kGrey : kBlack;
    gfx::ViewId view = state->view;
    mDevice.SetViewFrameBuffer(view, state->frameBuffer);
    mDevice.SetViewRect(view, 0, 0, uint16_t(state->width), uint16_t(state->height));
    mDevice.SetViewScissor(view, uint16_t(int(x)), uint16_t(int(y)), uint16_t(int(w)), uint16_t(int(h)));
    mDevice.SetViewClear(view, gfx::kClearColor, colour, 1.0f, 0);
    mDevice.SetViewMode(view, gfx::ViewMode::Sequential);
    // Touched so that the clear takes place even when no mesh is drawn.
    mDevice.Touch(view);
    PushView(view);
    state->currentView = view;
}

void RenderSystem_Base::ResizeFrameBuffer(int context, int width, int height)
{
    // An unknown context or a size below 1 keeps the old image.
    PlayerRenderState* state = GetPlayerRenderState(context);
    if (state == nullptr || width < 1 || height < 1) {
        return;
    }
    width = std::min(width, kMaxTextureSide);
    height = std::min(height, kMaxTextureSide);
    mDevice.Destroy(state->frameBuffer);
    state->frameBuffer =
        mDevice.CreateFrameBuffer(uint16_t(width), uint16_t(height), gfx::TextureFormat::RGB8, gfx::kSamplerClamp);
    // laidOutWidth and laidOutHeight keep their old values until the next DrawMeshes. EndFrame
    // uses that difference to hold back a screenshot.
    state->width = width;
    state->height = height;
}

// ---------------------------------------------------------------------------
// The frame

void RenderSystem_Base::BeginFrame(bool playing)
{
    // Set first, because the scissor and the clear colour of the main view depend on it for the
    // whole frame.
    mPlaying = playing;
    // Released before any mesh of this frame is drawn, so texture pointers looked up during
    // DrawMeshes stay good until the next frame begins.
    ReleasePendingTextures();
    ProjectInfo info{};
    GetProjectInfo(&info);
    // The setting is read every frame, but the reset runs only when it changes.
    // GetProgramForTexture reads the stored value to choose the program.
    if (info.antiAliasing != mAntiAliasing) {
        mAntiAliasing = info.antiAliasing;
        ResetGraphicsContext();
    }
    // The order matters: the view list is emptied, then the effects are taken back, and then the
    // base views are pushed, so they come ahead of the views of the states.
    ClearViewStack();
    ResetEffects();
    for (gfx::ViewId view = 0; view < kBaseViewCount; ++view) {
        PushView(view);
    }
    // The capture's passes run at the end of the frame after the one that
    // issued them, after that frame's own drawing: the camera comes back
    // only once that frame has drawn with the reset camera.
    if (mScreenshotCountdown == 0) {
        // EndFrame leaves the count at 0 once it has issued the passes. This call makes it
        // kCaptureFrame, and the next BeginFrame makes it -1 and restores the camera, so one whole
        // frame lies between.
        mScreenshotCountdown = kCaptureFrame;
    } else if (mScreenshotCountdown == kCaptureFrame) {
        mScreenshotCountdown = -1;
        // The context may have been destroyed meanwhile, and then there is no camera to restore.
        if (PlayerRenderState* state = GetPlayerRenderState(mScreenshotContext)) {
            state->zoom = mSavedZoom;
            state->panX = mSavedPanX;
            state->panY = mSavedPanY;
        }
    }
}

void RenderSystem_Base::EndFrame()
{
    // Registered views that no one pushed go last, so the order names them all.
    for (gfx::ViewId view : mUnpushedViews) {
        mViewOrder.push_back(view);
    }
    mDevice.SetViewOrder(0, uint16_t(std::min<size_t>(mViewOrder.size(), UINT16_MAX)), mViewOrder.data());
    // The number is compared with readyFrame below and is also stamped on textures as they are
    // created or updated.
    mFrameNumber = int(mDevice.Frame());
    if (mScreenshotCountdown < 0) {
        // Runs from the back, because erasing an entry shifts only those behind it, which have
        // been dealt with already.
        for (size_t index = mScreenshots.size(); index-- > 0;) {
            ImageReadInstruction_t& request = *mScreenshots[index];
            // -1 marks a request whose passes have not been issued. If ReadTexture answered 12,
            // the pixels are there once Frame has returned 12 or more.
            if (request.readyFrame != -1 && request.readyFrame <= mFrameNumber) {
                if (request.callback != nullptr) {
                    // The request is erased right after this call, so the callback must copy what
                    // it wants to keep.
                    request.callback(request);
                }
                mDevice.Destroy(request.texture);
                mScreenshots.erase(mScreenshots.begin() + std::ptrdiff_t(index));
            }
        }
    } else if (mScreenshotCountdown == 1) {
        // A frame laid out for a size its target does not have yet would come out squeezed.
        const PlayerRenderState* state = GetPlayerRenderState(mScreenshotContext);
        // The wait is counted only while the sizes differ, and it ends after kMostLayoutWaits
        // frames, when the picture is taken as it is. A state that has gone is not waited for.
        if (state != nullptr && (state->width != state->laidOutWidth || state->height != state->laidOutHeight) &&
            mScreenshotLayoutWaits++ < kMostLayoutWaits) {
            return;
        }
        mScreenshotLayoutWaits = 0;
        for (std::unique_ptr<ImageReadInstruction_t>& request : mScreenshots) {
            if (request->readyFrame == -1) {
                RequestScreenShot_Internal(*request);
            }
        }
        // Tells the next BeginFrame that the passes are issued.
        mScreenshotCountdown = 0;
    } else if (mScreenshotCountdown > 1) {
        // RequestScreenShot starts at 3: one EndFrame makes it 2, the next 1, and the third issues
        // the passes. The reset camera thus has time to reach the engine's mesh list.
        --mScreenshotCountdown;
    }
}

// ---------------------------------------------------------------------------
// Drawing

RenderSystem_Base::CameraParams RenderSystem_Base::MakeCameraParams(const PlayerRenderState* state) const
{
    // Gathers what turns stage positions into shares of the window. Offset and size are both
    // divided by the viewport scale, so they are in the same unit: a width of 1600, a scale of 2
    // and an offset of 800 give size 800 and offset 400, which puts the stage origin in the
    // middle. A scale of 0 is not divided by.
    CameraParams camera;
    camera.zoom = state->zoom;
    camera.panX = state->panX;
    camera.panY = state->panY;
    float scaleX = 1.0f, scaleY = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
    GetViewportScaleAndOffset(&scaleX, &scaleY, &offsetX, &offsetY);
    camera.offsetX = scaleX != 0.0f ? offsetX / scaleX : offsetX;
    camera.offsetY = scaleY != 0.0f ? offsetY / scaleY : offsetY;
    // The engine's window size, starting from the client's: the main image.
    const PlayerRenderState* main = GetPlayerRenderState(0);
    int width = main != nullptr ? main->width : state->width;
    int height = main != nullptr ? main->height : state->height;
    GetWindowSize(&width, &height);
    camera.windowWidth = width;
    camera.windowHeight = height;
    camera.sizeX = scaleX != 0.0f ? float(width) / scaleX : float(width);
    camera.sizeY = scaleY != 0.0f ? float(height) / scaleY : float(height);
    return camera;
}

uint32_t RenderSystem_Base::PackSamplerFlags(const Mesh& mesh) const
{
    const float* uv = mesh.uvOffsetScale;
    // Offsets 0, 0 with scales 1, 1 add up to 2 and show the texture once, so its edges are
    // clamped. Scales of 3, 3 add up to 6 and leave the clamp off, so the texture can repeat. The
    // small tolerance allows for rounding.
    uint32_t flags = std::fabs(uv[0] + uv[1] + uv[2] + uv[3] - 2.0f) < 1e-5f ? gfx::kSamplerClamp : 0;
    if (mesh.filterMode == 1) {
        flags |= gfx::kSamplerPoint;
    }
    return flags;
}

// The tests go from strongest to weakest: masked, then the font format, then antialiasing.
// BlendState makes the first two in the same order, and the two methods must agree. A program that
// was not loaded gives an invalid handle, and DrawTexturedMesh then skips the mesh.
gfx::ProgramHandle RenderSystem_Base::GetProgramForTexture(const Mesh& mesh, const Texture* texture) const
{
    auto handle = [](const RenderProgram* program) {
        return program != nullptr ? program->GetHandle() : gfx::ProgramHandle();
    };
    if (mesh.masked) {
        return handle(mMasked);
    }
    if (texture != nullptr && texture->format == gfx::TextureFormat::A8) {
        return handle(mFont);
    }
    // Point-filtered meshes stay with the plain program, as do all others when the antialiased one
    // could not be built.
    if (mAntiAliasing && mesh.filterMode != 1 && handle(mSimpleAA).Valid()) {
        return handle(mSimpleAA);
    }
    return handle(mSimple);
}

uint64_t RenderSystem_Base::BlendState(const Mesh& mesh, const Texture* texture) const
{
    if (mesh.masked) {
        return kPremultiplied;
    }
    if (texture != nullptr && texture->format == gfx::TextureFormat::A8) {
        return kAlpha;
    }
    // Reached only when the mesh is neither masked nor in the font format, as those ignore the
    // blend mode. Mode 6 does not get here either, since DrawTexturedMesh draws it in two passes;
    // mode 1 and unknown modes use plain alpha.
    switch (mesh.blendMode) {
    case 0: return kPremultiplied;
    case 2: return kAdditive;
    case 3: return kInvert;
    case 4: return kMultiply;
    case 5: return kScreen;
    default: return kAlpha;
    }
}

// Sets the uniforms and the state and submits. The caller must have bound the vertices and the
// texture before, as this method touches neither.
void RenderSystem_Base::SubmitTexturedMesh(PlayerRenderState*, gfx::ViewId view, gfx::ProgramHandle program,
                                           const Texture* texture, const Mesh& mesh, const float* resolutionScale,
                                           const float* originRotation, const float* tint, uint64_t renderState)
{
    // Width, height and their inverses: 256 x 128 gives 256, 128, 0.00390625 and 0.0078125.
    // Without a texture all four stay 0.
    float size[4] = {0, 0, 0, 0};
    if (texture != nullptr) {
        size[0] = float(texture->width);
        size[1] = float(texture->height);
        size[2] = texture->width > 0 ? 1.0f / float(texture->width) : 0.0f;
        size[3] = texture->height > 0 ? 1.0f / float(texture->height) : 0.0f;
    }
    mDevice.SetUniform(mResolutionScale, resolutionScale);
    mDevice.SetUniform(mOriginRotation, originRotation);
    mDevice.SetUniform(mTintColor, tint);
    mDevice.SetUniform(mUVOffsetScale, mesh.uvOffsetScale);
    mDevice.SetUniform(mTextureSize, size);
    mDevice.SetState(renderState);
    mDevice.Submit(view, program);
}

// Draws one record from the vertices the host uploaded, with the record's own placement and tint
// as uniforms. View, program, texture and state come from the run's key.
void RenderSystem_Base::SubmitAlone(PlayerRenderState* state, const TexturedMeshBatch::Entry& entry)
{
    const TexturedMeshBatch::Key& key = mBatch.GetKey();
    mDevice.SetVertexBuffer(state->vertexBuffer, uint32_t(entry.mesh->vertexOffset), uint32_t(entry.mesh->vertexCount));
    mDevice.SetTexture(0, mTexColor, gfx::TextureHandle{key.texture}, key.samplerFlags);
    SubmitTexturedMesh(state, key.view, gfx::ProgramHandle{key.program}, mRun.texture, *entry.mesh,
                       entry.resolutionScale, entry.originRotation, entry.mesh->tintColor, key.state);
}

// Draws what the run has placed so far in one call. Position, turn, tint and texture offset are
// already in the vertices, so the uniforms must change nothing: no rotation, scale 1, white tint.
void RenderSystem_Base::SubmitPlaced(PlayerRenderState* state)
{
    if (mRun.placed.data == nullptr || mRun.written == 0) {
        return;
    }
    // The room left over goes back for the next run.
    mDevice.ShrinkTransientVertexBuffer(&mRun.placed, mRun.written);
    static const float kNoRotation[4] = {0, 0, 0, 1};
    static const float kWhite[4] = {1, 1, 1, 1};
    Mesh identity;
    identity.uvOffsetScale[2] = 1.0f;
    identity.uvOffsetScale[3] = 1.0f;
    const float scale[4] = {mRun.resolution[0], mRun.resolution[1], 1.0f, 1.0f};
    const TexturedMeshBatch::Key& key = mBatch.GetKey();
    mDevice.SetVertexBuffer(&mRun.placed);
    mDevice.SetTexture(0, mTexColor, gfx::TextureHandle{key.texture}, key.samplerFlags);
    SubmitTexturedMesh(state, key.view, gfx::ProgramHandle{key.program}, mRun.texture, identity, scale, kNoRotation,
                       kWhite, key.state);
    // Cleared so that a second call, as when WriteBlock and then FlushBatch come here, does not
    // draw the same vertices again.
    mRun.placed = gfx::TransientVertexBuffer();
    mRun.room = 0;
    mRun.written = 0;
}

void RenderSystem_Base::WriteBlock(PlayerRenderState* state)
{
    if (mBatch.Empty()) {
        return;
    }
    // Moves the records held in the batch into the run's room, which is asked for on the first
    // call. When there is none, they are drawn singly.
    const uint32_t block = mBatch.VertexCount();
    if (mRun.placed.data == nullptr && !mRun.noRoom) {
        // Room for every drawn record left in the list: the run ends among them.
        const uint32_t bound = uint32_t(std::min<uint64_t>(uint64_t(block) + mUnseenVertices, UINT32_MAX));
        const uint32_t room = mDevice.GetAvailTransientVertexBuffer(bound, mPosUVColorLayout);
        // A smaller room than asked for is accepted if the waiting block fits. With 64 vertices
        // waiting and 1000 still to come, 1064 are asked for, and a room of 200 will do.
        mRun.noRoom = room < block || !mDevice.AllocTransientVertexBuffer(&mRun.placed, room, mPosUVColorLayout);
        mRun.room = mRun.noRoom ? 0 : room;
    }
    // written does not pass room, so the unsigned subtraction cannot wrap round.
    if (!mRun.noRoom && block <= mRun.room - mRun.written) {
        mBatch.Write(mBatchVertices, reinterpret_cast<float*>(mRun.placed.data) + size_t(mRun.written) * 8);
        mRun.written += block;
    } else {
        // No room for the rest: what was placed is drawn first, then each record from the state's own buffer.
        SubmitPlaced(state);
        // Stays set until the run ends. AddToRun then sends each further record straight here, and
        // it is drawn alone and in order.
        mRun.noRoom = true;
        for (size_t index = 0; index < mBatch.Count(); ++index) {
            SubmitAlone(state, mBatch.At(index));
        }
    }
    // Only the records may go: FlushBatch calls SubmitPlaced after this, and that still reads the
    // key.
    mBatch.Clear();
}

// Ends the open run, if there is one. It must be called before anything else is submitted to the
// image or the current view changes, or the held meshes would come out too late.
void RenderSystem_Base::FlushBatch(PlayerRenderState* state)
{
    if (!mRun.open) {
        return;
    }
    if (mRun.records == 1 && mRun.placed.data == nullptr && !mBatch.Empty()) {
        // One mesh draws from the state's own buffer.
        SubmitAlone(state, mBatch.At(0));
    } else {
        WriteBlock(state);
        SubmitPlaced(state);
    }
    mBatch.Clear();
    // A fresh Run closes the old one and gives up its remembered record, so JoinRun has nothing to
    // compare with until DrawTexturedMesh opens the next.
    mRun = Run();
}

void RenderSystem_Base::AddToRun(PlayerRenderState* state, const TexturedMeshBatch::Entry& entry)
{
    // Counted even when the record is only held back, since FlushBatch asks whether the run had
    // just one.
    ++mRun.records;
    // Once the run has its room, a record is placed as it comes.
    const uint32_t count = uint32_t(entry.mesh->vertexCount);
    if (mRun.placed.data != nullptr && count <= mRun.room - mRun.written) {
        TexturedMeshBatch::Place(entry, mBatchVertices,
                                 reinterpret_cast<float*>(mRun.placed.data) + size_t(mRun.written) * 8);
        mRun.written += count;
        return;
    }
    mBatch.Add(entry);
    // Records wait until kRunBlock of them have gathered, so short runs need no room. Once room
    // was given or refused, a record that gets here is dealt with at once, which keeps the drawing
    // order.
    if (mBatch.Count() == kRunBlock || mRun.placed.data != nullptr || mRun.noRoom) {
        WriteBlock(state);
    }
}

namespace {

// The camera as the record sees it, its ignore flags applied.
inline TexturedMeshBatch::View CameraFor(const Mesh& mesh, const RenderSystem_Base::CameraParams& camera)
{
    // Ignoring the camera means zoom 1 and pan 0; the viewport's offset still applies.
    // DrawParticles and HandleClipDraw follow the same rule.
    return TexturedMeshBatch::MakeView(mesh.ignoreCameraZoom ? 1.0f : camera.zoom,
                                       mesh.ignoreCameraPan ? 0.0f : camera.panX,
                                       mesh.ignoreCameraPan ? 0.0f : camera.panY, camera.offsetX, camera.offsetY);
}

// The record's blend and filter modes, side by side in it, as one word.
inline uint64_t ModesOf(const Mesh& mesh)
{
    // The two modes are read with one eight-byte copy, which needs filterMode right behind
    // blendMode. Moving either field stops the build here.
    static_assert(offsetof(Mesh, filterMode) == offsetof(Mesh, blendMode) + 4);
    uint64_t modes;
    std::memcpy(&modes, &mesh.blendMode, sizeof(modes));
    return modes;
}

// The uniforms the mesh program would get for the record.
inline TexturedMeshBatch::Entry PlacementOf(const Mesh& mesh, const RenderSystem_Base::CameraParams& camera)
{
    // The first two lanes are the origin and the last two the scale. The result has the same
    // layout as the arrays filled by hand in HandleClipDraw.
    const TexturedMeshBatch::Lanes placed = TexturedMeshBatch::OriginAndScale(mesh, CameraFor(mesh, camera));
    return {&mesh, {camera.sizeX, camera.sizeY, placed[2], placed[3]}, {placed[0], placed[1], mesh.rotation, 1.0f}};
}

} // namespace

// Keeps the parts of a record that decide its key, so that JoinRun can compare the next one
// without looking up its texture or program.
void RenderSystem_Base::RememberInRun(const Mesh& mesh, const CameraParams& camera)
{
    mRun.textureId = mesh.textureId;
    mRun.modes = ModesOf(mesh);
    std::memcpy(mRun.uv, mesh.uvOffsetScale, sizeof(mRun.uv));
    mRun.ignoreZoom = mesh.ignoreCameraZoom;
    mRun.ignorePan = mesh.ignoreCameraPan;
    // Holds the ignore flags already applied, so it suits only records with the same two flags;
    // JoinRun checks that before using it.
    mRun.camera = CameraFor(mesh, camera);
}

void RenderSystem_Base::DrawTexturedMesh(PlayerRenderState* state, const Mesh& mesh, size_t vertexCount,
                                         const CameraParams& camera, const Texture*& lastTexture, int& lastTextureId)
{
    if (mSimple == nullptr || !mSimple->GetHandle().Valid()) {
        return;
    }
    if (!VertexRangeFits(mesh.vertexOffset, mesh.vertexCount, vertexCount)) {
        return;
    }
    // Looking up a texture means building a name and searching for it, so the last result is kept
    // for the meshes that follow with the same id.
    if (lastTexture == nullptr || mesh.textureId != lastTextureId) {
        lastTexture = FindTexture(mesh.textureId);
        lastTextureId = mesh.textureId;
    }
    const Texture* texture = lastTexture;
    if (texture == nullptr) {
        return;
    }
    const TexturedMeshBatch::Entry entry = PlacementOf(mesh, camera);
    uint32_t flags = PackSamplerFlags(mesh);
    gfx::ProgramHandle program = GetProgramForTexture(mesh, texture);
    if (!program.Valid()) {
        return;
    }
    // Clip views get their copy here, in views of their own, before the mesh goes into a run or
    // into the two passes below.
    DispatchMeshToClipCaptures(state, mesh, texture, flags, program);
    // Earlier meshes are flushed first so that they lie beneath. If the program gives 0.4 in both
    // passes over 0.5, the multiply leaves 0.2 and the screen makes 0.4 + 0.2 x 0.6 = 0.52.
    if (mesh.blendMode == 6 && !mesh.masked && texture->format != gfx::TextureFormat::A8) {
        // Two passes: a half-strength multiply, then a half-strength screen.
        FlushBatch(state);
        const float* tint = mesh.tintColor;
        const float multiplyTint[4] = {tint[0] / 2, tint[1] / 2, tint[2] / 2, tint[3]};
        // The screen pass halves the alpha too, while the multiply pass keeps it.
        const float screenTint[4] = {tint[0] / 2, tint[1] / 2, tint[2] / 2, tint[3] / 2};
        for (int pass = 0; pass < 2; ++pass) {
            mDevice.SetVertexBuffer(state->vertexBuffer, uint32_t(mesh.vertexOffset), uint32_t(mesh.vertexCount));
            mDevice.SetTexture(0, mTexColor, texture->handle, flags);
            SubmitTexturedMesh(state, state->currentView, program, texture, mesh, entry.resolutionScale,
                               entry.originRotation, pass == 0 ? multiplyTint : screenTint,
                               pass == 0 ? kMultiply : kScreen);
        }
        return;
    }
    // Meshes share a draw call only when all five parts are equal. Position, scale, turn, tint and
    // texture offset may differ, as they are written into the vertices.
    TexturedMeshBatch::Key key{state->currentView, program.idx, texture->handle.idx, flags, BlendState(mesh, texture)};
    // The masked program reads the tint itself, so such meshes never join a run.
    if (mesh.masked || (mRun.open && !(key == mBatch.GetKey()))) {
        FlushBatch(state);
    }
    if (!mRun.open) {
        mBatch.Begin(key);
        mRun.open = true;
        // Clip captures are fed from this method alone, so while there are any, JoinRun must let
        // each record through to it. Captures end only in commands, which come after a flush, so
        // the answer holds for the whole run.
        mRun.joinable = state->clipCaptures.empty();
        mRun.texture = texture;
        mRun.resolution[0] = camera.sizeX;
        mRun.resolution[1] = camera.sizeY;
    }
    // Comes after the flush above, which would otherwise wipe what is remembered.
    RememberInRun(mesh, camera);
    AddToRun(state, entry);
    // The run then holds this one record, so FlushBatch draws it alone with its own tint.
    if (mesh.masked) {
        FlushBatch(state);
    }
}

inline bool RenderSystem_Base::JoinRun(PlayerRenderState* state, const Mesh& mesh, size_t vertexCount,
                                       const CameraParams& camera)
{
    // The run's key comes from the view, the texture, the program (masked,
    // texture format, filter mode), the sampler flags and the blend state
    // (masked, texture format, blend mode): all the same as its last
    // record's. Masked records never join a run, clip captures must see every
    // record, and a run of the overlay mode is one of a font's.
    if (!mRun.joinable || mesh.textureId != mRun.textureId || ModesOf(mesh) != mRun.modes || mesh.masked) {
        // The run stays open: DrawTexturedMesh builds the full key and decides. Blend mode 1 and
        // an unknown mode, for instance, differ here but give the same state and still share the
        // run.
        return false;
    }
    if (!VertexRangeFits(mesh.vertexOffset, mesh.vertexCount, vertexCount)) {
        // A record that reaches beyond the vertices is left out. True means that it needs no
        // further handling, not that it was drawn.
        return true;
    }
    if (std::memcmp(mesh.uvOffsetScale, mRun.uv, sizeof(mRun.uv)) != 0) {
        // Another texture offset may join as long as the clamping stays the same, because the
        // offset goes into the vertices and only the flags belong to the key.
        if (PackSamplerFlags(mesh) != mBatch.GetKey().samplerFlags) {
            return false;
        }
        std::memcpy(mRun.uv, mesh.uvOffsetScale, sizeof(mRun.uv));
    }
    // A run yet without its room has room 0: AddToRun takes it.
    const uint32_t count = uint32_t(mesh.vertexCount);
    // The quick way below handles neither a turned mesh nor one that sees another camera nor one
    // that does not fit. AddToRun takes these and works out their placement in full.
    if (mesh.rotation != 0.0f || mesh.ignoreCameraZoom != mRun.ignoreZoom || mesh.ignoreCameraPan != mRun.ignorePan ||
        count > mRun.room - mRun.written) {
        AddToRun(state, PlacementOf(mesh, camera));
        return true;
    }
    // The usual record once the run has its room: placed as it comes, with the run's camera.
    ++mRun.records;
    TexturedMeshBatch::PlaceUnturned(mesh, mBatchVertices, TexturedMeshBatch::OriginAndScale(mesh, mRun.camera),
                                     reinterpret_cast<float*>(mRun.placed.data) + size_t(mRun.written) * 8);
    // The next record is written right behind this one.
    mRun.written += count;
    return true;
}

void RenderSystem_Base::DrawMeshes(int context, const Mesh* meshes, int count, const float* vertices, int vertexBytes)
{
    PlayerRenderState* state = GetPlayerRenderState(context);
    if (state == nullptr) {
        return;
    }
    // A missing list counts as an empty one, so the outlines are still told and the view is still
    // cleared.
    if (meshes == nullptr) {
        count = 0;
    }
    // Whole vertices of 32 bytes: 100 bytes hold 3, and the rest is ignored. Records are checked
    // against this count before their vertices are read.
    size_t vertexCount = vertices != nullptr && vertexBytes > 0 ? size_t(vertexBytes) / 32 : 0;
    bool isMain = state == GetPlayerRenderState(0);
    CameraParams camera = MakeCameraParams(state);
    // The size the engine laid this frame out for. EndFrame compares it with the image before it
    // takes a screenshot.
    state->laidOutWidth = camera.windowWidth;
    state->laidOutHeight = camera.windowHeight;
    // One pass finds the few commands, for the preparations below to look at
    // alone, and counts the vertices the drawn records name.
    mCommandIndices.clear();
    mUnseenVertices = 0;
    for (int index = 0; index < count; ++index) {
        const Mesh& mesh = meshes[index];
        // A negative offset is no vertex position but the code of a command, which DrawCommand
        // reads.
        if (mesh.vertexOffset < 0) {
            mCommandIndices.push_back(index);
        } else if (mesh.vertexCount > 0) {
            mUnseenVertices += uint64_t(mesh.vertexCount);
        }
    }
    // Also for an empty list: the outlines it no longer holds let their targets go.
    if (mOutline != nullptr) {
        // Runs before the state's view is pushed, so that outline passes pushed here come ahead of
        // it in the order.
        mOutline->Prepare(state, meshes, count, mCommandIndices, vertices, vertexCount, camera);
    }
    // Kept in a member because DrawCommand hands it on to the effects.
    ComputePlayerScissor(state, isMain, mScissor[0], mScissor[1], mScissor[2], mScissor[3]);
    SetupPlayerView(state, isMain, mScissor);
    if (count < 1) {
        return;
    }
    // Borrowed from the caller for this call only: runs copy their vertices from here, so the last
    // flush must come before the pointer is cleared.
    mBatchVertices = vertices;
    // Needed before the first mesh, because a mesh goes only into captures that already exist when
    // it is drawn.
    PrepareClipCaptures(state, meshes, mCommandIndices);
    const Texture* lastTexture = nullptr;
    int lastTextureId = 0;
    for (int index = 0; index < count; ++index) {
        const Mesh& mesh = meshes[index];
        if (mesh.vertexOffset >= 0) {
            if (mesh.vertexCount > 0) {
                // Taken off before the record is handled, since from then on it counts among the
                // waiting ones. With three records of 4 vertices, 12 becomes 8 at the first, and
                // WriteBlock adds that record's 4 back.
                mUnseenVertices -= uint64_t(mesh.vertexCount);
            }
            if (!JoinRun(state, mesh, vertexCount, camera)) {
                DrawTexturedMesh(state, mesh, vertexCount, camera, lastTexture, lastTextureId);
            }
            continue;
        }
        // A command may read the image so far or move on to another view, so the meshes before it
        // must be submitted first.
        FlushBatch(state);
        DrawCommand(state, mesh, camera, vertexCount);
    }
    // No later record would end the last run.
    FlushBatch(state);
    mBatchVertices = nullptr;
}

void RenderSystem_Base::DrawCommand(PlayerRenderState* state, const Mesh& mesh, const CameraParams& camera,
                                    size_t vertexCount)
{
    // effect stays null when drawing can go on in the same view. Otherwise its last view is where
    // the following meshes go.
    FullScreenEffect* effect = nullptr;
    if (mesh.vertexOffset == PARTICLES) {
        effect = DrawParticles(state, mesh, camera, vertexCount);
    } else if (mesh.vertexOffset == CLIP_DRAW) {
        HandleClipDraw(state, mesh, camera, vertexCount);
        return;
    } else if (mesh.vertexOffset == CLIP_CAPTURE) {
        HandleClipCapture(state, mesh);
        return;
    } else if (mesh.vertexOffset < DISTORT_WAVE && mesh.vertexOffset >= DROP_SHADOW && mesh.vertexOffset != OUTLINE) {
        // Outline layers and shadows were read by the outline renderer.
        return;
    } else {
        // Each use takes an effect of its own until ResetEffects, so two commands of the same kind
        // in a list do not share one.
        effect = GetEffect(state, RenderCommands(mesh.vertexOffset));
        if (effect == nullptr) {
            return;
        }
        if (mesh.vertexOffset == OUTLINE) {
            // The outline renderer does the drawing; the effect taken above only supplies the view
            // in which to go on.
            mOutline->Draw(state, mesh, camera);
        } else {
            effect->SetParameters(mesh, mScissor);
            effect->Render();
        }
    }
    if (effect != nullptr) {
        ContinueIn(state, effect->GetLastView());
    }
}

// Moves drawing to a later view on the same image, so that what follows lies over the passes
// before it. No run may be open here: JoinRun does not compare views, so it would go on adding to
// the old one.
void RenderSystem_Base::ContinueIn(PlayerRenderState* state, gfx::ViewId view)
{
    InitDefaultView(view, state);
    state->currentView = view;
    PushView(view);
}

FullScreenEffect* RenderSystem_Base::GetEffect(PlayerRenderState* state, RenderCommands code)
{
    return state != nullptr ? mEffects.Take(code, state->frameBuffer, state->width, state->height) : nullptr;
}

// The captures point at effects, so they are cleared before those are made free to be taken again.
void RenderSystem_Base::ResetEffects()
{
    for (auto& [context, state] : mRenderStates) {
        state->clipCaptures.clear();
    }
    mEffects.Reset();
}

void RenderSystem_Base::SubmitMeshToCapture(PlayerRenderState* state, gfx::ViewId view, const Mesh& mesh,
                                            const Texture* texture, uint32_t samplerFlags, gfx::ProgramHandle program,
                                            float width, float height, float originX, float originY)
{
    // Draws a mesh as a clip view sees it: the size is that of the capture, positions count from
    // its corner, and the camera plays no part. The mesh's own blend mode is replaced by kCapture.
    if (state == nullptr || texture == nullptr || !program.Valid() || mesh.vertexCount <= 0) {
        return;
    }
    const float resolution[4] = {width, height, mesh.scaleX, mesh.scaleY};
    const float origin[4] = {mesh.x - originX, mesh.y - originY, mesh.rotation, 1.0f};
    mDevice.SetVertexBuffer(state->vertexBuffer, uint32_t(mesh.vertexOffset), uint32_t(mesh.vertexCount));
    mDevice.SetTexture(0, mTexColor, texture->handle, samplerFlags);
    SubmitTexturedMesh(state, view, program, texture, mesh, resolution, origin, mesh.tintColor, kCapture);
}

void RenderSystem_Base::PrepareClipCaptures(PlayerRenderState* state, const Mesh* meshes,
                                            const std::vector<int>& commands)
{
    for (int index : commands) {
        const Mesh& mesh = meshes[index];
        // The command's scale fields carry the size of the view in pixels. Fractions are cut off,
        // so a size of 0.5 becomes 0 and gives no capture.
        const int width = std::min(int(mesh.scaleX), kMaxTextureSide);
        const int height = std::min(int(mesh.scaleY), kMaxTextureSide);
        if (mesh.vertexOffset != CLIP_CAPTURE || width <= 0 || height <= 0) {
            continue;
        }
        auto* clip = static_cast<ClipBlit*>(GetEffect(state, CLIP_CAPTURE));
        if (clip == nullptr) {
            continue;
        }
        // The target depends on the size, so it can be checked only after this call.
        clip->Configure(width, height, mesh.x, mesh.y, mesh.layer);
        if (!clip->GetCaptureTarget().Valid()) {
            continue;
        }
        const gfx::ViewId view = clip->GetView(ClipBlit::kCaptureView);
        // Touched so that a capture no mesh falls into is still prepared.
        mDevice.Touch(view);
        PushView(view);
        // The id ties the capture to the later commands with the same objectId. If two commands
        // carry the same id, the last one counts.
        state->clipCaptures[mesh.objectId] = clip;
    }
}

void RenderSystem_Base::DispatchMeshToClipCaptures(PlayerRenderState* state, const Mesh& mesh, const Texture* texture,
                                                   uint32_t flags, gfx::ProgramHandle program)
{
    // A mesh that ignores the camera sits on the screen, not in the scene a view looks at.
    if (state->clipCaptures.empty() || mesh.ignoreCameraZoom || mesh.ignoreCameraPan) {
        return;
    }
    for (const auto& [id, clip] : state->clipCaptures) {
        // A view takes meshes up to and including its own layer: at layer 3 it gets layers 0 to 3
        // and not 4.
        if (clip->GetLayer() < mesh.layer) {
            continue;
        }
        const float width = float(clip->GetWidth());
        const float height = float(clip->GetHeight());
        // The corner is the centre less half the size. With a centre of 100 and a width of 200 it
        // lies at 0, and a mesh at x = 50 lands at 50 in the capture.
        SubmitMeshToCapture(state, clip->GetView(ClipBlit::kCaptureView), mesh, texture, flags, program, width, height,
                            clip->GetCentreX() - width / 2.0f, clip->GetCentreY() - height / 2.0f);
    }
}

void RenderSystem_Base::HandleClipCapture(PlayerRenderState* state, const Mesh& mesh)
{
    // The meshes were already sent to the capture as they were drawn; here only the main drawing
    // moves on. Without a capture of this id it stays in its view.
    auto found = state->clipCaptures.find(mesh.objectId);
    if (found != state->clipCaptures.end()) {
        ContinueIn(state, found->second->GetView(ClipBlit::kAfterView));
    }
}

void RenderSystem_Base::HandleClipDraw(PlayerRenderState* state, const Mesh& mesh, const CameraParams& camera,
                                       size_t vertexCount)
{
    auto found = state->clipCaptures.find(mesh.objectId);
    if (found == state->clipCaptures.end()) {
        return;
    }
    // A capture is drawn once; the record's textureId is the first vertex of the view's region mesh.
    const ClipBlit* clip = found->second;
    // Taken out before the checks, so a capture is used up even when its region cannot be drawn.
    // The effect itself lives on in mEffects, so clip stays good.
    state->clipCaptures.erase(found);
    if (mSimple == nullptr || !mSimple->GetHandle().Valid() ||
        !VertexRangeFits(mesh.textureId, mesh.vertexCount, vertexCount)) {
        return;
    }
    // Drawing goes on in a view after the capture's, so the picture is complete when sampled.
    const gfx::ViewId view = clip->GetView(ClipBlit::kDrawView);
    ContinueIn(state, view);
    float zoom = mesh.ignoreCameraZoom ? 1.0f : camera.zoom;
    float panX = mesh.ignoreCameraPan ? 0.0f : camera.panX;
    float panY = mesh.ignoreCameraPan ? 0.0f : camera.panY;
    const float resolution[4] = {camera.sizeX, camera.sizeY, mesh.scaleX * zoom, mesh.scaleY * zoom};
    // Placed like an ordinary mesh: x = 100 with pan -50, zoom 2 and offset 400 gives (100 - 50) x
    // 2 + 400 = 500.
    const float origin[4] = {(mesh.x + panX) * zoom + camera.offsetX, (mesh.y + panY) * zoom + camera.offsetY,
                             mesh.rotation, 1.0f};
    // The region's texture coordinates span its bounding box, which the capture covers.
    Mesh region = mesh;
    region.uvOffsetScale[0] = 0.0f;
    region.uvOffsetScale[1] = 0.0f;
    region.uvOffsetScale[2] = 1.0f;
    region.uvOffsetScale[3] = 1.0f;
    mDevice.SetVertexBuffer(state->vertexBuffer, uint32_t(mesh.textureId), uint32_t(mesh.vertexCount));
    mDevice.SetTexture(0, mTexColor, mDevice.GetTexture(clip->GetCaptureTarget()), gfx::kSamplerClamp);
    // There is no Texture object for a capture, so null is passed and the texture size uniform is
    // all 0.
    SubmitTexturedMesh(state, view, mSimple->GetHandle(), nullptr, region, resolution, origin, mesh.tintColor, kAlpha);
}

FullScreenEffect* RenderSystem_Base::DrawParticles(PlayerRenderState* state, const Mesh& mesh,
                                                   const CameraParams& camera, size_t vertexCount)
{
    // In this command objectId carries, in its low 32 bits, the first record of the particles in
    // the state's vertex buffer, and vertexCount tells how many there are.
    uint32_t first = uint32_t(mesh.objectId & 0xffffffffu);
    if (mParticle == nullptr || !mParticle->GetHandle().Valid() || mesh.textureId < 0 ||
        !VertexRangeFits(first, mesh.vertexCount, vertexCount)) {
        return nullptr;
    }
    const Texture* texture = FindTexture(mesh.textureId);
    if (texture == nullptr) {
        return nullptr;
    }
    bool additive = mesh.blendMode == 2;
    gfx::ViewId view = state->currentView;
    ParticleBlit* blit = nullptr;
    if (mesh.uvOffsetScale[0] > 0.0f) {
        // Reduce Overdraw: the particles go to a half-size target first.
        blit = static_cast<ParticleBlit*>(GetEffect(state, PARTICLES));
        if (blit != nullptr) {
            blit->Configure(additive);
            if (blit->Ready()) {
                view = blit->GetView(ParticleBlit::kParticlesView);
                PushView(view);
            } else {
                // Without a usable target the particles go straight into the current view, and the
                // null result tells DrawCommand to stay there.
                blit = nullptr;
            }
        }
    }
    float zoom = mesh.ignoreCameraZoom ? 1.0f : camera.zoom;
    float panX = mesh.ignoreCameraPan ? 0.0f : camera.panX;
    float panY = mesh.ignoreCameraPan ? 0.0f : camera.panY;
    // The zoom stands where a mesh has its scale, and the origin is that of the stage, because
    // each particle brings its own position.
    const float resolution[4] = {camera.sizeX, camera.sizeY, zoom, zoom};
    const float origin[4] = {panX * zoom + camera.offsetX, panY * zoom + camera.offsetY, 0.0f, 1.0f};
    // The scale fields hold the texture's size here: 64 x 32 gives inverses of 0.015625 and
    // 0.03125. A size of 0 gives 0 and is not divided by.
    const float size[4] = {mesh.scaleX, mesh.scaleY, mesh.scaleX > 0 ? 1.0f / mesh.scaleX : 0.0f,
                           mesh.scaleY > 0 ? 1.0f / mesh.scaleY : 0.0f};
    mDevice.SetUniform(mResolutionScale, resolution);
    mDevice.SetUniform(mOriginRotation, origin);
    mDevice.SetUniform(mTintColor, mesh.tintColor);
    mDevice.SetUniform(mTextureSize, size);
    mDevice.SetTexture(0, mTexColor, texture->handle, gfx::kSamplerClamp);
    mDevice.SetVertexBuffer(mParticleQuad);
    // The same buffer the meshes use is read one record for each particle, while the four corners
    // come from mParticleQuad.
    mDevice.SetInstanceDataBuffer(state->vertexBuffer, first, uint32_t(mesh.vertexCount));
    uint64_t blend = additive ? gfx::StateBlendFuncSeparate(BlendFactor::SrcAlpha, BlendFactor::One, BlendFactor::One,
                                                            BlendFactor::One)
                              : gfx::StateBlendFuncSeparate(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha,
                                                            BlendFactor::One, BlendFactor::InvSrcAlpha);
    // The half-size target needs alpha as well, for blending it over the image later; drawn
    // directly, only colour is written.
    mDevice.SetState(gfx::kStatePtTriStrip | (blit != nullptr ? gfx::kStateWriteRGBA : gfx::kStateWriteRGB) | blend);
    mDevice.Submit(view, mParticle->GetHandle());
    if (blit != nullptr) {
        // The blit goes to the state's image, so its view is set up like an ordinary one before it
        // is rendered.
        InitDefaultView(blit->GetView(ParticleBlit::kBlitView), state);
        blit->Render();
    }
    return blit;
}

// ---------------------------------------------------------------------------
// Texture registry

Texture* RenderSystem_Base::FindTexture(int id) const
{
    // The id is the index of the device handle, which CreateTextureId put into the name. An
    // unknown id gives null.
    char name[32];
    TextureName(id, name);
    return static_cast<Texture*>(Texture::mResourceManager.FindResourceByName(name));
}

void RenderSystem_Base::QueueTextureRelease(int id)
{
    // Only notes the id, under a lock so that another thread may call it. The texture can still be
    // drawn until the next BeginFrame.
    std::lock_guard<std::mutex> lock(mReleaseMutex);
    mReleaseQueue.push_back(id);
}

void RenderSystem_Base::ReleasePendingTextures()
{
    std::vector<int> queue;
    {
        // The list is taken over in one step and worked through without the lock, so a thread that
        // queues an id does not wait while textures are freed.
        std::lock_guard<std::mutex> lock(mReleaseMutex);
        queue.swap(mReleaseQueue);
    }
    std::vector<Resource*> found;
    for (int id : queue) {
        if (Texture* texture = FindTexture(id)) {
            found.push_back(texture);
        }
    }
    // An id queued twice frees its texture once.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    Texture::mResourceManager.FreeResources(found);
}

int RenderSystem_Base::CreateTextureId(const unsigned char* data, int width, int height, int bytesPerPixel,
                                       bool hasMips)
{
    // -1 tells the engine that there is no texture; every other result is an id for later updates
    // and draws.
    if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide) {
        KS_ERROR("A texture of %d x %d pixels was refused", width, height);
        return -1;
    }
    gfx::TextureFormat format = bytesPerPixel == 4 ? gfx::TextureFormat::RGBA8 : gfx::TextureFormat::A8;
    gfx::TextureHandle handle =
        mDevice.CreateTexture2D(uint16_t(width), uint16_t(height), hasMips, 1, format, 0);
    if (!handle.Valid()) {
        return -1;
    }
    // Without data the storage is still made, and UpdateTextureId can fill it later.
    if (data != nullptr) {
        mDevice.UpdateTexture2D(handle, 0, 0, 0, 0, uint16_t(width), uint16_t(height), data,
                                uint32_t(width) * uint32_t(height) * gfx::BytesPerPixel(format));
    }
    char name[32];
    TextureName(handle.idx, name);
    // A stale resource under the reused id would hold a destroyed handle.
    if (Resource* stale = Texture::mResourceManager.FindResourceByName(name)) {
        // The old object's index now belongs to the new texture. Its handle is cleared first so
        // that freeing it does not destroy the texture just created.
        static_cast<Texture*>(stale)->handle = gfx::TextureHandle();
        Texture::mResourceManager.FreeResource(stale);
    }
    Texture* texture = static_cast<Texture*>(Texture::mResourceManager.CreateResource(name));
    texture->handle = handle;
    texture->format = format;
    texture->width = width;
    texture->height = height;
    texture->hasMips = hasMips;
    texture->type = Texture::kEngine;
    texture->frame = mFrameNumber;
    return handle.idx;
}

void RenderSystem_Base::UpdateTextureId(int id, int mip, const unsigned char* data, int width, int height,
                                        int bytesPerPixel, bool hasMips)
{
    Texture* texture = FindTexture(id);
    if (texture == nullptr || data == nullptr || width < 1 || height < 1 || width > kMaxTextureSide ||
        height > kMaxTextureSide || mip < 0 || mip > 15) {
        return;
    }
    gfx::TextureFormat format = bytesPerPixel == 4 ? gfx::TextureFormat::RGBA8 : gfx::TextureFormat::A8;
    // The size is compared for level 0 only, since the smaller levels differ from it by nature.
    if (hasMips != texture->hasMips || format != texture->format ||
        (mip == 0 && (width != texture->width || height != texture->height))) {
        // New storage under the same handle: the id the engine holds stays
        // bound to this texture and no other texture can be given it.
        if (!mDevice.ReshapeTexture2D(texture->handle, uint16_t(width), uint16_t(height), hasMips, format)) {
            return;
        }
        texture->format = format;
        texture->hasMips = hasMips;
    }
    mDevice.UpdateTexture2D(texture->handle, 0, uint8_t(mip), 0, 0, uint16_t(width), uint16_t(height), data,
                            uint32_t(width) * uint32_t(height) * gfx::BytesPerPixel(format));
    texture->width = width;
    texture->height = height;
    texture->frame = mFrameNumber;
}

// ---------------------------------------------------------------------------
// Screenshots

bool RenderSystem_Base::RequestScreenShot(void (*callback)(ImageReadInstruction_t&))
{
    // The stage shows the game while one runs, whether or not this frame was begun as playing.
    const int context = mPlaying || IsPlayerRunning() ? GetPlayerPool(0) : 0;
    PlayerRenderState* state = GetPlayerRenderState(context);
    // One capture at a time, because there is room for only one saved camera. A caller that gets
    // false will not have its callback called.
    if (state == nullptr || mScreenshotCountdown != -1) {
        return false;
    }
    mScreenshotCountdown = 3;
    mScreenshotContext = context;
    // Saved before the reset to zoom 1 without pan, which lets the picture show the stage and not
    // the user's view of it. BeginFrame puts the values back.
    mSavedZoom = state->zoom;
    mSavedPanX = state->panX;
    mSavedPanY = state->panY;
    state->zoom = 1.0f;
    state->panX = 0.0f;
    state->panY = 0.0f;
    auto request = std::make_unique<ImageReadInstruction_t>();
    request->width = state->width;
    request->height = state->height;
    request->callback = callback;
    mScreenshots.push_back(std::move(request));
    return true;
}

void RenderSystem_Base::RequestScreenShot_Internal(ImageReadInstruction_t& instruction)
{
    PlayerRenderState* state = GetPlayerRenderState(mScreenshotContext);
    // The stage's image as it is now: a pane may have resized it since the request.
    if (state != nullptr) {
        instruction.width = state->width;
        instruction.height = state->height;
    }
    const uint16_t width = uint16_t(instruction.width);
    const uint16_t height = uint16_t(instruction.height);
    instruction.texture = mDevice.CreateTexture2D(width, height, false, 1, gfx::TextureFormat::RGBA8,
                                                  gfx::kTextureReadBack | gfx::kTextureBlitDestination);
    gfx::GraphicsDevice::CalcTextureSize(instruction.info, width, height, false, 1, gfx::TextureFormat::RGBA8);
    // The device fills this memory later, at readyFrame, so the vector must not be resized or
    // freed before then.
    instruction.data.assign(instruction.info.storageSize, 0);
    // The state's image is RGB8 and the picture to be read is RGBA8, so it is drawn into a target
    // of the right format first and then copied.
    gfx::FrameBufferHandle converted =
        mDevice.CreateFrameBuffer(width, height, gfx::TextureFormat::RGBA8, gfx::kSamplerClamp);
    const gfx::ViewId view = kScreenshotConvertView;
    mDevice.SetViewName(view, "Screenshot Format Convert");
    mDevice.SetViewRect(view, 0, 0, width, height);
    bool bottomLeft = mDevice.GetCaps().originBottomLeft;
    float projection[16];
    FullScreenEffect::Projection(bottomLeft ? 0.0f : 1.0f, bottomLeft ? 1.0f : 0.0f, mDevice.GetCaps().homogeneousDepth, projection);
    mDevice.SetViewTransform(view, nullptr, projection);
    mDevice.SetViewFrameBuffer(view, converted);
    gfx::TransientVertexBuffer triangle;
    // If the triangle cannot be drawn, the copy and the read below are still issued, so the
    // request comes to its end and the callback is called.
    if (state != nullptr && mColorBlit != nullptr && mColorBlit->GetHandle().Valid() &&
        mDevice.GetAvailTransientVertexBuffer(3, mPosTexCoord0Layout) == 3 &&
        mDevice.AllocTransientVertexBuffer(&triangle, 3, mPosTexCoord0Layout)) {
        // One triangle over the whole target; the rows come out top first on
        // either origin, as image files want them.
        const float bottomV = bottomLeft ? 1.0f : 0.0f;
        // The corners at 0 and 2 make a triangle that covers the whole unit square. With the
        // origin at the top, v equals y; with the origin at the bottom it runs from 1 to -1, which
        // is 1 - y, so y = 1 reads v = 0.
        const float farV = bottomLeft ? -1.0f : 2.0f;
        const float corners[3][5] = {{0, 0, 0, 0, bottomV}, {2, 0, 0, 2, bottomV}, {0, 2, 0, 0, farV}};
        std::memcpy(triangle.data, corners, sizeof(corners));
        mDevice.SetVertexBuffer(&triangle);
        mDevice.SetTexture(0, mTex, mDevice.GetTexture(state->frameBuffer), gfx::kSamplerClamp);
        mDevice.SetState(gfx::kStateWriteRGBA);
        mDevice.Submit(view, mColorBlit->GetHandle());
    }
    // The copy has a view of its own, separate from the draw that fills its source.
    mDevice.Blit(kScreenshotBlitView, instruction.texture, 0, 0, mDevice.GetTexture(converted), 0, 0, width, height);
    instruction.readyFrame = int(mDevice.ReadTexture(instruction.texture, instruction.data.data()));
    mDevice.Destroy(converted);
}

// ---------------------------------------------------------------------------
// Host callbacks

void RenderSystem_Base::KS_Callback_OnContextCreated(int context)
{
    // Context 0 is made by Initialize, and a context that has its state already keeps it.
    if (gRenderSystem == nullptr || context == 0 || gRenderSystem->GetPlayerRenderState(context) != nullptr) {
        return;
    }
    // There is no device yet to make buffers with; Initialize calls back for the ones noted here.
    if (!gRenderSystem->mInitialized) {
        gRenderSystem->mPendingContexts.push_back(context);
        return;
    }
    PlayerRenderState* main = gRenderSystem->GetPlayerRenderState(0);
    // Starts at the size of the main image, until ResizeFrameBuffer gives it its own.
    gRenderSystem->AllocatePlayerRenderState(context, main != nullptr ? main->width : 1,
                                             main != nullptr ? main->height : 1);
}

void RenderSystem_Base::KS_Callback_OnContextDestroyed(int context)
{
    if (gRenderSystem == nullptr || context == 0) {
        return;
    }
    // A context may end before Initialize has run. It is taken off the waiting list so that no
    // state is made for it later.
    std::vector<int>& pending = gRenderSystem->mPendingContexts;
    auto found = std::find(pending.begin(), pending.end(), context);
    if (found != pending.end()) {
        pending.erase(found);
    }
    gRenderSystem->FreePlayerRenderState(context);
}

void RenderSystem_Base::KS_Callback_ClearGraphicsContext(int context)
{
    if (PlayerRenderState* state = gRenderSystem != nullptr ? gRenderSystem->GetPlayerRenderState(context) : nullptr) {
        state->zoom = 1.0f;
    }
}

void RenderSystem_Base::KS_Callback_ZoomChanged(int context, float zoom)
{
    if (PlayerRenderState* state = gRenderSystem != nullptr ? gRenderSystem->GetPlayerRenderState(context) : nullptr) {
        state->zoom = zoom;
    }
}

void RenderSystem_Base::KS_Callback_PanChanged(int context, float x, float y)
{
    if (PlayerRenderState* state = gRenderSystem != nullptr ? gRenderSystem->GetPlayerRenderState(context) : nullptr) {
        state->panX = x;
        state->panY = y;
    }
}

void RenderSystem_Base::KS_Callback_UpdateVertexBuffer(int context, int firstVertex, const float* data, int byteCount)
{
    PlayerRenderState* state = gRenderSystem != nullptr ? gRenderSystem->GetPlayerRenderState(context) : nullptr;
    if (byteCount <= 0 || state == nullptr || data == nullptr || firstVertex < 0) {
        return;
    }
    // The position counts in vertices and the length in bytes. States exist only while the device
    // runs, so finding one is check enough.
    gRenderSystem->mDevice.Update(state->vertexBuffer, uint32_t(firstVertex), data, uint32_t(byteCount));
}

void RenderSystem_Base::KS_Callback_DrawMeshes(int context, const Mesh* meshes, int count, const float* vertices,
                                               int vertexBytes)
{
    if (gRenderSystem != nullptr) {
        gRenderSystem->DrawMeshes(context, meshes, count, vertices, vertexBytes);
    }
}

int RenderSystem_Base::KS_Callback_RegisterTexture(int, const unsigned char* data, int width, int height,
                                                   int bytesPerPixel, bool hasMips)
{
    // The context is left out of account: textures are shared by all contexts and known by their
    // id alone.
    return gRenderSystem != nullptr && gRenderSystem->mInitialized
               ? gRenderSystem->CreateTextureId(data, width, height, bytesPerPixel, hasMips)
               : -1;
}

void RenderSystem_Base::KS_Callback_UpdateTexture(int, int id, int mip, const unsigned char* data, int width,
                                                  int height, int bytesPerPixel, bool hasMips)
{
    if (gRenderSystem != nullptr && gRenderSystem->mInitialized) {
        gRenderSystem->UpdateTextureId(id, mip, data, width, height, bytesPerPixel, hasMips);
    }
}

void RenderSystem_Base::KS_Callback_ReleaseTexture(int, int id)
{
    // Needs no running device, because the id is only queued.
    if (gRenderSystem != nullptr) {
        gRenderSystem->QueueTextureRelease(id);
    }
}

void RenderSystem_Base::QueryPerformanceStatsCallback(PerfStats* stats)
{
    if (stats == nullptr) {
        return;
    }
    *stats = PerfStats();
    // The caller's figures were reset just above, so without a running system it reads defaults
    // and not old values.
    if (gRenderSystem == nullptr || !gRenderSystem->mInitialized) {
        return;
    }
    const gfx::Stats& device = gRenderSystem->mDevice.GetStats();
    // Ticks divided by ticks per second, times 1000, gives milliseconds: 16000 ticks at 1000000 a
    // second are 16 ms. A frequency of 0 means no timer and would divide by zero, so the CPU and
    // GPU are tested separately.
    if (device.cpuTimerFreq > 0) {
        stats->cpuFrameTime = double(device.cpuTimeFrame) / double(device.cpuTimerFreq) * 1000.0;
        stats->renderThreadWait = double(device.waitRender) / double(device.cpuTimerFreq) * 1000.0;
        stats->submitWait = double(device.waitSubmit) / double(device.cpuTimerFreq) * 1000.0;
    }
    if (device.gpuTimerFreq > 0) {
        stats->gpuFrameTime = double(device.gpuTimeEnd - device.gpuTimeBegin) / double(device.gpuTimerFreq) * 1000.0;
    }
}

// The callbacks are static and find the system through gRenderSystem, so they may be installed
// before Initialize: contexts created early are then noted and get their states later.
void RenderSystem_Base::InstallHostCallbacks()
{
    SetRenderContextCreatedCallback(KS_Callback_OnContextCreated);
    SetRenderContextDestroyedCallback(KS_Callback_OnContextDestroyed);
    SetClearGraphicsContextCallback(KS_Callback_ClearGraphicsContext);
    SetZoomChangedCallback(KS_Callback_ZoomChanged);
    SetPanCenterChangedCallback(KS_Callback_PanChanged);
    SetVertexBufferChangedCallback(KS_Callback_UpdateVertexBuffer);
    SetDrawMeshesCallback(KS_Callback_DrawMeshes);
    SetTextureUploadCallback(KS_Callback_RegisterTexture);
    SetTextureUpdateCallback(KS_Callback_UpdateTexture);
    SetTextureReleaseCallback(KS_Callback_ReleaseTexture);
}

} // namespace KS
