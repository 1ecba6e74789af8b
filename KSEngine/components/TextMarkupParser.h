#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "data/TextMarkup.h"
#include "data/ValueReference.h"

namespace KS {

class GameObject;
struct TextStyle;

// Turns a text box's markup into its code point stream: references expanded,
// tags removed, style markers -(k + 1) where styles[k] starts, 12 and 23 for
// page breaks, variable values as text. Each pass writes a new vector, so the
// work is linear in the text's length; a "<" counts as a tag only when its
// ">" lies within kMaxTagLength code points.
class TextMarkupParser {
public:
    using CodePoints = TextMarkup::CodePoints;
    using WordList = TextMarkup::WordList;

    static constexpr int32_t kMaxTokens = 255;
    static constexpr int32_t kMaxTagLength = 1024;
    // References nest at most this deep; a reference met deeper stays in the
    // text as typed, so a cycle shows its texts that many times and then the tag.
    static constexpr int32_t kMaxReferenceDepth = 8;
    // Code points all references of one text may bring in; references past it stay as typed.
    static constexpr size_t kMaxReferencedCodePoints = size_t(1) << 20;

    // Lead bytes start sequences of 2, 3 or 4 bytes whose continuation bytes
    // are not checked; any other byte, and a sequence cut off by the end,
    // gives code points of the bytes' own values.
    static void DecodeUtf8(const char* text, size_t length, CodePoints& out);
    // The code points from start, as UTF-8.
    static std::string EncodeUtf8(const CodePoints& codePoints, size_t start);

    // The whole parse: references first, then every other tag.
    static void Parse(CodePoints& codePoints, std::vector<TextStyle>& styles, std::vector<ValueReference>& references,
                      const Handle<GameObject>& context, const TextStyle& defaultStyle, int32_t pool);
    // Replaces every "ref" tag that resolves by the referenced text, itself resolved.
    static void ResolveReferenceRecursive(CodePoints& codePoints, std::vector<ValueReference>& references,
                                          const Handle<GameObject>& context, int32_t pool);
    // "%g", or "%W.Pf" with W the zeros before the first '.' and P those after it.
    static std::string ParseFormatString(const CodePoints& token);
    // The text a "var" tag shows; appends the variable's reference.
    static std::string ParseVar(const WordList& tokens, const Handle<GameObject>& context, int32_t pool,
                                std::vector<ValueReference>& references);
};

} // namespace KS
