/*
 * Gives the file browser its sort order, icon glyphs and text tests, as helpers that keep nothing
 * between calls. Icons are chosen by file type first and refined by extension for text files and
 * for types without a case of their own. Truncation measures with the current ImGui font and line,
 * so it has to run inside the window being drawn.
 */
#include "widgets/FileBrowserText.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/FileDescription.h"
#include "platform/NaturalSort.h"

namespace KS {

namespace {

// UTF-8 of the icon font's code points.
constexpr const char* kGenericFile = "\xef\x85\x9b"; // U+F15B
constexpr const char* kTextFile = "\xef\x85\x9c";    // U+F15C
constexpr const char* kSoundFile = "\xef\x87\x87";   // U+F1C7
constexpr const char* kVideoFile = "\xef\x87\x88";   // U+F1C8
constexpr const char* kCodeFile = "\xef\x87\x89";    // U+F1C9
constexpr const char* kFontIcon = "\xef\x80\xb1";    // U+F031
constexpr const char* kProjectFile = "\xef\x87\x84"; // U+F1C4
constexpr const char* kVolumeIcon = "\xef\x80\xa8";  // U+F028
constexpr const char* kImageFile = "\xef\x87\x85";   // U+F1C5
constexpr const char* kCsvFile = "\xef\x9b\x9d";     // U+F6DD
constexpr const char* kPdfFile = "\xef\x87\x81";     // U+F1C1
constexpr const char* kWordFile = "\xef\x87\x82";    // U+F1C2
constexpr const char* kExcelFile = "\xef\x87\x83";   // U+F1C3
constexpr ImWchar kCsvCodePoint = 0xF6DD;

// The icon font Debian packages has no spreadsheet-csv glyph.
bool FontHasCsvGlyph()
{
    ImGuiContext* context = ImGui::GetCurrentContext();
    // FindGlyph would return the fallback glyph for a missing code point, so the NoFallback
    // variant is needed to tell that it is absent.
    return context != nullptr && context->Font != nullptr &&
           context->Font->FindGlyphNoFallback(kCsvCodePoint) != nullptr;
}

// Refines the icon passed in as chosen for four exact lower-case extensions; "docx" or "CSV" keeps
// chosen.
const char* ByExtension(const std::string& extension, const char* chosen)
{
    if (extension.size() != 3)
        return chosen;
    if (extension == "csv")
        return FontHasCsvGlyph() ? kCsvFile : kTextFile;
    if (extension == "pdf")
        return kPdfFile;
    if (extension == "doc")
        return kWordFile;
    if (extension == "xls")
        return kExcelFile;
    return chosen;
}

} // namespace

bool FileBrowserText::DirectoryItemCompare(const DirectoryItem* a, const DirectoryItem* b)
{
    return NaturalSort::CompareLessThan(a->name.c_str(), b->name.c_str());
}

const char* FileBrowserText::IconForFile(const FileDescription* file)
{
    if (file == nullptr)
        return kGenericFile;
    if (file->thumbnail.texture != ThumbnailRecord::kNoTexture)
        return kGenericFile;
    switch (file->GetFileType()) {
    case FileType::SOUND:
        return kSoundFile;
    case FileType::FLIPBOOK:
        return kVideoFile;
    case FileType::SCENE:
        return kCodeFile;
    case FileType::FONT:
        return kFontIcon;
    case FileType::PROJECT:
        return kProjectFile;
    case FileType::AUDIO_SET:
        return kVolumeIcon;
    case FileType::ASEPRITE:
        return kImageFile;
    case FileType::TEXT:
        return ByExtension(file->extension, kTextFile);
    default:
        return ByExtension(file->extension, kGenericFile);
    }
}

bool FileBrowserText::isPathValid(const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    const size_t length = strlen(path);
    return path[0] != '/' && path[length - 1] != '/' && strstr(path, "//") == nullptr;
}

bool FileBrowserText::StringContains(const std::string& text, const std::string& part)
{
    // tolower is undefined for negative values other than EOF, which a plain char above 0x7F can
    // be.
    const auto lower = [](char c) { return char(tolower(static_cast<unsigned char>(c))); };
    // For an empty part the search returns begin, which equals end when the text is empty too,
    // hence the separate part.empty() test.
    const auto found = std::search(text.begin(), text.end(), part.begin(), part.end(),
                                   [&](char a, char b) { return lower(a) == lower(b); });
    return part.empty() || found != text.end();
}

bool FileBrowserText::TruncateName(std::string& name)
{
    const float ellipsis = ImGui::CalcTextSize("...").x;
    const float overflow = ImGui::GetTreeNodeToLabelSpacing() + ImGui::CalcTextSize(name.c_str()).x -
                           ImGui::GetContentRegionAvail().x;
    if (overflow <= 0.0f)
        return false;
    // Below two bytes there is no middle: half would be 0 and start -1, so the name stays as it is
    // though true is returned.
    if (name.size() < 2)
        return true;
    const int length = int(name.size());
    const int half = length / 2;
    // Each step widens the cut by one byte to the left and two to the right until it is as wide as
    // the overflow plus the dots. For a 10-byte name the cuts tried are bytes 4 to 6, then 3 to 8;
    // the next, 9 bytes from 2, would pass the end and is clamped to 8, leaving two bytes and
    // "...".
    int start = half - 1;
    int count = 3;
    for (int steps = 0;; ++steps) {
        if (half - steps < 2 || start + count >= length)
            break;
        const float width = ImGui::CalcTextSize(name.data() + start, name.data() + start + count).x;
        if (width >= ellipsis + overflow)
            break;
        start -= 1;
        count += 3;
    }
    start = std::max(start, 0);
    count = std::min(count, length - start);
    name.replace(size_t(start), size_t(count), "...");
    return true;
}

} // namespace KS
