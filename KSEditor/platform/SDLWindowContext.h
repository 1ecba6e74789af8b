#pragma once

#include <memory>
#include <string>

#include "graphics/GLContext.h"

struct SDL_Window;

namespace KS {

// A window with an OpenGL 3.3 core context, on SDL2.
class SDLWindowContext : public gfx::GLContext {
public:
    // Null, with the reason in error, when there is no display or no such context.
    static std::unique_ptr<SDLWindowContext> Create(const char* title, int width, int height, std::string& error);
    ~SDLWindowContext() override;

    bool MakeCurrent() override;
    void SwapBuffers() override;
    void GetDrawableSize(int& width, int& height) const override;
    // False once the user has asked to close the window.
    bool PumpEvents();
    // Full screen on the window's display at the desktop's mode, or back to a
    // window; false, with a log line, when SDL refuses.
    bool SetFullScreen(bool fullScreen);
    bool IsFullScreen() const;

private:
    SDLWindowContext() = default;

    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;  // SDL_GLContext
};

} // namespace KS
