/*
 * Expands markup in two passes. Resolve first copies the text, splicing in referenced texts
 * recursively; Parse then walks the result once, asking TagFinder whether a tag starts at an index
 * and Decide what it does. Decide changes the style stacks, BuildStyle flattens them into a
 * complete TextStyle, and Parse writes the style marker, the break code and the value text in that
 * order. Whatever is not a recognised tag passes through as typed. Parse empties the styles vector
 * first but does not clear the references, so a caller that wants a fresh list has to empty it
 * beforehand.
 */
#include "components/TextMarkupParser.h"

#include <algorithm>
#include <cstdio>

#include "assets/AssetDatabase.h"
#include "assets/SoundAsset.h"
#include "components/TextDatabaseKeys.h"
#include "components/TextStyle.h"
#include "core/DebugManager.h"
#include "core/RootServices.h"
#include "data/AddressableString.h"
#include "data/VariableDatabase.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

using CodePoints = TextMarkupParser::CodePoints;
using WordList = TextMarkupParser::WordList;

constexpr int32_t kPageBreak = 12;
// Unlike kPageBreak, this one is written even at the very start of the text and brings no new
// style marker.
constexpr int32_t kClearBreak = 23;
// snprintf cuts a longer formatted value to this many characters.
constexpr size_t kMaxValueText = 255;

// The tags of one text: where each "<" closes, found in one backward pass, so
// a "<" without a near ">" costs nothing to reject.
class TagFinder {
public:
    // The extra last entry stays -1, so reading i + 1 is valid for the last code point too. For
    // "a<b>" the table is 3, 3, 3, 3, -1.
    explicit TagFinder(const CodePoints& text) : mText(text), mNextClose(text.size() + 1, -1)
    {
        for (size_t i = text.size(); i-- > 0;) {
            mNextClose[i] = text[i] == '>' ? int32_t(i) : mNextClose[i + 1];
        }
    }
    // The index of the tag's ">" with its words, or -1 when no tag starts at i.
    int32_t Find(size_t i, WordList& words) const
    {
        // The distance is tested before any parsing, and a ">" exactly kMaxTagLength away still
        // counts.
        if (mText[i] != '<' || mNextClose[i] < 0 || mNextClose[i] - int32_t(i) > TextMarkupParser::kMaxTagLength) {
            return -1;
        }
        // A command without words is refused, so callers may read words[0] whenever the result is
        // not -1.
        const int32_t close = TextMarkup::ParseCommand(mText, int(i), words, TextMarkupParser::kMaxTokens);
        return (close < 0 || words.empty()) ? -1 : close;
    }

private:
    // Held by reference: the text must outlive the finder and stay unchanged, or the table no
    // longer fits it.
    const CodePoints& mText;
    std::vector<int32_t> mNextClose;
};

bool Matches(const CodePoints& word, const char* name)
{
    return TextMarkup::MatchCommand(word, name, 0);
}

// One budget is passed by reference through all nested calls of a resolve. The depth limit alone
// would not hold the size down, since a text may contain several references at every level.
struct ReferenceBudget {
    size_t codePointsLeft = TextMarkupParser::kMaxReferencedCodePoints;
};

