#include "actions/ActionLibraryKey.h"

#include <cstring>

#include "core/StringObject.h"

namespace KS {

namespace {

char FoldedChar(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Eight bytes at once: each ASCII capital gains the 0x20 bit, every other
// byte (bytes of 0x80 and above too) stays as it is. Each byte's low seven
// bits plus an offset stays below 0x100, so no carry reaches its neighbour.
uint64_t FoldedWord(uint64_t word)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    const uint64_t low = word & (0x7F * kOnes);
    const uint64_t pastZ = low + (0x7F - 'Z') * kOnes;  // top bit set above 'Z'
    const uint64_t fromA = low + (0x80 - 'A') * kOnes;  // top bit set from 'A' up
    const uint64_t capitals = (fromA & ~pastZ) & ~word & (0x80 * kOnes);
    return word | (capitals >> 2);
}

} // namespace

ActionLibraryKey::ActionLibraryKey(const char* name) : mNull(name == nullptr)
{
    if (mNull) {
        return;
    }
    // FNV-1a over the folded bytes, mixed so that every bit depends on every byte.
    uint32_t hash = 2166136261u;
    for (const char* c = name; *c != '\0'; ++c) {
        const char folded = FoldedChar(*c);
        mFolded.push_back(folded);
        hash = (hash ^ uint8_t(folded)) * 16777619u;
    }
    hash ^= hash >> 16;
    hash *= 0x85EBCA6Bu;
    hash ^= hash >> 13;
    mHash = hash;
    if (mFolded.size() <= ActionLibraryShortName::kMaxLength) {
        mShort.length = uint8_t(mFolded.size());
        std::memcpy(mShort.bytes, mFolded.data(), mFolded.size());
    }
}

bool ActionLibraryKey::Matches(const StringObject& text) const
{
    const size_t length = mFolded.size();
    if (mNull || text.Length() != length) {
        return false;
    }
    const char* bytes = text.CString();
    const char* folded = mFolded.data();
    size_t at = 0;
    for (; at + sizeof(uint64_t) <= length; at += sizeof(uint64_t)) {
        uint64_t word;
        uint64_t key;
        std::memcpy(&word, bytes + at, sizeof(word));
        std::memcpy(&key, folded + at, sizeof(key));
        if (FoldedWord(word) != key) {
            return false;
        }
    }
    for (; at < length; ++at) {
        if (FoldedChar(bytes[at]) != folded[at]) {
            return false;
        }
    }
    return true;
}


} // namespace KS
