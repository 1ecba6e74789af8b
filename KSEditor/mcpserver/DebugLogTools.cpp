#include "mcpserver/DebugLogTools.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "api/DebugLogCommands.h"
#include "core/DebugTag.h"
#include "mcpserver/CheckedNumbers.h"
#include "mcpserver/ToolResults.h"

namespace KS {

namespace {

constexpr uint64_t kDefaultTagMask = 0x307FB;  // all but Idle and the five network tags
constexpr int kLastTag = kDebugTagInfo;
constexpr int32_t kDefaultRadius = 25;
constexpr int32_t kDefaultLimit = 200;
// A window wider than a page would build a reply of any size on the main thread.
constexpr int32_t kMaxRadius = 1000;
constexpr int32_t kMaxLimit = 1000;

// A present number as a 32-bit integer (true and false as 1 and 0); another JSON
// type fails with the JSON library's error.
bool ReadNumber(const mcp::json& arguments, const char* key, int32_t& value)
{
    const auto found = arguments.is_object() ? arguments.find(key) : arguments.end();
    if (found == arguments.end()) {
        return false;
    }
    value = CheckedNumbers::ClampedInt(*found);
    return true;
}

mcp::json Entry(int index, int tag, const char* message)
{
    const char* name = tag >= 1 && tag <= kLastTag ? GetDebugTagName(uint16_t(tag)) : nullptr;
    mcp::json entry = mcp::json::object();
    entry["index"] = index;
    entry["tag"] = name != nullptr ? name : "";
    entry["message"] = message;
    return entry;
}

uint64_t TagMask(const mcp::json& arguments)
{
    const auto tags = arguments.is_object() ? arguments.find("tags") : arguments.end();
    if (tags == arguments.end() || !tags->is_array()) {
        return kDefaultTagMask;
    }
    uint64_t mask = 0;
    for (const mcp::json& element : *tags) {
        const std::string name = element.get<std::string>();
        for (int tag = 1; tag <= kLastTag; ++tag) {
            if (name == GetDebugTagName(uint16_t(tag))) {
                mask |= uint64_t(1) << tag;
            }
        }
    }
    return mask;
}

// Whether text holds filter, which is lower case already, ignoring ASCII case; nothing is copied.
bool ContainsLowered(const char* text, const std::string& filter)
{
    const size_t length = std::strlen(text);
    const auto lower = [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); };
    return std::search(text, text + length, filter.begin(), filter.end(),
                       [&](char a, char b) { return lower(a) == b; }) != text + length;
}

// Lines are read a run at a time: one read of the index, and of the log where texts are wanted.
constexpr int kRun = 256;

// Every line from A - r to A + r that exists, the ends computed in 64 bits.
mcp::json Window(const mcp::json& arguments, int32_t around, int total)
{
    int32_t radius = kDefaultRadius;
    ReadNumber(arguments, "radius", radius);
    radius = std::clamp(radius, 0, kMaxRadius);
    const int64_t first = std::max<int64_t>(int64_t(around) - radius, 0);
    const int64_t last = std::min<int64_t>(int64_t(around) + radius, int64_t(total) - 1);
    mcp::json entries = mcp::json::array();
    int tags[kRun];
    const char* texts[kRun];
    for (int64_t start = first; start <= last; start += kRun) {
        const int count = GetDebugLogRunAbsolute(int(start), int(std::min<int64_t>(kRun, last - start + 1)), tags,
                                                 texts);
        for (int i = 0; i < count; ++i) {
            entries.push_back(Entry(int(start) + i, tags[i], texts[i]));
        }
        if (count == 0) {
            break;
        }
    }
    return entries;
}

// The newest lines before the start that pass the tags and the text, oldest first.
mcp::json Page(const mcp::json& arguments, int total)
{
    const uint64_t mask = TagMask(arguments);
    const auto text = arguments.is_object() ? arguments.find("text") : arguments.end();
    std::string filter = text == arguments.end() ? std::string() : text->get<std::string>();
    std::transform(filter.begin(), filter.end(), filter.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    int32_t limit = kDefaultLimit;
    ReadNumber(arguments, "limit", limit);
    limit = std::clamp(limit, 1, kMaxLimit);
    int32_t start = total;
    ReadNumber(arguments, "beforeIndex", start);
    start = std::min(start, total);

    struct Taken {
        int index;
        int tag;
        std::string text;  // read in the walk when a filter needed it
    };
    std::vector<Taken> taken;  // newest first
    int tags[kRun];
    const char* texts[kRun];
    // The texts are read only when a filter needs them.
    const char** wanted = filter.empty() ? nullptr : texts;
    for (int end = start; end > 0 && int32_t(taken.size()) < limit; end -= kRun) {
        const int first = std::max(end - kRun, 0);
        if (GetDebugLogRunAbsolute(first, end - first, tags, wanted) != end - first) {
            break;
        }
        for (int i = end - first - 1; i >= 0 && int32_t(taken.size()) < limit; --i) {
            const bool shown = (mask >> (unsigned(tags[i]) & 63) & 1) != 0;
            if (!shown || (wanted != nullptr && !ContainsLowered(texts[i], filter))) {
                continue;
            }
            taken.push_back({first + i, tags[i], wanted != nullptr ? texts[i] : ""});
        }
    }
    mcp::json entries = mcp::json::array();
    for (auto line = taken.rbegin(); line != taken.rend(); ++line) {
        entries.push_back(Entry(line->index, line->tag, wanted != nullptr ? line->text.c_str()
                                                                          : GetDebugLogAbsolute(line->index)));
    }
    return entries;
}

} // namespace

mcp::json get_log_handler(const mcp::json& arguments, const std::string&)
{
    const int total = GetDebugLogTotalCount();
    int32_t around = 0;
    mcp::json result = mcp::json::object();
    result["entries"] = ReadNumber(arguments, "aroundIndex", around) ? Window(arguments, around, total)
                                                                    : Page(arguments, total);
    result["totalLog"] = total;
    return JsonTextResult(result);
}

} // namespace KS
