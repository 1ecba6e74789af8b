#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace KS {

class StringObject;

// A command name as library lookups compare it: its bytes with ASCII letters
// lower-cased, and a hash of them. Made once where one name is looked up in
// many libraries (a trigger sent to a whole subtree), so no library hashes
// or folds it again.
class ActionLibraryKey {
public:
    // A null name makes a key that matches nothing.
    explicit ActionLibraryKey(const char* name);

    bool IsNull() const { return mNull; }
    uint32_t GetHash() const { return mHash; }
    // The text equals the name ignoring ASCII case; never for a null key.
    bool Matches(const StringObject& text) const;
    // The bytes are another key's folded name, as GetFolded gave them.
    bool MatchesFolded(const char* folded, size_t length) const;
    const std::string& GetFolded() const { return mFolded; }

private:
    std::string mFolded;
    uint32_t mHash = 0;
    bool mNull = false;
};

} // namespace KS
