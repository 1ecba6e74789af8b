#pragma once

namespace gfx {

// An OpenGL 3.3 core context the graphics layer draws with: a window's or a
// headless one. The platform layer makes them.
class GLContext {
public:
    virtual ~GLContext() = default;
    virtual bool MakeCurrent() = 0;
    // Shows the back buffer; a headless context has none and does nothing.
    virtual void SwapBuffers() = 0;
    // Size of the back buffer in pixels; 0 x 0 for a headless context.
    virtual void GetDrawableSize(int& width, int& height) const = 0;
};

} // namespace gfx
