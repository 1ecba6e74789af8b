/*
 * Independent helpers for identifiers, hashing, reserved object references, text checks and
 * clean-up, number conversion and Base64. Those that take text accept null and answer it with a
 * fixed result instead of reading it.
 */
#include "core/EngineUtilities.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/TimeManager.h"

namespace KS {

namespace {

constexpr uint64_t kFNVPrime = 1099511628211ull;

constexpr int32_t kFirstSpecialReference = 1;
constexpr int32_t kLastSpecialReference = 14;
constexpr int32_t kFirstProjectChannelReference = 1024;
constexpr int32_t kLastProjectChannelReference = 1151;

// U+F07C and U+E185 in UTF-8, each followed by two spaces in a layer folder's name.
constexpr const char* kLayerFolderIconPrefixes[] = {"\xEF\x81\xBC  ", "\xEE\x86\x85  "};
constexpr size_t kLayerFolderIconPrefixLength = 5;

constexpr const char* WEB_SCHEMES[] = {"http://", "https://"};

constexpr char base64_table[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int32_t, 256> MakeB64Index()
{
    std::array<int32_t, 256> index{};
    for (int32_t i = 0; i < 64; ++i) {
        index[uint8_t(base64_table[i])] = i;
    }
    // URL-safe and older variants share the table; unknown characters read as 0.
    index[uint8_t('-')] = 62;
    index[uint8_t('.')] = 62;
    index[uint8_t('_')] = 63;
    index[uint8_t(',')] = 63;
    return index;
}

constexpr std::array<int32_t, 256> B64index = MakeB64Index();

bool IsSpecialReference(int64_t reference)
{
    return (reference >= kFirstSpecialReference && reference <= kLastSpecialReference) ||
           (reference >= kFirstProjectChannelReference && reference <= kLastProjectChannelReference);
}

char FoldASCII(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Case-insensitive over ASCII letters only, whatever the locale.
bool StartsWithIgnoringCase(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (*text == '\0' || FoldASCII(*text) != FoldASCII(*prefix)) {
            return false;
        }
    }
    return true;
}

bool IsForbiddenInFileName(unsigned char c)
{
    // The control character test must come first: strchr also finds the terminating NUL, so it
    // would match a zero byte. Bytes of 128 and above pass, which keeps UTF-8 names whole.
    return c < 32 || std::strchr("/\\:*?\"<>|", c) != nullptr;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

uint64_t CreatePersistentIdentifier()
{
    // The clock fills the bits above the low 16 and the random number the rest, so identifiers
    // made at the same clock reading differ only by that number.
    return (TimeManager::Nanoseconds() << 16) | uint64_t(std::rand() % 65536);
}

uint64_t AccumulateHash(uint64_t hash, const void* bytes, size_t length)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    // Words are put together byte by byte, lowest first, so the result depends on neither the
    // machine's byte order nor the data's alignment. Only whole words count: of 10 bytes, the
    // first 8 enter the hash.
    for (size_t offset = 0; offset + 4 <= length; offset += 4) {
        uint32_t word = uint32_t(data[offset]) | (uint32_t(data[offset + 1]) << 8) |
                        (uint32_t(data[offset + 2]) << 16) | (uint32_t(data[offset + 3]) << 24);
        hash = (hash ^ word) * kFNVPrime;
    }
    return hash;
}

// Reserved references become negative ids by flipping all bits: 1 gives -2 and 1024 gives -1025.
// The failure value -1 can't clash with them, as it would be reference 0, which is not reserved.
int64_t IndirectReferenceToObjectID(int32_t reference)
{
    return IsSpecialReference(reference) ? ~int64_t(reference) : -1;
}

int32_t ObjectIDToIndirectReference(int64_t objectID)
{
    // Flipping the bits again undoes the mapping, so -2 gives 1. The range is checked in 64 bits
    // before narrowing, or a large id could wrap into a reserved value.
    int64_t reference = ~objectID;
    return IsSpecialReference(reference) ? int32_t(reference) : 0;
}

const char* SkipLayerFolderIconPrefix(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    for (const char* prefix : kLayerFolderIconPrefixes) {
        if (std::strncmp(text, prefix, kLayerFolderIconPrefixLength) == 0) {
            // Returns a pointer into the caller's text, past three icon bytes and two spaces, so
            // it lives only as long as that text.
            return text + kLayerFolderIconPrefixLength;
        }
    }
    return text;
}

std::string SanitizeFileName(const char* text)
{
    std::string result;
    if (text != nullptr) {
        for (const char* c = text; *c != '\0'; ++c) {
            if (!IsForbiddenInFileName(static_cast<unsigned char>(*c))) {
                result.push_back(*c);
            }
        }
    }
    // Trailing spaces and dots go, but at the front only spaces do, so ".profile" keeps its dot.
    // For example, " a/b?. " first loses the forbidden characters, giving " ab. ", and ends as
    // "ab".
    size_t end = result.find_last_not_of(" .");
    result.erase(end == std::string::npos ? 0 : end + 1);
    result.erase(0, result.find_first_not_of(' '));
    if (result.empty()) {
        return "Untitled";
    }
    return result;
}

bool StartsWith(const char* text, const char* prefix)
{
    return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsWebURL(const char* text)
{
    if (text == nullptr) {
        return false;
    }
    for (const char* scheme : WEB_SCHEMES) {
        if (StartsWithIgnoringCase(text, scheme)) {
            return true;
        }
    }
    return false;
}

int32_t CutTowardZero(double value)
{
    // NaN compares false with everything and would reach the cast below. Converting NaN or an
    // out-of-range double to int32_t is undefined, so those cases are settled first: 3e9 gives
    // 2147483647, while -2.7 is simply cut to -2.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= double(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= double(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return int32_t(value);
}

bool AttemptFloatConversion(const char* text, float& value)
{
    if (text == nullptr) {
        value = 0.0f;
        return false;
    }
    char* end = nullptr;
    errno = 0;
    // The value is written even when the conversion is then refused: "1.5x" returns false but
    // leaves 1.5. Space after the number is accepted, other trailing characters are not. errno is
    // cleared beforehand because strtof sets it only on a range error.
    value = std::strtof(text, &end);
    if (*text == '\0' || errno == ERANGE) {
        return false;
    }
    for (; *end != '\0'; ++end) {
        if (!IsSpace(*end)) {
            return false;
        }
    }
    return true;
}

std::string Base64Encode(const void* bytes, size_t length)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    std::string result;
    result.reserve((length + 2) / 3 * 4);
    // Each step turns up to three bytes into four characters. The two bytes of "Ma" form the group
    // 0x4D6100 and give "TWE=", the "=" standing for the missing third byte.
    for (size_t offset = 0; offset < length; offset += 3) {
        size_t count = length - offset < 3 ? length - offset : 3;
        uint32_t group = uint32_t(data[offset]) << 16;
        if (count > 1) {
            group |= uint32_t(data[offset + 1]) << 8;
        }
        if (count > 2) {
            group |= uint32_t(data[offset + 2]);
        }
        result.push_back(base64_table[(group >> 18) & 63]);
        result.push_back(base64_table[(group >> 12) & 63]);
        result.push_back(count > 1 ? base64_table[(group >> 6) & 63] : '=');
        result.push_back(count > 2 ? base64_table[group & 63] : '=');
    }
    return result;
}

std::string Base64Decode(const char* text, size_t length)
{
    std::string result;
    if (text == nullptr || length == 0) {
        return result;
    }
    // Characters past the end of a short last group read as 0, like "=".
    auto sextet = [&](size_t position) -> uint32_t {
        // The cast keeps bytes of 128 and above from becoming negative indexes where char is
        // signed.
        return position < length ? uint32_t(B64index[static_cast<unsigned char>(text[position])]) : 0;
    };
    bool padded = length % 4 != 0 || text[length - 1] == '=';
    // A last group that is short or ends in "=" is left for the code after the loop: lengths 6 and
    // 8, the latter with padding, both give 4 here.
    size_t fullLength = padded ? (length - 1) / 4 * 4 : length;
    result.reserve(fullLength / 4 * 3 + 2);
    for (size_t position = 0; position < fullLength; position += 4) {
        uint32_t group = (sextet(position) << 18) | (sextet(position + 1) << 12) | (sextet(position + 2) << 6) |
                         sextet(position + 3);
        result.push_back(char(group >> 16));
        result.push_back(char((group >> 8) & 0xFF));
        result.push_back(char(group & 0xFF));
    }
    if (padded) {
        uint32_t group = (sextet(fullLength) << 18) | (sextet(fullLength + 1) << 12);
        result.push_back(char(group >> 16));
        size_t third = fullLength + 2;
        // The last group gives one byte, and a second only if its third character is present. Both
        // "TWE=" and "TWE" decode to "Ma".
        if (third < length && text[third] != '=') {
            group |= sextet(third) << 6;
            result.push_back(char((group >> 8) & 0xFF));
        }
    }
    return result;
}

} // namespace KS
