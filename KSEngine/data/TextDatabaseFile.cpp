#include "data/TextDatabaseFile.h"

#include <cstring>

#include "data/MatchPathFormat.h"

namespace KS {

namespace {

// Besides the string escapes the file has pairs of its own, so that a written
// field reads back as it was: "\#" and "\=" for bytes that would start a
// comment or a separator, "\s" (space) and "\v" (VT) for the ends of a field,
// which reading trims, and "\/" for the slashes of a remap line's comment.
// Files without them read as before; the writer adds them only where needed.
char FilePairByte(char letter)
{
    switch (letter) {
    case '#': return '#';
    case '=': return '=';
    case 's': return ' ';
    case 'v': return '\v';
    case '/': return '/';
    default: return 0;
    }
}

char FilePairLetter(char byte)
{
    switch (byte) {
    case ' ': return 's';
    case '\v': return 'v';
    default: return byte;
    }
}

// The first "##" in [from, end) that no backslash escapes, else end.
size_t FindMarker(const char* text, size_t from, size_t end)
{
    for (size_t i = from; i + 1 < end; ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '#' && text[i + 1] == '#') {
            return i;
        }
    }
    return end;
}

// The first byte in [from, end) that no backslash escapes, else end.
size_t FindUnescaped(const char* text, size_t from, size_t end, char byte)
{
    for (size_t i = from; i < end; ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == byte) {
            return i;
        }
    }
    return end;
}

size_t FindByte(const char* text, size_t from, size_t end, char byte)
{
    const void* found = from < end ? std::memchr(text + from, byte, end - from) : nullptr;
    return found != nullptr ? size_t(static_cast<const char*>(found) - text) : end;
}

// text[begin, end) trimmed, then unescaped: the file's own pairs first, the
// string escapes after, which pass the file's pairs by.
Handle<StringObject> Field(const char* text, size_t begin, size_t end, int32_t pool)
{
    Handle<StringObject> field = StringObject::CreateFromCString("", pool);
    field->Set(text, begin, end - begin);
    field->Trim();
    const char* bytes = field->CString();
    std::string plain;
    plain.reserve(field->Length());
    for (size_t i = 0; i < field->Length(); ++i) {
        char produced = bytes[i] == '\\' && i + 1 < field->Length() ? FilePairByte(bytes[i + 1]) : 0;
        if (produced != 0) {
            plain += produced;
            ++i;
        } else {
            plain += bytes[i];
            if (bytes[i] == '\\' && i + 1 < field->Length()) {
                plain += bytes[++i];  // a string escape, left for Unescape
            }
        }
    }
    field->Set(plain);
    field->Unescape();
    return field;
}

// Each line owns its folder string, so renaming one line's folder leaves its neighbours alone.
Handle<StringObject> CopyOf(const Handle<StringObject>& text, int32_t pool)
{
    Handle<StringObject> copy = StringObject::CreateFromCString("", pool);
    copy->Set(text);
    return copy;
}

// Builds the escaped form of one field. Every backslash of the string escapes
// starts a pair, so the file's pairs can be added after them unambiguously.
class FieldWriter {
public:
    FieldWriter(const Handle<StringObject>& field, Handle<StringObject>& scratch)
    {
        scratch->Set(field);
        scratch->Escape();
        mText.assign(scratch->CString(), scratch->Length());
    }

    // Escapes every byte of bytes that no backslash escapes yet; with
    // beforeMarker only those in front of the first "##".
    FieldWriter& Protect(const char* bytes, bool beforeMarker = false)
    {
        std::string out;
        for (size_t i = 0; i < mText.size(); ++i) {
            char byte = mText[i];
            if (byte == '\\' && i + 1 < mText.size()) {
                out += byte;
                out += mText[++i];
                continue;
            }
            if (beforeMarker && byte == '#' && i + 1 < mText.size() && mText[i + 1] == '#') {
                out.append(mText, i, std::string::npos);
                break;
            }
            if (byte != '\0' && std::strchr(bytes, byte) != nullptr) {
                out += '\\';
                byte = FilePairLetter(byte);
            }
            out += byte;
        }
        mText.swap(out);
        return *this;
    }

    // Spaces and VTs at either end, which reading would trim.
    FieldWriter& ProtectEnds()
    {
        size_t first = 0;
        while (first < mText.size() && IsBare(mText[first])) {
            ++first;
        }
        size_t last = mText.size();
        while (last > first && IsBare(mText[last - 1])) {
            --last;
        }
        std::string out;
        for (size_t i = 0; i < mText.size(); ++i) {
            if (i < first || i >= last) {
                out += '\\';
                out += FilePairLetter(mText[i]);
            } else {
                out += mText[i];
            }
        }
        mText.swap(out);
        return *this;
    }

    // A comment-only line must not read as a folder header or as an entry.
    FieldWriter& ProtectCommentLine()
    {
        if (mText.compare(0, 3, "###") == 0) {
            mText.insert(0, 1, '\\');
        } else if (mText.compare(0, 2, "##") != 0) {
            Protect("=", true);
        }
        return *this;
    }

    const std::string& Text() const { return mText; }

private:
    static bool IsBare(char byte) { return byte == ' ' || byte == '\v'; }

    std::string mText;
};