// Appends to out instead of replacing it, so the recursive call writes nested text exactly where
// its tag stood. in and out must be different vectors.
void Resolve(const CodePoints& in, CodePoints& out, int32_t depth, ReferenceBudget& budget,
             std::vector<ValueReference>& references, const Handle<GameObject>& context, int32_t pool)
{
    TagFinder tags(in);
    WordList words;
    for (size_t i = 0; i < in.size(); ++i) {
        const int32_t close = tags.Find(i, words);
        // On refusal just the "<" is copied and the scan goes on at the next index, so the rest of
        // the tag follows as plain characters and a later "<" inside it can still open a tag.
        if (close < 0 || words.size() < 2 || !Matches(words[0], "ref") || depth >= TextMarkupParser::kMaxReferenceDepth ||
            budget.codePointsLeft == 0) {
            out.push_back(in[i]);
            continue;
        }
        const std::string value = TextMarkupParser::EncodeUtf8(words[1], 0);
        Handle<StringObject> resolved = ResolveAddressableString(value.c_str(), context, pool, &references);
        if (!resolved.Valid()) {
            out.push_back(in[i]);
            continue;
        }
        std::string text;
        // The resolved string serves first as a key into the current text database. Without a
        // database, or when the lookup gives an empty text, the string itself is shown.
        if (Handle<TextDatabase> database = TextDatabaseKeys::Current(pool); database.Valid()) {
            text = database->GetText(resolved->CString());
        }
        if (text.empty()) {
            text = resolved->CString();
        }
        CodePoints referenced;
        // The limit cuts bytes, but decoding never yields more code points than bytes, so the
        // budget holds. A sequence split by the cut comes out as its single byte values.
        TextMarkupParser::DecodeUtf8(text.data(), std::min(text.size(), budget.codePointsLeft), referenced);
        budget.codePointsLeft -= std::min(budget.codePointsLeft, referenced.size());
        Resolve(referenced, out, depth + 1, budget, references, context, pool);
        // Moves to the ">", which the loop's increment then steps over.
        i = size_t(close);
    }
}

// The parser's style stacks; they start empty for every text.
struct StyleStacks {
    // The top entry of a stack is the value in force, and an empty stack means the default style's
    // value. Nested tags thus fall back to the enclosing value when closed.
    std::vector<Color> colors;
    std::vector<float> delays;
    std::vector<float> sizes;
    std::vector<bool> italics;
    std::vector<bool> bolds;
};

template <typename T>
void Pop(std::vector<T>& stack)
{
    // A closing tag without an opening one finds an empty stack and changes no value, though it
    // still starts a new style.
    if (!stack.empty()) {
        stack.pop_back();
    }
}

// What one tag does to the stream.
struct Decision {
    bool matched = false;
    bool newStyle = false;
    int32_t code = 0;  // 12 or 23 to insert, 0 for none
    float wait = 0.0f;
    std::string voiceOver;
    std::string valueText;
};

Color ParseColor(const CodePoints& value)
{
    if (Matches(value, "red")) {
        return Color{1.0f, 0.0f, 0.0f, 1.0f};
    }
    if (Matches(value, "green")) {
        return Color{0.0f, 1.0f, 0.0f, 1.0f};
    }
    return TextMarkup::ParseHexColor(value, 0);
}

// Turns a tag's words into a Decision and updates the stacks on the way. Tags that need a value
// are tested together with hasValue, so a "color" without one falls through to the last branch and
// stays in the text as typed.
Decision Decide(const WordList& words, bool atStart, StyleStacks& stacks, const Handle<GameObject>& context,
                int32_t pool, std::vector<ValueReference>& references)
{
    Decision decision;
    decision.matched = true;
    decision.newStyle = true;
    const CodePoints& name = words[0];
    const bool hasValue = words.size() >= 2;
    if (hasValue && Matches(name, "color")) {
        stacks.colors.push_back(ParseColor(words[1]));
    } else if (hasValue && Matches(name, "delay")) {
        stacks.delays.push_back(TextMarkup::ParseFloat(words[1], 0));
    } else if (hasValue && Matches(name, "size")) {
        stacks.sizes.push_back(TextMarkup::ParseFloat(words[1], 0));
    } else if (hasValue && Matches(name, "wait")) {
        // A wait goes into the Decision and not onto a stack, so it holds for the one style this
        // tag starts.
        decision.wait = TextMarkup::ParseFloat(words[1], 0);
    } else if (hasValue && Matches(name, "var")) {
        // No new style: the value's characters take the style already in force.
        decision.newStyle = false;
        decision.valueText = TextMarkupParser::ParseVar(words, context, pool, references);
    } else if (Matches(name, "i")) {
        stacks.italics.push_back(true);
    } else if (Matches(name, "b")) {
        stacks.bolds.push_back(true);
    } else if (Matches(name, "/color")) {
        Pop(stacks.colors);
    } else if (Matches(name, "/delay")) {
        Pop(stacks.delays);
    } else if (Matches(name, "/size")) {
        Pop(stacks.sizes);
    } else if (Matches(name, "/i")) {
        Pop(stacks.italics);
    } else if (Matches(name, "/b")) {
        Pop(stacks.bolds);
    } else if (Matches(name, "p")) {
        if (words.size() >= 3 && Matches(words[1], "vo")) {
            decision.voiceOver = TextMarkupParser::EncodeUtf8(words[2], 0);
        }
        // A break before any output would make an empty first page, so it is dropped there. A
        // voice-over still needs a marker to carry it: at the start such a tag gives just -1,
        // while after "A" it gives 65, -1, 12.
        decision.code = atStart ? 0 : kPageBreak;
        decision.newStyle = !atStart || !decision.voiceOver.empty();
    } else if (Matches(name, "c") || Matches(name, "clear")) {
        decision.code = kClearBreak;
        decision.newStyle = false;
    } else {
        // Takes back the two flags set at the top, so Parse copies the "<" as text.
        decision = Decision{};
    }
    return decision;
}

