#pragma once

#include <functional>
#include <memory>
#include <string>

#include "graphics/GLContext.h"

struct SDL_Window;
union SDL_Event;

namespace KS {

// A window with an OpenGL 3.3 core context, on SDL2.
class SDLWindowContext : public gfx::GLContext {
public:
    enum class Kind {
        kDesktop,  // resizable, at the display's scale, presented on vertical sync
        kCapture,  // fixed at its size and scale 1, presented at once: frames timed and captured as drawn
    };

    // Null, with the reason in error, when there is no display or no such context.
    static std::unique_ptr<SDLWindowContext> Create(const char* title, int width, int height, std::string& error,
                                                    Kind kind = Kind::kDesktop);
    ~SDLWindowContext() override;

    bool MakeCurrent() override;
    void SwapBuffers() override;
    void GetDrawableSize(int& width, int& height) const override;
    // The window's size in the points its mouse events use (drawable pixels may be more).
    void GetWindowSize(int& width, int& height) const;
    // False once the user has asked to close the window; every other event
    // goes to each, when given.
    bool PumpEvents(const std::function<void(const SDL_Event&)>& each = {});
    // Full screen on the window's display at the desktop's mode, or back to a
    // window; false, with a log line, when SDL refuses.
    bool SetFullScreen(bool fullScreen);
    bool IsFullScreen() const;
    // For hosts that run their own event loop.
    SDL_Window* GetWindow() const { return mWindow; }

private:
    SDLWindowContext() = default;

    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;  // SDL_GLContext
};

} // namespace KS
