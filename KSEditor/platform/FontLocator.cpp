/*
 * Answers two questions through fontconfig: which file holds a named family's face, and which file
 * in the fallback order has a given glyph. Both build a substituted pattern with Prepare, let
 * fontconfig match or sort against it, and copy the path out with FileOf. An empty string stands
 * for every failure. Patterns and font sets belong to the caller here and are destroyed on each
 * path.
 */
#include "platform/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <strings.h>

namespace KS {

namespace {

bool IsGeneric(const char* family)
{
    for (const char* generic : {"sans-serif", "serif", "monospace"}) {
        if (strcasecmp(family, generic) == 0) {
            return true;
        }
    }
    return false;
}

std::string FileOf(FcPattern* font)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return std::string();
    }
    return reinterpret_cast<const char*>(file);
}

// A pattern for the family with the configuration's substitutions applied;
// null when fontconfig cannot start.
FcPattern* Prepare(const char* family, const char* style)
{
    if (family == nullptr || FcInit() == FcFalse) {
        return nullptr;
    }
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return nullptr;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (style != nullptr) {
        FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
    }
    // Matching and sorting expect both substitutions done beforehand: the configuration's rules
    // first, then defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

} // namespace

std::string FontLocator::FindFace(const char* family, const char* style)
{
    FcPattern* pattern = Prepare(family, style);
    if (pattern == nullptr) {
        return std::string();
    }
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (font == nullptr) {
        return std::string();
    }
    // fontconfig always answers with something; a named family must be the one asked for.
    FcChar8* found = nullptr;
    // Only the font's first family name is compared, ignoring case, so a family listed second does
    // not count as found.
    bool named = FcPatternGetString(font, FC_FAMILY, 0, &found) == FcResultMatch && found != nullptr &&
                 strcasecmp(reinterpret_cast<const char*>(found), family) == 0;
    bool wanted = named || IsGeneric(family);
    // FileOf copies the path into a std::string, because fontconfig's own string lives in the
    // pattern destroyed next.
    std::string file = wanted ? FileOf(font) : std::string();
    FcPatternDestroy(font);
    return file;
}

std::string FontLocator::FindCovering(const char* family, uint32_t codepoint)
{
    FcPattern* pattern = Prepare(family, nullptr);
    if (pattern == nullptr) {
        return std::string();
    }
    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off, so fonts that add no new characters stay in the list.
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (fonts == nullptr) {
        return std::string();
    }
    std::string file;
    // A covering font without a file name leaves the string empty, and the search goes on to the
    // next one.
    for (int index = 0; index < fonts->nfont && file.empty(); ++index) {
        FcCharSet* characters = nullptr;
        if (FcPatternGetCharSet(fonts->fonts[index], FC_CHARSET, 0, &characters) == FcResultMatch &&
            FcCharSetHasChar(characters, codepoint) == FcTrue) {
            file = FileOf(fonts->fonts[index]);
        }
    }
    FcFontSetDestroy(fonts);
    return file;
}

void FontLocator::Release()
{
    FcFini();
}

} // namespace KS
