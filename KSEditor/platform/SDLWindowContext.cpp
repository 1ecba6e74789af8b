/*
 * Owns an SDL window together with its OpenGL 3.3 core context and a hold on SDL's video
 * subsystem. Create builds them in that order of need, subsystem, window, context, and the
 * destructor undoes them in reverse. The remaining methods work on the finished pair: making it
 * current, swapping, sizes, events and full screen.
 */
#include "platform/SDLWindowContext.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "core/Log.h"

namespace KS {

namespace {

// Why SDL found no display of the user's: the display the environment names.
std::string NoDisplayReason()
{
    // DISPLAY is looked at first, as in DriverOfDisplay, so the message names the display that was
    // tried. An empty value counts as unset.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* display = std::getenv(variable);
        if (display != nullptr && display[0] != '\0') {
            return std::string("no display at ") + display;
        }
    }
    return "no display";
}

// The driver of the display the environment names: X when DISPLAY is set,
// Wayland when only WAYLAND_DISPLAY is; null when neither is.
const char* DriverOfDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (x11 != nullptr && x11[0] != '\0') {
        return "x11";
    }
    return wayland != nullptr && wayland[0] != '\0' ? "wayland" : nullptr;
}

// SDL falls back to these when no display answers: a window no one sees.
bool IsInvisibleDriver(const char* driver)
{
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

} // namespace

std::unique_ptr<SDLWindowContext> SDLWindowContext::Create(const char* title, int width, int height, std::string& error,
                                                          Kind kind)
{
    // Only the display the environment names is tried: no other driver's
    // probing chatter, and no invisible stand-in when it does not answer.
    const char* driver = DriverOfDisplay();
    // With neither variable set SDL picks a driver itself, and the check for invisible drivers
    // below catches its fallbacks.
    if (driver != nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = NoDisplayReason();
        return nullptr;
    }
    // Made only once the subsystem has started, since the destructor quits it. From here on each
    // early return cleans up through the destructor, whatever has been created so far.
    std::unique_ptr<SDLWindowContext> context(new SDLWindowContext());
    if (IsInvisibleDriver(SDL_GetCurrentVideoDriver())) {
        error = NoDisplayReason();
        return nullptr;
    }
    // SDL reads these attributes while creating the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const bool desktop = kind == Kind::kDesktop;
    // With high DPI allowed, the drawable can have more pixels than the window has units, so
    // GetDrawableSize and GetWindowSize may differ.
    const Uint32 flags = SDL_WINDOW_OPENGL | (desktop ? SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI : 0);
    context->mWindow =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (context->mWindow == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    context->mContext = SDL_GL_CreateContext(context->mWindow);
    if (context->mContext == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    // A desktop window asks for swaps that wait for the display's refresh; other kinds swap at
    // once.
    SDL_GL_SetSwapInterval(desktop ? 1 : 0);
    return context;
}

SDLWindowContext::~SDLWindowContext()
{
    // Either pointer can be null after a Create that stopped partway. The context goes before its
    // window, and both before the subsystem.
    if (mContext != nullptr) {
        SDL_GL_DeleteContext(mContext);
    }
    if (mWindow != nullptr) {
        SDL_DestroyWindow(mWindow);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SDLWindowContext::MakeCurrent()
{
    // Skips the switch when this context is already current on the calling thread.
    return SDL_GL_GetCurrentContext() == mContext || SDL_GL_MakeCurrent(mWindow, mContext) == 0;
}

void SDLWindowContext::SwapBuffers()
{
    SDL_GL_SwapWindow(mWindow);
}

void SDLWindowContext::GetDrawableSize(int& width, int& height) const
{
    SDL_GL_GetDrawableSize(mWindow, &width, &height);
}

void SDLWindowContext::GetWindowSize(int& width, int& height) const
{
    SDL_GetWindowSize(mWindow, &width, &height);
}

// Drains the whole queue even after a close request, so events behind it still reach the callback.
// The close itself is told only through the false result. An empty callback discards the events.
bool SDLWindowContext::PumpEvents(const std::function<void(const SDL_Event&)>& each)
{
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            open = false;
        } else if (each) {
            each(event);
        }
    }
    return open;
}

bool SDLWindowContext::SetFullScreen(bool fullScreen)
{
    // The desktop variant covers the screen at its present resolution and changes no display mode.
    if (SDL_SetWindowFullscreen(mWindow, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        KS_ERROR("Window not switched to %s: %s", fullScreen ? "full screen" : "a window", SDL_GetError());
        return false;
    }
    return true;
}

bool SDLWindowContext::IsFullScreen() const
{
    // SDL's desktop flag contains the plain full screen bit, so the test is true for either kind
    // of full screen.
    return (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

} // namespace KS
