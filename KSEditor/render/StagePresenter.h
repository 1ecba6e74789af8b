#pragma once

#include "graphics/GfxTypes.h"

namespace gfx {
class GraphicsDevice;
}

namespace KS {

struct PlayerRenderState;
class RenderProgram;

// Shows a render state's image in the window. At the window's own size the
// device shows this frame's image, drawn straight into the back buffer when
// nothing of the frame reads it (else copied there). At any other size last
// frame's image is drawn onto the back buffer through a view, as large as
// fits with its aspect kept, the rest black. It borrows the colour-blit
// program and sampler of the render system it was started after and is
// valid while that system runs.
class StagePresenter {
public:
    void Init(gfx::GraphicsDevice& device);
    // Shows state's image (scaled, last frame's: the image views of this
    // frame run after the back-buffer view); nothing when the back buffer is empty.
    void Present(gfx::ViewId view, const PlayerRenderState& state, int backBufferWidth, int backBufferHeight);

private:
    gfx::GraphicsDevice* mDevice = nullptr;
    RenderProgram* mProgram = nullptr;
    gfx::UniformHandle mSampler;
    gfx::VertexLayout mLayout;
};

} // namespace KS
