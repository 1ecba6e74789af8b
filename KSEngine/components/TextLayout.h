#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Vector2.h"

namespace KS {

class FontAsset;
struct TextStyle;

// The pages of a laid-out text box, one entry per page in each vector.
struct TextPages {
    std::vector<int32_t> starts;       // index of each page's first code point
    std::vector<int32_t> startStyles;  // style marker in force at each start; 0 the default style
    std::vector<int32_t> heights;      // block height of each page's rows, truncated
    std::vector<std::vector<Vector2>> lines;     // per row: (width, height)
    std::vector<std::vector<float>> lineOffsets; // per row: downward distance from the first row
    std::vector<float> scales;                   // the shrink-to-fit scale of each page

    void Clear();
    int32_t Count() const { return int32_t(starts.size()); }
};

// Distance from one row to the next for a row of that height: line height - em height + height.
float GetLineSpacing(const FontAsset& font, int32_t size, float height);

// Cuts a parsed code point stream (style markers negative, 10 line breaks,
// 12 and 23 page breaks) into rows and pages that fit a box, shrinking
// overflowing pages when asked. The stream is rebuilt as it is cut (a
// breaking space becomes the row's line break, a 10 goes before a glyph that
// does not fit), page by page into a new vector, and every advance is asked
// of the font once, so the work stays linear in the text's length; a page
// that shrinks is laid out again at most thirteen times.
class TextLayout {
public:
    struct Settings {
        const FontAsset* font = nullptr;
        int32_t fontSize = 0;    // S, pixels
        float width = 0.0f;      // the text area: box minus twice the padding
        float height = 0.0f;
        bool shrinkToFit = false;
        int32_t minimumFontSize = 0;
    };

    TextLayout(const Settings& settings, const std::vector<TextStyle>& styles);

    // Replaces codePoints with the broken stream and fills pages. No pages
    // when the text area is empty.
    void Run(std::vector<int32_t>& codePoints, TextPages& pages);

private:
    enum class State { kNormal, kTesting, kBisecting };

    struct Row {
        int32_t end = 0;  // input index after the row
        bool endsPage = false;
    };

    float StyleScale(int32_t marker) const;
    // The advance of c before next at S; from the cache while c and next still stand where the input had them.
    float Advance(int32_t source, int32_t c, int32_t next) const;
    // Appends the row starting at input index start to the page buffer.
    Row NextRow(int32_t start, int32_t style, float scale);
    // The first entry of the whole output stream, for the last code point's kerning.
    int32_t FirstEntry() const;

    Settings mSettings;
    const std::vector<TextStyle>& mStyles;
    std::vector<int32_t> mInput;
    std::vector<float> mAdvances;      // per input index: advance against the next input entry, at S
    std::vector<int32_t> mOutput;      // committed pages
    std::vector<int32_t> mPage;        // the page being tried
    std::vector<int32_t> mPageSource;  // per page entry: its input index, -1 for an inserted break
};

} // namespace KS
