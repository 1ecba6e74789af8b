/*
 * Holds a text as bytes in mText and edits, formats, searches, compares and splits it. Positions
 * and lengths count bytes; only case conversion and Tokenize walk the text by code point. Most
 * overloads for C strings and handles go through ViewOf, which keeps a missing argument distinct
 * from an empty text, and then share one byte-level helper. Those views borrow their bytes, so an
 * edit must allow for an argument that points into the very text it changes. Slices and tokens are
 * new objects in this object's pool.
 */
#include "core/StringObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>

#include <utf8.h>

#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/Utf8Cursor.h"

namespace KS {

namespace {

// The six bytes Trim strips: isspace in the C locale, without the locale.
bool IsTrimmed(char byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// Bytes of multi-byte UTF-8 characters lie outside A to Z and pass unchanged, so only ASCII
// letters match across case.
char FoldAscii(char byte)
{
    return (byte >= 'A' && byte <= 'Z') ? char(byte - 'A' + 'a') : byte;
}

// Both sides must have count readable bytes; the callers check the lengths first.
bool EqualFolded(const char* left, const char* right, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (FoldAscii(left[i]) != FoldAscii(right[i])) {
            return false;
        }
    }
    return true;
}

std::vector<uint32_t> DecodeCodePoints(const char* bytes, size_t length)
{
    std::vector<uint32_t> codePoints;
    Utf8Cursor cursor(bytes, length);
    uint32_t codePoint = 0;
    while (cursor.Next(codePoint)) {
        codePoints.push_back(codePoint);
    }
    return codePoints;
}

} // namespace

// A narrower set than IsTrimmed: vertical tab and form feed do not count here.
bool IsWhitespace(uint8_t byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

bool StringObject::Comparator::operator()(const Handle<StringObject>& left, const Handle<StringObject>& right) const
{
    const StringObject* first = left.Get();
    return first != nullptr && first->Compare(right) < 0;
}

Handle<StringObject> StringObject::CreateFromCString(const char* text, int32_t pool)
{
    Handle<StringObject> result(ObjectTracker::GetInstance()->CreateObject<StringObject>(pool));
    result->Set(text);
    return result;
}

Handle<StringObject> StringObject::CreateFromStdString(const std::string& text, int32_t pool)
{
    Handle<StringObject> result(ObjectTracker::GetInstance()->CreateObject<StringObject>(pool));
    result->Set(text);
    return result;
}

Handle<StringObject> StringObject::CopyInto(const Handle<StringObject>& text, int32_t pool)
{
    return text.Valid() ? CreateFromCString(text->CString(), pool) : Handle<StringObject>();
}

// Null gives nullopt while "" gives an empty view, which lets each caller decide what a missing
// text means.
std::optional<std::string_view> StringObject::ViewOf(const char* text)
{
    if (text == nullptr) {
        return std::nullopt;
    }
    return std::string_view(text);
}

// The view points into the other object's mText, so it goes stale once that text changes or its
// object is destroyed.
std::optional<std::string_view> StringObject::ViewOf(const Handle<StringObject>& handle)
{
    if (!handle.Valid()) {
        return std::nullopt;
    }
    return std::string_view(handle->mText);
}

void StringObject::Set(const char* text)
{
    if (text == nullptr) {
        mText.clear();
    } else {
        mText.assign(text);
    }
}

void StringObject::Set(const std::string& text)
{
    mText = text;
}

// Copies by count, so NUL bytes inside the range are kept. The caller must make sure that the
// buffer reaches start + count.
void StringObject::Set(const void* buffer, size_t start, size_t count)
{
    if (buffer == nullptr) {
        mText.clear();
        return;
    }
    mText.assign(static_cast<const char*>(buffer) + start, count);
}

// An invalid handle clears the text; setting a text to itself leaves it as it is.
void StringObject::Set(const Handle<StringObject>& other)
{
    std::optional<std::string_view> text = ViewOf(other);
    if (!text) {
        mText.clear();
    } else if (other.Get() != this) {
        mText.assign(*text);
    }
}

// Runs vsnprintf twice: once to measure, once to write. For "%d" with 42 the first pass returns 2,
// a 2-byte string is made, and the second pass gets a limit of 3 to leave room for the NUL.
void StringObject::ApplyFormat(bool append, const char* format, va_list arguments)
{
    va_list measure;
    // vsnprintf uses up the list it is given, so the measuring pass works on a copy and leaves
    // arguments fresh for the writing pass.
    va_copy(measure, arguments);
    int length = format == nullptr ? -1 : std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A null format, a formatting error and an empty result all end here: setting clears the text,
    // appending leaves it alone.
    if (length <= 0) {
        if (!append) {
            mText.clear();
        }
        return;
    }
    // Formatted apart first: the arguments may point into this text.
    std::string formatted(size_t(length), '\0');
    // Writing the terminator at data()[size()] is allowed: it is the NUL already there.
    std::vsnprintf(formatted.data(), size_t(length) + 1, format, arguments);
    if (append) {
        mText.append(formatted);
    } else {
        mText.swap(formatted);
    }
}

void StringObject::Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ApplyFormat(false, format, arguments);
    va_end(arguments);
}

void StringObject::AppendFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ApplyFormat(true, format, arguments);
    va_end(arguments);
}

