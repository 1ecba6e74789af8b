#pragma once

#include <memory>
#include <string>

#include "graphics/GLContext.h"

namespace KS {

// An OpenGL 3.3 core context without a window or a display: EGL on Mesa's
// surfaceless platform, drawing only into frame buffers. Tests, screenshots
// and the capture harness draw with it on machines with no display.
class EGLHeadlessContext : public gfx::GLContext {
public:
    // Null, with the reason in error, when no such context can be made here.
    static std::unique_ptr<EGLHeadlessContext> Create(std::string& error);
    ~EGLHeadlessContext() override;

    bool MakeCurrent() override;
    void SwapBuffers() override {}
    void GetDrawableSize(int& width, int& height) const override
    {
        width = 0;
        height = 0;
    }

private:
    EGLHeadlessContext() = default;

    void* mDisplay = nullptr;  // EGLDisplay
    void* mContext = nullptr;  // EGLContext
};

} // namespace KS
