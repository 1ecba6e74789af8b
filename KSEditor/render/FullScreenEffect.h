#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "graphics/GfxTypes.h"
#include "render/Mesh.h"

namespace gfx {
class GraphicsDevice;
}

namespace KS {

class RenderProgram;
class RenderSystem_Base;

// A pass chain over a render state's frame buffer (its target), drawn in
// views of its own. The render system keeps effects in a pool, binds one to
// a target with SetFrameBuffer, writes the command's parameters and calls
// Render; drawing above the effect's layer continues in its last view.
// Main thread only.
class FullScreenEffect {
public:
    // The render states of the passes.
    static constexpr uint64_t kOpaque = gfx::kStateWriteRGBA;
    static constexpr uint64_t kAdd = gfx::kStateWriteRGBA | gfx::StateBlendFunc(gfx::BlendFactor::One, gfx::BlendFactor::One);
    static constexpr uint64_t kAlpha =
        gfx::kStateWriteRGBA | gfx::StateBlendFunc(gfx::BlendFactor::SrcAlpha, gfx::BlendFactor::InvSrcAlpha);
    static constexpr uint64_t kPremultiplied =
        gfx::kStateWriteRGBA | gfx::StateBlendFunc(gfx::BlendFactor::One, gfx::BlendFactor::InvSrcAlpha);
    static constexpr uint64_t kMin =
        kAdd | gfx::StateBlendEquationSeparate(gfx::BlendEquation::Min, gfx::BlendEquation::Min);
    static constexpr uint64_t kMax =
        kAdd | gfx::StateBlendEquationSeparate(gfx::BlendEquation::Max, gfx::BlendEquation::Max);

    explicit FullScreenEffect(RenderSystem_Base& system) : mSystem(system) {}
    virtual ~FullScreenEffect() = default;
    FullScreenEffect(const FullScreenEffect&) = delete;
    FullScreenEffect& operator=(const FullScreenEffect&) = delete;

    // Takes the effect's view ids from the render system and loads its programs.
    virtual void Init();
    // Frees the buffers and gives the views back.
    virtual void Shutdown();
    virtual void Render() = 0;
    virtual bool CanRenderEffect(RenderCommands code) const = 0;
    // Copies what the command record carries for this effect; scissor is the
    // player view's (x, y, w, h). Parameters a record does not carry stay.
    virtual void SetParameters(const Mesh& command, const float* scissor) { (void)command, (void)scissor; }

    // Rebuilds the buffers when the target or its size changed.
    void SetFrameBuffer(gfx::FrameBufferHandle frameBuffer, int width, int height);

    gfx::ViewId GetFirstView() const { return mViews.front(); }
    gfx::ViewId GetLastView() const { return mViews.back(); }
    gfx::ViewId GetView(int index) const { return mViews[size_t(index)]; }
    int GetTargetWidth() const { return mTargetWidth; }
    int GetTargetHeight() const { return mTargetHeight; }

    // Frames the effect has lain unused in the pool.
    int idleFrames = 0;

    // The common projection of effect views: x 0..1, y 0 at the top, 1 at the bottom.
    static void Projection(float bottom, float top, bool homogeneousDepth, float* matrix);

protected:
    virtual int ViewCount() const = 0;
    virtual const char* ViewName(int index) const = 0;
    // Registers and names the views; derived versions also make their buffers.
    virtual void CreateBuffers();
    virtual void ReleaseMemory() {}

    // One triangle over the unit square, bound for the next submit; false without room.
    bool SubmitFullScreenQuad(int width, int height);
    // One pass of view index: input on "s_tex" (unless invalid), the full-screen
    // triangle, the state, submitted and pushed.
    void SubmitPass(int viewIndex, gfx::TextureHandle input, const RenderProgram* program, uint64_t state,
                    uint32_t samplerFlags = gfx::kSamplerFromTexture);
    // Points view index at a frame buffer with the effect projection; an invalid
    // frame buffer means the target.
    void PrepareView(int viewIndex, gfx::FrameBufferHandle frameBuffer, int width, int height);
    // True when every program loaded and the target has room for the passes;
    // otherwise the effect is skipped with one log line until it runs again.
    bool ReadyToRender(std::initializer_list<const RenderProgram*> programs, bool buffersReady);
    static const RenderProgram* LoadProgram(const char* name);
    gfx::FrameBufferHandle MakeBuffer(int width, int height, gfx::TextureFormat format);
    void DestroyBuffer(gfx::FrameBufferHandle& buffer);
    gfx::TextureHandle TargetTexture() const;
    gfx::TextureHandle TextureOf(gfx::FrameBufferHandle buffer) const;
    void SetVec4(gfx::UniformHandle uniform, float x, float y = 0.0f, float z = 0.0f, float w = 0.0f);
    gfx::UniformHandle Uniform(const char* name, gfx::UniformType type = gfx::UniformType::Vec4);
    gfx::GraphicsDevice& Device() const;

    RenderSystem_Base& mSystem;
    gfx::FrameBufferHandle mTarget;
    int mTargetWidth = 0;
    int mTargetHeight = 0;
    gfx::UniformHandle mTex;  // "s_tex"; uniforms are shared by name, so the device frees them

private:
    std::vector<gfx::ViewId> mViews;
    gfx::VertexLayout mLayout;  // PosTexCoord0Vertex
    bool mSkipLogged = false;
};

} // namespace KS
