#pragma once

namespace KS {

// Opens web addresses with the desktop's opener, xdg-open found on PATH. The
// address reaches it as one argument of its own, never through a shell, so
// nothing in it is split, expanded or run.
class DesktopURLOpener {
public:
    // The host's open-URL callback. Returns once the opener has started; it is
    // reaped on a thread of its own. An opener that cannot start is one log line.
    static void Open(const char* address);
};

} // namespace KS
