#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace KS {

class StringObject;

// A folded name that fits as one 32-byte block: its length, its bytes and
// zeros after them, so two fitting names match by one fixed-size compare
// with no call and no length test of its own.
struct ActionLibraryShortName {
    static constexpr size_t kMaxLength = 31;
    uint8_t length = kMaxLength + 1;  // above kMaxLength: the name does not fit
    char bytes[kMaxLength] = {};

    bool Fits() const { return length <= kMaxLength; }
    bool operator==(const ActionLibraryShortName& other) const
    {
        uint64_t mine[4];
        uint64_t theirs[4];
        std::memcpy(mine, this, sizeof(mine));
        std::memcpy(theirs, &other, sizeof(theirs));
        return ((mine[0] ^ theirs[0]) | (mine[1] ^ theirs[1]) | (mine[2] ^ theirs[2]) | (mine[3] ^ theirs[3])) == 0;
    }
};
static_assert(sizeof(ActionLibraryShortName) == 4 * sizeof(uint64_t), "one block of four words");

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
    const std::string& GetFolded() const { return mFolded; }
    // The folded name as a block; one that does not fit for a null key or a
    // long name, and equal to another key's only when both fit and match.
    const ActionLibraryShortName& GetShortName() const { return mShort; }

private:
    std::string mFolded;
    ActionLibraryShortName mShort;
    uint32_t mHash = 0;
    bool mNull = false;
};

} // namespace KS