// Returns the length written, or -1 for an error or a text that did not fit. With size 4, "abc"
// returns 3, while "abcd" returns -1 and leaves "abc" in the buffer.
int StringObject::vsnPrintf(char* buffer, size_t size, const char* format, va_list arguments)
{
    if (buffer == nullptr || size == 0) {
        return -1;
    }
    if (format == nullptr) {
        buffer[0] = '\0';
        return -1;
    }
    // The whole size is the limit: a result of size - 1 bytes fits with its NUL,
    // so a success is never a cut-off text.
    int length = std::vsnprintf(buffer, size, format, arguments);
    buffer[size - 1] = '\0';
    return (length >= 0 && size_t(length) < size) ? length : -1;
}

// Shared by Append and Prepend; position must not exceed the text's size. Bytes that lie in this
// text are copied first, so a text can be appended to itself.
void StringObject::Insert(size_t position, std::string_view bytes)
{
    // std::less gives a total order even for pointers into unrelated buffers, where the built-in <
    // promises none.
    std::less<const char*> before;
    bool aliases = !before(bytes.data(), mText.data()) && !before(mText.data() + mText.size(), bytes.data());
    if (aliases) {
        std::string copy(bytes);
        mText.insert(position, copy);
    } else {
        mText.insert(position, bytes.data(), bytes.size());
    }
}

void StringObject::Append(const char* text)
{
    if (text != nullptr) {
        Insert(mText.size(), text);
    }
}

void StringObject::Append(const Handle<StringObject>& other)
{
    if (std::optional<std::string_view> text = ViewOf(other)) {
        Insert(mText.size(), *text);
    }
}

void StringObject::Prepend(const char* text)
{
    if (text != nullptr) {
        Insert(0, text);
    }
}

void StringObject::Prepend(const Handle<StringObject>& other)
{
    if (std::optional<std::string_view> text = ViewOf(other)) {
        Insert(0, *text);
    }
}

// Removes the bytes from start up to but not including end. An end past the text is cut back to
// its size, and an empty or reversed range, or a start past the end, changes nothing.
void StringObject::Remove(size_t start, size_t end)
{
    end = std::min(end, mText.size());
    if (start < end) {
        mText.erase(start, end - start);
    }
}

