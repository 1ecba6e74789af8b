#include "data/TextDatabaseFile.h"

#include <cstring>

#include "data/MatchPathFormat.h"

namespace KS {

namespace {

// The first "##" in [from, end), else end.
size_t FindMarker(const char* text, size_t from, size_t end)
{
    for (size_t i = from; i + 1 < end; ++i) {
        if (text[i] == '#' && text[i + 1] == '#') {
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

// text[begin, end) trimmed, then unescaped.
Handle<StringObject> Field(const char* text, size_t begin, size_t end, int32_t pool)
{
    Handle<StringObject> field = StringObject::CreateFromCString("", pool);
    field->Set(text, begin, end - begin);
    field->Trim();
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
    size_t separator = FindByte(text, start, marker, '=');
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

std::string TextDatabaseFile::Write(const std::vector<TextDatabaseLine>& lines, int32_t pool)
{
    std::string out;
    Handle<StringObject> scratch = StringObject::CreateFromCString("", pool);
    auto appendEscaped = [&out, &scratch](const Handle<StringObject>& field, bool trim) {
        scratch->Set(field);
        if (trim) {
            scratch->Trim();
        }
        scratch->Escape();
        out.append(scratch->CString(), scratch->Length());
    };
    std::string previousFolder;
    for (const TextDatabaseLine& line : lines) {
        std::string folder;
        if (line.folder.Get() != nullptr) {
            folder.assign(line.folder->CString(), line.folder->Length());
        }
        if (folder != previousFolder) {
            out += "\n### ";
            appendEscaped(line.folder, true);
            out += '\n';
            previousFolder.swap(folder);
        }
        bool hasComment = line.comment.Get() != nullptr;
        if (line.key.Get() != nullptr && line.text.Get() != nullptr) {
            appendEscaped(line.key, false);
            out += '=';
            appendEscaped(line.text, false);
            if (hasComment) {
                out += ' ';
            }
        }
        if (hasComment && line.comment->Length() > 0) {
            if (!line.comment->StartsWith("##")) {
                out += "## ";
            }
            appendEscaped(line.comment, true);
        }
        out += '\n';
    }
    return out;
}

} // namespace KS