// " ##", then a space and the comment unless it is empty, so that an empty
// comment stays a comment.
void AppendComment(std::string& out, const Handle<StringObject>& comment, Handle<StringObject>& scratch)
{
    out += " ##";
    if (comment->Length() > 0) {
        out += ' ';
        out += FieldWriter(comment, scratch).ProtectEnds().Text();
    }
}

// "key=text" with the line's comment. Reading decides remap or not on the raw
// bytes, so the comment of a remap line carries no bare space or slash, and an
// entry that would look like a remap gets a space before its "=".
std::string EntryLine(const TextDatabaseLine& line, Handle<StringObject>& scratch)
{
    std::string out = FieldWriter(line.key, scratch).Protect("#=").ProtectEnds().Text();
    size_t keyLength = out.size();
    out += '=';
    out += FieldWriter(line.text, scratch).Protect("#").ProtectEnds().Text();
    bool hasComment = line.comment.Get() != nullptr;
    if (line.kind == TextDatabaseLine::kRemap) {
        if (hasComment) {
            out += "##";
            out += FieldWriter(line.comment, scratch).Protect(" /").ProtectEnds().Text();
        }
        return out;
    }
    if (hasComment) {
        AppendComment(out, line.comment, scratch);
    }
    if (MatchPathFormat(out.data(), 0, out.size())) {
        out.insert(keyLength, 1, ' ');
    }
    return out;
}

// What a line other than a folder line writes. Textless lines keep only their
// comment, which reads back as a comment-only line.
std::string LineBody(const TextDatabaseLine& line, Handle<StringObject>& scratch)
{
    if (line.key.Get() != nullptr && line.text.Get() != nullptr) {
        return EntryLine(line, scratch);
    }
    if (line.comment.Get() == nullptr) {
        return std::string();
    }
    return FieldWriter(line.comment, scratch).ProtectEnds().ProtectCommentLine().Text();
}

} // namespace

size_t TextDatabaseFile::ReadLine(const char* text, size_t start, size_t length, Handle<StringObject>& folder,
                                  TextDatabaseLine& line, int32_t pool)
{
    line = TextDatabaseLine();
    if (text == nullptr || start >= length) {
        line.kind = TextDatabaseLine::kBlank;
        return start + 1;
    }
    size_t end = FindByte(text, start, length, '\n');
    if (end - start >= 3 && std::memcmp(text + start, "###", 3) == 0) {
        size_t marker = FindMarker(text, start + 3, end);
        line.kind = TextDatabaseLine::kFolder;
        line.folder = Field(text, start + 3, marker, pool);
        if (marker < end) {
            line.comment = Field(text, marker + 2, end, pool);
        }
        folder = line.folder;
        return end + 1;
    }
    // An "=" inside the comment is no separator.
    size_t marker = FindMarker(text, start, end);
    size_t separator = FindUnescaped(text, start, marker, '=');
    if (separator < marker) {
        line.key = Field(text, start, separator, pool);
        line.text = Field(text, separator + 1, marker, pool);
        if (marker < end) {
            line.comment = Field(text, marker + 2, end, pool);
        }
        line.folder = CopyOf(folder, pool);
        // On the raw bytes, comment included, so "a.png=b.png ## note" stays an entry.
        line.kind = MatchPathFormat(text, start, end) ? TextDatabaseLine::kRemap : TextDatabaseLine::kEntry;
        return end + 1;
    }
    Handle<StringObject> whole = Field(text, start, end, pool);
    if (whole->Length() == 0) {
        line.kind = TextDatabaseLine::kBlank;
        return end + 1;
    }
    line.kind = TextDatabaseLine::kCommentOnly;
    line.comment = whole;
    line.folder = CopyOf(folder, pool);
    return end + 1;
}

std::string TextDatabaseFile::WriteBody(const TextDatabaseLine& line, int32_t pool)
{
    Handle<StringObject> scratch = StringObject::CreateFromCString("", pool);
    return LineBody(line, scratch);
}

std::string TextDatabaseFile::Write(const std::vector<TextDatabaseLine>& lines, int32_t pool,
                                    std::vector<BodySpan>* spans)
{
    if (spans != nullptr) {
        spans->clear();
        spans->reserve(lines.size());
    }
    std::string out;
    Handle<StringObject> scratch = StringObject::CreateFromCString("", pool);
    Handle<StringObject> noFolder = StringObject::CreateFromCString("", pool);
    std::string previousFolder;
    for (const TextDatabaseLine& line : lines) {
        const Handle<StringObject>& folder = line.folder.Get() != nullptr ? line.folder : noFolder;
        bool folderLine = line.kind == TextDatabaseLine::kFolder;
        // A folder line always gets its header, so that it comes back even
        // when its name repeats the folder above; its comment goes there too.
        if (folderLine || previousFolder.compare(0, std::string::npos, folder->CString(), folder->Length()) != 0) {
            out += "\n### ";
            out += FieldWriter(folder, scratch).Protect("#").ProtectEnds().Text();
            if (folderLine && line.comment.Get() != nullptr) {
                AppendComment(out, line.comment, scratch);
            }
            out += '\n';
            previousFolder.assign(folder->CString(), folder->Length());
        }
        const size_t begin = out.size();
        if (!folderLine) {
            out += LineBody(line, scratch);
        }
        if (spans != nullptr) {
            spans->push_back({begin, out.size()});
        }
        out += '\n';
    }
    return out;
}

} // namespace KS