// Replaces hit after hit in place, from the left. Unless the replacement contains the pattern, a
// match formed by joining the replacement to its neighbours is replaced too.
void StringObject::Replace(const char* search, const char* replacement)
{
    // An empty pattern would match at every position, and pattern.size() - 1 below would wrap
    // around.
    if (search == nullptr || replacement == nullptr || search[0] == '\0') {
        return;
    }
    // Copied only when either argument points into this text, which the
    // replacing would change under it.
    const auto inside = [this](const char* text) {
        return !mText.empty() && std::less_equal<const char*>()(mText.data(), text) &&
               std::less<const char*>()(text, mText.data() + mText.size());
    };
    std::string copies;
    std::string_view pattern(search);
    std::string_view inserted(replacement);
    if (inside(search) || inside(replacement)) {
        // Both texts are copied into one string before any view is moved, since pattern and
        // inserted may still point into mText here.
        copies.append(pattern).append(inserted);
        pattern = std::string_view(copies).substr(0, pattern.size());
        inserted = std::string_view(copies).substr(pattern.size());
    }
    // A replacement holding the pattern would be found again at once: search
    // on behind it instead of from the start, so the loop ends.
    const bool resumeBehind = inserted.find(pattern) != std::string::npos;
    // Removing "ab" from "aabb" hits at 1 and leaves "ab"; the search steps back one byte to 0,
    // hits again and leaves nothing. Replacing "a" by "aa" in "aa" hits at 0, goes on at 2 behind
    // the inserted bytes, and ends with "aaaa".
    size_t position = mText.find(pattern);
    while (position != std::string::npos) {
        mText.replace(position, pattern.size(), inserted);
        // Searching from the start finds nothing before the last hit that the
        // change cannot reach: its bytes and those before it are unchanged.
        size_t from = resumeBehind ? position + inserted.size()
                                   : (position >= pattern.size() - 1 ? position - (pattern.size() - 1) : 0);
        position = mText.find(pattern, from);
    }
}

void StringObject::ReplaceCharacter(char from, char to)
{
    std::replace(mText.begin(), mText.end(), from, to);
}

void StringObject::Trim()
{
    // The right end goes first, so that LTrim has fewer bytes to move down.
    RTrim();
    LTrim();
}

void StringObject::LTrim()
{
    size_t first = 0;
    while (first < mText.size() && IsTrimmed(mText[first])) {
        ++first;
    }
    mText.erase(0, first);
}

void StringObject::RTrim()
{
    size_t end = mText.size();
    while (end > 0 && IsTrimmed(mText[end - 1])) {
        --end;
    }
    mText.resize(end);
}

// Works through the whole text, not just its ends, and by the IsWhitespace set, so vertical tabs
// and form feeds that Trim would strip stay.
void StringObject::RemoveWhitespace()
{
    mText.erase(std::remove_if(mText.begin(), mText.end(), [](char byte) { return IsWhitespace(uint8_t(byte)); }),
                mText.end());
}

// Backslashes are escaped as well, so that Unescape can tell a real backslash followed by n from
// an escaped newline.
void StringObject::Escape()
{
    std::string escaped;
    escaped.reserve(mText.size());
    for (char byte : mText) {
        switch (byte) {
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\t': escaped += "\\t"; break;
        case '\f': escaped += "\\f"; break;
        case '\\': escaped += "\\\\"; break;
        case '"': escaped += "\\\""; break;
        default: escaped += byte; break;
        }
    }
    mText.swap(escaped);
}

// Undoes Escape in one pass from the left, consuming both bytes of a known pair. Two backslashes
// and an n therefore give one backslash and an n, not a backslash and a newline.
void StringObject::Unescape()
{
    std::string plain;
    plain.reserve(mText.size());
    for (size_t i = 0; i < mText.size(); ++i) {
        char byte = mText[i];
        if (byte == '\\' && i + 1 < mText.size()) {
            char produced = 0;
            switch (mText[i + 1]) {
            case 'n': produced = '\n'; break;
            case 'r': produced = '\r'; break;
            case 't': produced = '\t'; break;
            case 'f': produced = '\f'; break;
            case '\\': produced = '\\'; break;
            case '"': produced = '"'; break;
            default: break;
            }
            // An unknown pair or a lone backslash at the end falls through: the backslash is kept,
            // and the byte after it is handled on its own.
            if (produced != 0) {
                plain += produced;
                ++i;
                continue;
            }
        }
        plain += byte;
    }
    mText.swap(plain);
}

// Adds shift to the code points from first to last and encodes the text anew. ToLower passes 32,
// so 'A' (65) becomes 97; ToUpper passes -32. Letters outside ASCII keep their case.
void StringObject::ConvertAsciiCase(uint32_t first, uint32_t last, int32_t shift)
{
    // Decoded in full before mText is cleared, because the result is written back into the same
    // string.
    std::vector<uint32_t> codePoints = DecodeCodePoints(mText.data(), mText.size());
    if (codePoints.empty()) {
        return;
    }
    mText.clear();
    auto out = std::back_inserter(mText);
    for (uint32_t codePoint : codePoints) {
        if (codePoint >= first && codePoint <= last) {
            codePoint = uint32_t(int32_t(codePoint) + shift);
        }
        out = utf8::unchecked::append(codePoint, out);
    }
}

