#pragma once

#include <string>

namespace KS {

// The widget kit's look for what the shell draws itself: the Alert's toggles
// and text inputs and the drop shadow of floating panes. The widgets install
// it with their shell; without it the shell draws ImGui's own and no shadow.
// Main thread only.
struct ShellWidgets {
    // Behind the current window, which floats.
    void (*dropShadow)() = nullptr;
    bool (*toggle)(const char* id, bool* value) = nullptr;
    // A one-line input whose text changes as it is typed.
    bool (*textInput)(const char* id, const char* hint, std::string& text) = nullptr;

    static const ShellWidgets& Installed() { return sInstalled; }
    static void Install(const ShellWidgets& widgets) { sInstalled = widgets; }

private:
    static ShellWidgets sInstalled;
};

} // namespace KS
