#pragma once

#include <map>
#include <string>

namespace KS {

// The client's own small settings ("project bookmark", "KestrineWindow"):
// one "key=value" line each in a file of the application-support folder,
// read bounded and replaced whole on save.
class UserDefaults {
public:
    static constexpr const char* kFileName = "user-defaults";
    static constexpr size_t kMaxFileSize = 64 * 1024;

    explicit UserDefaults(std::string path) : mPath(std::move(path)) {}

    // A missing or unreadable file reads as empty.
    void Load();
    // False when the file could not be replaced; the old one is then whole.
    bool Save() const;

    // "" when unset.
    std::string Get(const std::string& key) const;
    // Keys and values lose line breaks and '=' in keys, so the file stays one entry a line.
    void Set(const std::string& key, const std::string& value);

private:
    std::string mPath;
    std::map<std::string, std::string> mValues;
};

} // namespace KS
