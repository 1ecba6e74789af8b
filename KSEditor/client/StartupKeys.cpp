/*
 * Checks SDL's modifier state first, then asks the X server for the whole keyboard and looks for
 * either Alt key in its bitmap.
 */
#include "client/StartupKeys.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace KS {

namespace {

bool KeyDown(Display* display, const char (&keys)[32], KeySym symbol)
{
    // The keymap has one bit per key code: code 100 is bit 4 of byte 12. Code 0 means no key
    // carries the symbol.
    const KeyCode code = XKeysymToKeycode(display, symbol);
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

} // namespace

bool StartupKeys::AltHeld(SDL_Window* window)
{
    SDL_PumpEvents();
    if ((SDL_GetModState() & KMOD_ALT) != 0) {
        return true;
    }
    SDL_SysWMinfo info;
    // SDL fills the info only for a caller that has stated its version.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    char keys[32] = {};
    XQueryKeymap(info.info.x11.display, keys);
    return KeyDown(info.info.x11.display, keys, XK_Alt_L) || KeyDown(info.info.x11.display, keys, XK_Alt_R);
}

} // namespace KS
