#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace KS {

// Monotonic nanoseconds in the high bits, rand() in the low 16: survives saving, unlike a unique id.
uint64_t CreatePersistentIdentifier();

// FNV-style fold of the complete little-endian 32-bit words; trailing bytes are ignored.
uint64_t AccumulateHash(uint64_t hash, const void* bytes, size_t length);

// Special reference numbers (1-14, 1024-1151) travel to the editor as their bitwise
// complement; anything else is -1 (no object).
int64_t IndirectReferenceToObjectID(int32_t reference);
// The inverse; 0 for an object id that is not a complemented special reference.
int32_t ObjectIDToIndirectReference(int64_t objectID);

// Skips a layer-folder icon glyph and its two spaces; other texts (and null) come back as given.
const char* SkipLayerFolderIconPrefix(const char* text);

// Drops control bytes and the characters no file system accepts, trims; "Untitled" when nothing is left.
std::string SanitizeFileName(const char* text);

// Byte for byte; false for a null text.
bool StartsWith(const char* text, const char* prefix);

// True for "http://" or "https://" in any letter case.
bool IsWebURL(const char* text);

// strtof that insists on nothing but white space after the number. value is always written.
bool AttemptFloatConversion(const char* text, float& value);

// A value cut toward zero. A NaN or a value past the int32 range (a designer
// can type "1e30" or "nan") would make the plain conversion undefined; they
// become 0 or the nearest bound.
int32_t CutTowardZero(double value);

std::string Base64Encode(const void* bytes, size_t length);
// Accepts the standard and the URL-safe alphabet; never rejects, never reads past length.
std::string Base64Decode(const char* text, size_t length);

} // namespace KS