// Starts from the default and overrides it with the stack tops. The voice-over and the wait are
// cleared first because they belong to a single tag and must not carry over from the default.
TextStyle BuildStyle(const TextStyle& defaultStyle, const StyleStacks& stacks, const Decision& decision, int32_t pool)
{
    TextStyle style = defaultStyle;
    style.voiceOver = nullptr;
    style.wait = 0.0f;
    if (!stacks.colors.empty()) {
        style.color = stacks.colors.back();
    }
    if (!stacks.delays.empty()) {
        style.delay = stacks.delays.back();
    }
    if (decision.wait > 0.0f) {
        style.wait = decision.wait;
    }
    if (!stacks.sizes.empty()) {
        style.scale = stacks.sizes.back();
    }
    if (!stacks.italics.empty()) {
        style.italic = stacks.italics.back();
    }
    if (!stacks.bolds.empty()) {
        style.bold = stacks.bolds.back();
    }
    if (!decision.voiceOver.empty()) {
        if (Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(pool); assets.Valid()) {
            style.voiceOver = assets->GetOrCreateAsset<SoundAsset>(decision.voiceOver.c_str());
        }
    }
    return style;
}

} // namespace

void TextMarkupParser::DecodeUtf8(const char* text, size_t length, CodePoints& out)
{
    out.clear();
    out.reserve(length);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    size_t i = 0;
    while (i < length) {
        const uint8_t lead = bytes[i];
        size_t extra = 0;
        // Bytes 0x80 to 0xBF and 0xF8 upwards keep extra at 0 and are passed on by value below.
        int32_t value = lead;
        if (lead >= 0xC0 && lead < 0xE0) {
            extra = 1;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            extra = 2;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF8) {
            extra = 3;
            value = lead & 0x07;
        }
        // The sequence's last byte is at i + extra, which must lie below length.
        if (extra == 0 || i + extra >= length) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 130, then 8364,
        // which is U+20AC.
        for (size_t k = 1; k <= extra; ++k) {
            value = (value << 6) | (bytes[i + k] & 0x3F);
        }
        out.push_back(value);
        i += extra + 1;
    }
}

