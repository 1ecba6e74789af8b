/*
 * Keeps the settings in a sorted map: Load replaces the map with the file's entries, Set changes
 * memory only, and Save writes the whole map back.
 */
#include "client/UserDefaults.h"

#include <algorithm>
#include <sstream>

#include "shell/BoundedFile.h"
#include "core/AtomicFile.h"

namespace KS {

namespace {

std::string WithoutBreaks(std::string text, bool key)
{
    // '=' is taken out of keys alone: key "a=b" becomes "ab", while a value may keep it because
    // Load splits at the first one.
    text.erase(std::remove_if(text.begin(), text.end(),
                              [key](char c) { return c == '\n' || c == '\r' || (key && c == '='); }),
               text.end());
    return text;
}

} // namespace

void UserDefaults::Load()
{
    mValues.clear();
    std::string text;
    if (!BoundedFile::Read(mPath, kMaxFileSize, text)) {
        return;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // "a=b=c" gives key "a" and value "b=c". Lines without '=' or with nothing before it are
        // dropped, and a repeated key keeps its last value.
        const size_t equals = line.find('=');
        if (equals != std::string::npos && equals > 0) {
            mValues[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
}

bool UserDefaults::Save() const
{
    std::string text;
    for (const auto& [key, value] : mValues) {
        text += key + "=" + value + "\n";
    }
    return AtomicFile::Replace(mPath.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string UserDefaults::Get(const std::string& key) const
{
    auto found = mValues.find(key);
    return found != mValues.end() ? found->second : std::string();
}

void UserDefaults::Set(const std::string& key, const std::string& value)
{
    const std::string cleanKey = WithoutBreaks(key, true);
    // A key with nothing left after cleaning is ignored, as Load would drop its line.
    if (!cleanKey.empty()) {
        mValues[cleanKey] = WithoutBreaks(value, false);
    }
}

} // namespace KS
