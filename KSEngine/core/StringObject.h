#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

// True for space, tab, line feed and carriage return only.
bool IsWhitespace(uint8_t byte);

// The engine's string: one growable byte string, by convention UTF-8, shared
// through handles. Lengths and positions are byte counts. Case-insensitive
// operations fold ASCII letters only.
//
// Null C strings are accepted everywhere: they act as an absent argument
// (Append, Prepend and Replace do nothing, Compare compares with an empty text,
// the predicates answer false) rather than crash. An invalid handle argument is
// treated as the tables say: Compare gives 0, the predicates false.
class StringObject : public Object {
public:
    // Byte order of the texts, for ordered maps keyed by string handles. An
    // invalid handle on either side compares equal to everything.
    struct Comparator {
        bool operator()(const Handle<StringObject>& left, const Handle<StringObject>& right) const;
    };

    // A new, initialised string in the pool; null text gives an empty string.
    static Handle<StringObject> CreateFromCString(const char* text, int32_t pool);
    static Handle<StringObject> CreateFromStdString(const std::string& text, int32_t pool);
    // A new string in the pool with the text's bytes; null for a null text.
    static Handle<StringObject> CopyInto(const Handle<StringObject>& text, int32_t pool);

    void Set(const char* text);
    void Set(const std::string& text);
    // Takes count bytes from buffer + start; no terminator needed. A null buffer empties.
    void Set(const void* buffer, size_t start, size_t count);
    // An invalid handle empties the text.
    void Set(const Handle<StringObject>& other);

    // Valid until the next change or the object's end.
    const char* CString() const { return mText.c_str(); }
    size_t Length() const { return mText.size(); }
    void Reserve(size_t capacity) { mText.reserve(capacity); }

    // An empty or failed formatting leaves the text empty (Format) or unchanged
    // (AppendFormat). The arguments may point into this string's own text.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Formats into buffer[0, size) and always terminates it; the formatted
    // length when the whole text fitted, else -1 (also for size 0 or a null buffer).
    static int vsnPrintf(char* buffer, size_t size, const char* format, va_list arguments)
        __attribute__((format(printf, 3, 0)));

    void Append(const char* text);
    void Append(const Handle<StringObject>& other);
    void Prepend(const char* text);
    void Prepend(const Handle<StringObject>& other);
    // Erases [start, end); the range is clipped to the text.
    void Remove(size_t start, size_t end);
    // Replaces occurrences until none is left, each search from the start, so
    // occurrences that a removal brings together go too ("aabb" without "ab" is
    // ""). When the replacement itself holds the search text, the search goes on
    // behind each inserted replacement instead, so it ends. An empty search
    // text changes nothing.
    void Replace(const char* search, const char* replacement);
    void ReplaceCharacter(char from, char to);
    // Strip space, tab, line feed, vertical tab, form feed and carriage return.
    void Trim();
    void LTrim();
    void RTrim();
    // Removes every byte for which IsWhitespace holds (vertical tab and form feed stay).
    void RemoveWhitespace();
    // One-line form of text files: line feed, carriage return, tab, form feed,
    // backslash and double quote become backslash pairs. Unescape reverses it.
    void Escape();
    void Unescape();
    // Change ASCII letters, decoding and re-encoding the text as UTF-8; a stray
    // byte comes back as the two-byte form of its value.
    void ToLower();
    void ToUpper();

    // Byte positions; -1 when null, longer than the text or absent. An empty
    // argument is found at 0 (FindFirst) or at the length (FindLast).
    int64_t FindFirst(const char* text) const;
    int64_t FindLast(const char* text) const;
    // Negative, zero or positive; a prefix orders before the longer text.
    int Compare(const char* text) const;
    int Compare(const Handle<StringObject>& other) const;
    bool Equals(const char* text) const;
    bool Equals(const Handle<StringObject>& other) const;
    bool EqualsIgnoreCase(const char* text) const;
    bool EqualsIgnoreCase(const Handle<StringObject>& other) const;
    bool StartsWith(const char* text) const;
    bool StartsWith(const Handle<StringObject>& other) const;
    bool EndsWith(const char* text) const;
    bool EndsWith(const Handle<StringObject>& other) const;
    // True for an empty argument.
    bool Contains(const char* text) const;
    bool Contains(const Handle<StringObject>& other) const;
    // False for an empty argument.
    bool ContainsIgnoreCase(const char* text) const;
    bool ContainsIgnoreCase(const Handle<StringObject>& other) const;

    // A new string in this string's pool holding [start, end), clipped to the text.
    Handle<StringObject> SubString(size_t start, size_t end) const;
    // Appends to tokens, in text order, the runs between delimiters and every
    // delimiter as a token of its own; no empty tokens. Each code point of
    // delimiters is one delimiter. A null delimiter string does nothing.
    void Tokenize(std::vector<Handle<StringObject>>& tokens, const char* delimiters) const;
    // Points behind the last "." that is not the final byte, else at the whole
    // text; valid like CString.
    const char* GetFilenameExtension() const;

private:
    // The bytes of a non-null C string or of a valid handle's text; nothing otherwise.
    static std::optional<std::string_view> ViewOf(const char* text);
    static std::optional<std::string_view> ViewOf(const Handle<StringObject>& handle);
    int CompareBytes(std::string_view other) const;
    // The predicates on the bytes of a present argument; an absent one answers false.
    using BytePredicate = bool (StringObject::*)(std::string_view) const;
    bool Holds(std::optional<std::string_view> argument, BytePredicate predicate) const;
    bool EqualsBytes(std::string_view other) const;
    bool EqualsIgnoreCaseBytes(std::string_view other) const;
    bool StartsWithBytes(std::string_view other) const;
    bool EndsWithBytes(std::string_view other) const;
    bool ContainsBytes(std::string_view other) const;
    bool ContainsIgnoreCaseBytes(std::string_view other) const;
    void Insert(size_t position, std::string_view bytes);
    // Replaces or extends the text; an empty or failed result empties it or keeps it.
    void ApplyFormat(bool append, const char* format, va_list arguments) __attribute__((format(printf, 3, 0)));
    // A new string in this string's pool holding [start, start + count).
    Handle<StringObject> CreateSlice(size_t start, size_t count) const;
    void ConvertAsciiCase(uint32_t first, uint32_t last, int32_t shift);

    std::string mText;
};

} // namespace KS