std::string TextMarkupParser::EncodeUtf8(const CodePoints& codePoints, size_t start)
{
    std::string text;
    for (size_t i = start; i < codePoints.size(); ++i) {
        // As unsigned, a negative entry takes the four-byte branch, so the input should hold no
        // style markers.
        const uint32_t c = uint32_t(codePoints[i]);
        if (c < 0x80) {
            text.push_back(char(c));
        } else if (c < 0x800) {
            text.push_back(char(0xC0 | (c >> 6)));
            text.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            text.push_back(char(0xE0 | (c >> 12)));
            text.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            text.push_back(char(0x80 | (c & 0x3F)));
        } else {
            text.push_back(char(0xF0 | ((c >> 18) & 0x07)));
            text.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            text.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            text.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return text;
}

void TextMarkupParser::ResolveReferenceRecursive(CodePoints& codePoints, std::vector<ValueReference>& references,
                                                 const Handle<GameObject>& context, int32_t pool)
{
    CodePoints out;
    out.reserve(codePoints.size());
    ReferenceBudget budget;
    Resolve(codePoints, out, 0, budget, references, context, pool);
    codePoints.swap(out);
}

// Only zeros and the first point count. "0.00" gives "%1.2f" and "000" gives "%3.0f", where the 3
// is a minimum width filled with spaces, so 5 prints as two spaces and a 5.
std::string TextMarkupParser::ParseFormatString(const CodePoints& token)
{
    int32_t whole = 0;
    int32_t decimals = 0;
    bool afterPoint = false;
    for (int32_t c : token) {
        if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else if (c == '0') {
            ++(afterPoint ? decimals : whole);
        }
    }
    if (whole == 0 && decimals == 0) {
        return "%g";
    }
    // Two ten-digit counts, the three other characters and the terminator need 24 bytes.
    char format[32];
    std::snprintf(format, sizeof(format), "%%%d.%df", whole, decimals);
    return format;
}

// Reads tokens[1] unchecked; Decide calls it only with two or more words.
std::string TextMarkupParser::ParseVar(const WordList& tokens, const Handle<GameObject>& context, int32_t pool,
                                       std::vector<ValueReference>& references)
{
    const std::string name = EncodeUtf8(tokens[1], 0);
    Handle<VariableDatabase> database;
    ValueReference reference = ValueReference::FindVariable(name.c_str(), context, pool, database);
    if (!database.Valid() && context.Valid()) {
        const Handle<StringObject>& objectName = context->GetName();
        DebugManager::ReportDesignerError(pool, "** <var> in object '%s': no variable named '%s' is visible here.",
                                          objectName.Valid() ? objectName->CString() : "", name.c_str());
    }
    // Appended whether or not the variable was found.
    references.push_back(reference);
    const double value = reference.Get(pool);
    std::string format = "%g";
    if (tokens.size() >= 4 && Matches(tokens[2], "format")) {
        format = ParseFormatString(tokens[3]);
    }
    char buffer[kMaxValueText + 1];
    // The format is "%g" or one built by ParseFormatString, so it holds exactly one floating-point
    // conversion to match the double. Text typed in the tag is never used as a format itself.
    std::snprintf(buffer, sizeof(buffer), format.c_str(), value);
    return buffer;
}

void TextMarkupParser::Parse(CodePoints& codePoints, std::vector<TextStyle>& styles,
                             std::vector<ValueReference>& references, const Handle<GameObject>& context,
                             const TextStyle& defaultStyle, int32_t pool)
{
    styles.clear();
    // Has to come before TagFinder is built, because it swaps the vector's contents. Tags inside
    // referenced texts are handled by the loop below like the others.
    ResolveReferenceRecursive(codePoints, references, context, pool);
    CodePoints out;
    out.reserve(codePoints.size() + 8);
    StyleStacks stacks;
    TagFinder tags(codePoints);
    WordList words;
    for (size_t i = 0; i < codePoints.size(); ++i) {
        const int32_t close = tags.Find(i, words);
        Decision decision;
        if (close >= 0) {
            decision = Decide(words, out.empty(), stacks, context, pool, references);
        }
        if (!decision.matched) {
            out.push_back(codePoints[i]);
            continue;
        }
        if (decision.newStyle) {
            // The style is added first, so the marker is the negated new size. "a<b>b</b>" becomes
            // 97, -1, 98, -2, with styles[0] bold and styles[1] back at the default.
            styles.push_back(BuildStyle(defaultStyle, stacks, decision, pool));
            out.push_back(-int32_t(styles.size()));
        }
        if (decision.code != 0) {
            out.push_back(decision.code);
        }
        for (char c : decision.valueText) {
            // The cast keeps bytes non-negative, so none can pass for a style marker. The value
            // goes straight to the output and is not searched for tags.
            out.push_back(uint8_t(c));
        }
        i = size_t(close);
    }
    codePoints.swap(out);
}

} // namespace KS