void StringObject::ToLower()
{
    ConvertAsciiCase('A', 'Z', 'a' - 'A');
}

void StringObject::ToUpper()
{
    ConvertAsciiCase('a', 'z', 'A' - 'a');
}

// Returns a byte offset, not a character count, or -1 when the text is null or not found. An empty
// text is found at 0.
int64_t StringObject::FindFirst(const char* text) const
{
    if (text == nullptr) {
        return -1;
    }
    size_t position = mText.find(text);
    return position == std::string::npos ? -1 : int64_t(position);
}

// Gives the offset where the last match starts; an empty text is found at the very end, at the
// text's size.
int64_t StringObject::FindLast(const char* text) const
{
    if (text == nullptr) {
        return -1;
    }
    size_t position = mText.rfind(text);
    return position == std::string::npos ? -1 : int64_t(position);
}

// Orders by unsigned byte value; when one text is a prefix of the other, the shorter comes first,
// so "ab" against "abc" gives -1. Only the sign of the result carries meaning, as memcmp may
// return any non-zero number.
int StringObject::CompareBytes(std::string_view other) const
{
    size_t common = std::min(mText.size(), other.size());
    // An empty view may hold a null pointer, which memcmp must not be given even for zero bytes.
    int order = common == 0 ? 0 : std::memcmp(mText.data(), other.data(), common);
    if (order != 0) {
        return order;
    }
    if (mText.size() == other.size()) {
        return 0;
    }
    return mText.size() < other.size() ? -1 : 1;
}

// Null compares as an empty text.
int StringObject::Compare(const char* text) const
{
    return CompareBytes(ViewOf(text).value_or(std::string_view()));
}

// An invalid handle yields 0, unlike a null C string, which is compared as empty.
int StringObject::Compare(const Handle<StringObject>& other) const
{
    std::optional<std::string_view> text = ViewOf(other);
    return text ? CompareBytes(*text) : 0;
}

// The common gate of the public tests below: a missing argument makes each of them false, and
// otherwise the chosen byte test decides.
bool StringObject::Holds(std::optional<std::string_view> argument, BytePredicate predicate) const
{
    return argument && (this->*predicate)(*argument);
}

bool StringObject::EqualsBytes(std::string_view other) const
{
    return other == mText;
}

bool StringObject::EqualsIgnoreCaseBytes(std::string_view other) const
{
    return other.size() == mText.size() && EqualFolded(mText.data(), other.data(), other.size());
}

// substr cuts its count to the text's size, so a longer argument simply compares unequal. An empty
// argument matches.
bool StringObject::StartsWithBytes(std::string_view other) const
{
    return std::string_view(mText).substr(0, other.size()) == other;
}

bool StringObject::EndsWithBytes(std::string_view other) const
{
    // The size check must come first: without it the subtraction would wrap around and substr
    // would throw.
    return other.size() <= mText.size() && std::string_view(mText).substr(mText.size() - other.size()) == other;
}

bool StringObject::ContainsBytes(std::string_view other) const
{
    return mText.find(other) != std::string::npos;
}

// Tries each start in turn, so the cost grows with the product of both lengths. An empty argument
// gives false here, whereas ContainsBytes finds it in any text.
bool StringObject::ContainsIgnoreCaseBytes(std::string_view other) const
{
    if (other.empty() || other.size() > mText.size()) {
        return false;
    }
    for (size_t start = 0; start + other.size() <= mText.size(); ++start) {
        if (EqualFolded(mText.data() + start, other.data(), other.size())) {
            return true;
        }
    }
    return false;
}

