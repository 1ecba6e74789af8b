#pragma once

namespace KS {

// The desktop's light or dark preference: GNOME's colour-scheme setting,
// read through GSettings when its schema is installed; light otherwise.
class DesktopColorScheme {
public:
    static bool PrefersDark();
};

} // namespace KS
