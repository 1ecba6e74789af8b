#pragma once

#include <string>
#include <string_view>

namespace KS::Dock {

// "layout.ini" comes from disk, so it may be damaged. This ImGui reads most
// entries safely, but not all: a table entry with no columns or a negative
// count crashes its reader, and a huge count allocates gigabytes. The text is
// passed through here before ImGui reads it.
class DockLayoutText {
public:
    // The entries of `text` ImGui can read safely, one line per '\n', split
    // as ImGui splits them (at '\n' or '\r'); unsafe entries are left out whole.
    static std::string Sanitize(std::string_view text);
};

} // namespace KS::Dock