bool StringObject::Equals(const char* text) const { return Holds(ViewOf(text), &StringObject::EqualsBytes); }
bool StringObject::Equals(const Handle<StringObject>& other) const { return Holds(ViewOf(other), &StringObject::EqualsBytes); }
bool StringObject::EqualsIgnoreCase(const char* text) const { return Holds(ViewOf(text), &StringObject::EqualsIgnoreCaseBytes); }
bool StringObject::EqualsIgnoreCase(const Handle<StringObject>& other) const { return Holds(ViewOf(other), &StringObject::EqualsIgnoreCaseBytes); }
bool StringObject::StartsWith(const char* text) const { return Holds(ViewOf(text), &StringObject::StartsWithBytes); }
bool StringObject::StartsWith(const Handle<StringObject>& other) const { return Holds(ViewOf(other), &StringObject::StartsWithBytes); }
bool StringObject::EndsWith(const char* text) const { return Holds(ViewOf(text), &StringObject::EndsWithBytes); }
bool StringObject::EndsWith(const Handle<StringObject>& other) const { return Holds(ViewOf(other), &StringObject::EndsWithBytes); }
bool StringObject::Contains(const char* text) const { return Holds(ViewOf(text), &StringObject::ContainsBytes); }
bool StringObject::Contains(const Handle<StringObject>& other) const { return Holds(ViewOf(other), &StringObject::ContainsBytes); }
bool StringObject::ContainsIgnoreCase(const char* text) const { return Holds(ViewOf(text), &StringObject::ContainsIgnoreCaseBytes); }
bool StringObject::ContainsIgnoreCase(const Handle<StringObject>& other) const { return Holds(ViewOf(other), &StringObject::ContainsIgnoreCaseBytes); }

// start must not exceed the text's size, or assign throws; the callers see to that. The slice owns
// a copy of its bytes, so later edits here do not reach it.
Handle<StringObject> StringObject::CreateSlice(size_t start, size_t count) const
{
    Handle<StringObject> slice(ObjectTracker::GetInstance()->CreateObject<StringObject>(GetPool()));
    slice->mText.assign(mText, start, count);
    return slice;
}

// Covers the bytes from start up to but not including end, with both limits brought into the text.
Handle<StringObject> StringObject::SubString(size_t start, size_t end) const
{
    if (start > mText.size()) {
        KS_ERROR("SubString start %zu is past the end of a %zu-byte text", start, mText.size());
        start = mText.size();
    }
    // An end before start is raised to start, which gives an empty slice instead of a wrapped
    // count.
    end = std::max(start, std::min(end, mText.size()));
    return CreateSlice(start, end - start);
}

// Splits at each delimiter code point and keeps the delimiters as tokens of their own: "a,,b" with
// "," gives "a", ",", "," and "b". No empty tokens are made, and the results are added behind
// whatever tokens already holds.
void StringObject::Tokenize(std::vector<Handle<StringObject>>& tokens, const char* delimiters) const
{
    if (delimiters == nullptr) {
        return;
    }
    // Delimiters are compared as whole code points, so a multi-byte one cannot match on just part
    // of another character.
    const std::vector<uint32_t> delimiterSet = DecodeCodePoints(delimiters, std::strlen(delimiters));
    Utf8Cursor cursor(mText.data(), mText.size());
    size_t tokenStart = 0;
    size_t codePointStart = 0;
    uint32_t codePoint = 0;
    while (cursor.Next(codePoint)) {
        size_t codePointEnd = cursor.Position();
        if (std::find(delimiterSet.begin(), delimiterSet.end(), codePoint) != delimiterSet.end()) {
            // Bytes gathered since the last delimiter form a token; at the start of the text or
            // right behind another delimiter there are none.
            if (codePointStart > tokenStart) {
                tokens.push_back(CreateSlice(tokenStart, codePointStart - tokenStart));
            }
            tokens.push_back(CreateSlice(codePointStart, codePointEnd - codePointStart));
            tokenStart = codePointEnd;
        } else if (codePointEnd == mText.size()) {
            // The last token has no delimiter behind it, so reaching the end of the text closes
            // it.
            tokens.push_back(CreateSlice(tokenStart, codePointEnd - tokenStart));
        }
        codePointStart = codePointEnd;
    }
}

// Returns a pointer into mText, good only until the text changes. Without a usable dot it is the
// whole text, not an empty one.
const char* StringObject::GetFilenameExtension() const
{
    if (mText.size() >= 2) {
        // The search starts one byte before the last, so a dot at the very end is passed over:
        // "a.b." gives "b.". The size check above keeps the subtraction from wrapping.
        size_t dot = mText.rfind('.', mText.size() - 2);
        if (dot != std::string::npos) {
            return mText.c_str() + dot + 1;
        }
    }
    return mText.c_str();
}

} // namespace KS
