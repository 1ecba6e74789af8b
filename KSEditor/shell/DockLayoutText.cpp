#include "shell/DockLayoutText.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>

namespace KS::Dock {

namespace {

// "[Type][Name]" as ImGui's reader takes it: the type runs to the first ']',
// and the name follows the next '['. False for any other line.
bool ParseHeader(std::string_view line, std::string_view* type, std::string_view* name)
{
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') {
        return false;
    }
    const std::string_view inner = line.substr(1, line.size() - 2);
    const size_t typeEnd = inner.find(']');
    if (typeEnd == std::string_view::npos) {
        return false;
    }
    const size_t nameStart = inner.find('[', typeEnd + 1);
    if (nameStart == std::string_view::npos) {
        return false;
    }
    // ImGui looks the type up as a C string.
    const std::string_view typeText = inner.substr(0, typeEnd);
    *type = typeText.substr(0, typeText.find('\0'));
    *name = inner.substr(nameStart + 1);
    return true;
}

// A table entry's name is "0x%08X,%d": its id and its column count.
bool IsSafeEntry(std::string_view type, std::string_view name)
{
    if (type != "Table") {
        return true;
    }
    const std::string terminated(name);
    unsigned int id = 0;
    int columns = 0;
    if (std::sscanf(terminated.c_str(), "0x%08X,%d", &id, &columns) < 2) {
        // The reader ignores it too.
        return true;
    }
    return columns >= 1 && columns <= IMGUI_TABLE_MAX_COLUMNS;
}

} // namespace

std::string DockLayoutText::Sanitize(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 1);
    bool keeping = true;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') {
            ++end;
        }
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty()) {
            continue;
        }
        std::string_view type;
        std::string_view name;
        if (ParseHeader(line, &type, &name)) {
            keeping = IsSafeEntry(type, name);
            if (!keeping) {
                // The entry's lines go with it: ImGui would hand them to the entry before.
                continue;
            }
        }
        if (keeping) {
            out.append(line);
            out.push_back('\n');
        }
    }
    return out;
}

} // namespace KS::Dock
