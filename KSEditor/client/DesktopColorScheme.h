#pragma once

struct ImGuiIO;

namespace KS {

// The desktop's light or dark preference: GNOME's colour-scheme setting,
// read through GSettings when its schema is installed; light otherwise.
class DesktopColorScheme {
public:
    static bool PrefersDark();
};

// Follows the preference while the editor runs: read again at most once an
// interval, since no main loop here hears the setting's change signal.
class DesktopColorSchemeWatch {
public:
    using Reader = bool (*)();
    static constexpr double kIntervalSeconds = 1.0;

    explicit DesktopColorSchemeWatch(Reader read = DesktopColorScheme::PrefersDark,
                                     double intervalSeconds = kIntervalSeconds);

    // The preference now, remembered as the one applied.
    bool Start(double now);
    // True, with the new preference, once it differs from the one applied.
    bool Poll(double now, bool& dark);

private:
    Reader mRead;
    double mInterval;
    double mLastRead = 0.0;
    bool mDark = false;
};

// The desktop's double-click interval and key repeat in seconds: GNOME's
// peripheral settings where they can be read, its defaults otherwise.
struct DesktopInputTimings {
    static constexpr float kDoubleClickDistance = 20.0f;  // pixels
    float doubleClickTime = 0.4f;
    float keyRepeatDelay = 0.5f;
    float keyRepeatInterval = 0.03f;

    static DesktopInputTimings Read();
    // The UI's double-click time, distance and key repeat.
    void ApplyTo(ImGuiIO& io) const;
};

} // namespace KS
