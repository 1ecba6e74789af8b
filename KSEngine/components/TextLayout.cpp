/*
 * Breaks a stream of code points and style markers into rows and pages that fit a box, shrinking
 * overflowing pages when asked to. Run takes the stream into mInput, caches its advances, and has
 * NextRow append one row at a time to mPage. A page that ends is either committed to mOutput and
 * the page tables, or dropped and built again from its start at another scale. At the end mOutput,
 * which now holds the line breaks made by wrapping, replaces the caller's stream.
 */
#include "components/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "assets/FontAsset.h"
#include "components/TextStyle.h"
#include "data/TextMarkup.h"

namespace KS {

namespace {

constexpr int32_t kLineBreak = 10;
constexpr int32_t kPageBreak = 12;
constexpr int32_t kClearBreak = 23;
// Bisection steps of a shrinking page; the last one only trims half a percent.
constexpr int32_t kBisectSteps = 10;
constexpr float kLastStepTrim = 0.995f;

// A "size" tag may ask for any scale: heights beyond an int32 are cut to it, and a NaN is 0.
int32_t TruncatedHeight(float height)
{
    // The negated test also catches NaN, for which every ordering comparison is false. Converting
    // an out of range float to an integer is undefined, hence both limits.
    if (!(height > float(std::numeric_limits<int32_t>::min()))) {
        return height != height ? 0 : std::numeric_limits<int32_t>::min();
    }
    return height < float(std::numeric_limits<int32_t>::max()) ? int32_t(height) : std::numeric_limits<int32_t>::max();
}

} // namespace

void TextPages::Clear()
{
    starts.clear();
    startStyles.clear();
    heights.clear();
    lines.clear();
    lineOffsets.clear();
    scales.clear();
}

// A row of plain em height gets just the line gap, and a taller one adds its excess: gap 24, em 20
// and height 40 give 44.
float GetLineSpacing(const FontAsset& font, int32_t size, float height)
{
    return font.GetLineGap(size) - font.GetEmHeight(size) + height;
}

TextLayout::TextLayout(const Settings& settings, const std::vector<TextStyle>& styles)
    : mSettings(settings), mStyles(styles)
{
}

// Marker -1 selects mStyles[0] and -3 selects mStyles[2]. The 64-bit index keeps negating the
// lowest int32 from overflowing.
float TextLayout::StyleScale(int32_t marker) const
{
    const int64_t index = -int64_t(marker) - 1;
    return (marker < 0 && index < int64_t(mStyles.size())) ? mStyles[size_t(index)].scale : 1.0f;
}

// The cached advance holds only while both the entry and its follower are what they were in the
// input. Wrapping can turn a space into a line break or insert one (source -1), and then the font
// is asked again.
float TextLayout::Advance(int32_t source, int32_t c, int32_t next) const
{
    if (source >= 0 && c == mInput[size_t(source)]) {
        const size_t following = size_t(source) + 1 < mInput.size() ? size_t(source) + 1 : 0;
        if (next == mInput[following]) {
            return mAdvances[size_t(source)];
        }
    }
    return mSettings.font->GetAdvanceForCharacter(mSettings.fontSize, c, next);
}

// Serves as the follower of the stream's last entry, matching the wrap to index 0 in the cached
// advances. Once a page is committed the stream starts in mOutput, before that in mPage.
int32_t TextLayout::FirstEntry() const
{
    if (!mOutput.empty()) {
        return mOutput[0];
    }
    return mPage.empty() ? 0 : mPage[0];
}

// Appends one row to mPage, with mPageSource holding the input index of each entry or -1 for an
// inserted break. The style here is a local copy: markers cut off by a wrap are read again with
// the next row, and Run works out the style from the entries that remain.
TextLayout::Row TextLayout::NextRow(int32_t start, int32_t style, float scale)
{
    const int32_t count = int32_t(mInput.size());
    const float width = mSettings.width;
    float used = 0.0f;
    int32_t lastBreak = -1;      // input index of the last breaking space
    size_t lastBreakPage = 0;    // its position in the page buffer
    Row row;
    for (int32_t j = start; j < count; ++j) {
        const int32_t c = mInput[size_t(j)];
        if (c == kLineBreak || c == kPageBreak || c == kClearBreak) {
            mPage.push_back(c);
            mPageSource.push_back(j);
            row.end = j + 1;
            row.endsPage = c != kLineBreak || row.end >= count;
            return row;
        }
        if (c < 0) {
            style = c;
            mPage.push_back(c);
            mPageSource.push_back(j);
            continue;
        }
        const bool breaking = TextMarkup::IsBreakingSpace(c);
        if (breaking) {
            lastBreak = j;
            lastBreakPage = mPage.size();
        }
        const float advance = mAdvances[size_t(j)] * StyleScale(style) * scale;
        // A glyph as wide as the box or wider never wraps, and a narrower one always fits an empty
        // row, so each row consumes input and Run's loop ends. With width 100 and advances of 20,
        // "aaaa bb" overflows at the first b (120) and breaks at the space.
        if (advance < width && used + advance > width) {
            if (lastBreak >= 0) {
                // The row goes back to its last breaking space, which becomes its line break.
                mPage.resize(lastBreakPage);
                mPageSource.resize(lastBreakPage);
                mPage.push_back(kLineBreak);
                mPageSource.push_back(lastBreak);
                row.end = lastBreak + 1;
            } else {
                // Without a space to replace, the break is an extra entry, and character j is left
                // to open the next row.
                mPage.push_back(kLineBreak);
                mPageSource.push_back(-1);
                row.end = j;
            }
            row.endsPage = row.end >= count;
            return row;
        }
        used += advance;
        mPage.push_back(c);
        mPageSource.push_back(j);
    }
    row.end = count;
    row.endsPage = true;
    return row;
}

void TextLayout::Run(std::vector<int32_t>& codePoints, TextPages& pages)
{
    pages.Clear();
    const FontAsset* font = mSettings.font;
    const float W = mSettings.width;
    const float H = mSettings.height;
    // On this early return the caller's stream stays as it was and the pages are empty.
    if (font == nullptr || W <= 0.0f || H <= 0.0f || codePoints.empty() || mSettings.fontSize <= 0) {
        return;
    }
    mInput.swap(codePoints);
    const int32_t count = int32_t(mInput.size());
    const int32_t S = mSettings.fontSize;
    mAdvances.assign(mInput.size(), 0.0f);
    for (size_t i = 0; i < mInput.size(); ++i) {
        if (mInput[i] >= 0) {
            const int32_t next = mInput[i + 1 < mInput.size() ? i + 1 : 0];
            mAdvances[i] = font->GetAdvanceForCharacter(S, mInput[i], next);
        }
    }
    const float E = font->GetEmHeight(S);
    const float L = font->GetLineGap(S);
    // Scales are relative to the font size: a minimum of 20 at size 40 gives 0.5.
    const float smallest = float(std::max(1, mSettings.minimumFontSize)) / float(S);
    const float largest = std::max(1.0f, smallest);

    mOutput.clear();
    // Breaks inserted inside long words can make the output longer than the input.
    mOutput.reserve(mInput.size() + mInput.size() / 8);
    // An index into mInput, unlike pages.starts, which index the output; the two drift apart as
    // breaks are inserted.
    int32_t pageStart = 0;
    int32_t pageStartStyle = mInput[0] < 0 ? mInput[0] : 0;
    float scale = largest;
    State state = State::kNormal;
    int32_t stepsLeft = 0;
    float low = smallest;
    float high = largest;

    int32_t rowStart = pageStart;
    int32_t style = pageStartStyle;  // in force at rowStart
    float rowHeight = E;
    std::vector<Vector2> rows;
    std::vector<float> offsets;
    mPage.clear();
    mPageSource.clear();
    while (rowStart < count) {
        const size_t rowFirst = mPage.size();
        const Row row = NextRow(rowStart, style, scale);
        // Measure the row as it now stands in the stream.
        float width = 0.0f;
        for (size_t k = rowFirst; k < mPage.size(); ++k) {
            const int32_t c = mPage[k];
            if (c < 0) {
                style = c;
                continue;
            }
            const int32_t next = k + 1 < mPage.size() ? mPage[k + 1] : (row.end < count ? mInput[size_t(row.end)] : FirstEntry());
            const float advance = Advance(mPageSource[k], c, next);
            const float styleScale = StyleScale(style);
            width += advance * styleScale * scale;
            // Grows only within a page, so a large style also spaces out the rows below it until
            // the page ends.
            rowHeight = std::max(rowHeight, E * styleScale);
        }
        offsets.push_back(rows.empty() ? 0.0f : offsets.back() + scale * (rowHeight + L - E));
        rows.push_back(Vector2{width, rowHeight * scale});
        const float block = rows.front().y + offsets.back();
        // The page is full when one more row of the current height would not fit. With em 20, gap
        // 24 and H 100, the block grows 20, 44, 68, 92; the fourth row ends the page because 92 +
        // 24 exceeds 100.
        const bool pageEnds = row.endsPage || (L - E + rowHeight) * scale + block > H;
        if (!pageEnds) {
            rowStart = row.end;
            continue;
        }
        // Ending at a page break or at the end of the text means the content fitted; without
        // shrinking, a full box is accepted as well.
        const bool fits = row.endsPage || !mSettings.shrinkToFit;
        bool commit = false;
        // With scales from 0.5 to 1, a page overflowing at 1 is tried at 0.5. If it fits there,
        // 0.75 follows, then 0.875 or 0.625 depending on the result. If even 0.5 overflows, the
        // full page is committed and the rest flows onto the next.
        switch (state) {
        case State::kNormal:
            if (fits) {
                commit = true;
            } else {
                state = State::kTesting;
                scale = smallest;
            }
            break;
        case State::kTesting:
            if (fits) {
                state = State::kBisecting;
                stepsLeft = kBisectSteps;
                low = smallest;
                high = largest;
                scale = (smallest + largest) * 0.5f;
            } else {
                commit = true;
                scale = smallest;
            }
            break;
        case State::kBisecting:
            // Nine passes halve the range, the tenth trims the scale, and the one after commits
            // whatever it laid out, so the search always ends.
            if (stepsLeft == 0) {
                commit = true;
            } else if (--stepsLeft == 0) {
                scale *= kLastStepTrim;
            } else if (fits) {
                low = scale;
                scale = (scale + high) * 0.5f;
            } else {
                high = scale;
                scale = (low + scale) * 0.5f;
            }
            break;
        }
        if (commit) {
            pages.starts.push_back(int32_t(mOutput.size()));
            // Kept per page because a style runs on across page breaks without its marker being
            // repeated.
            pages.startStyles.push_back(pageStartStyle);
            pages.heights.push_back(TruncatedHeight(block));
            pages.lines.push_back(std::move(rows));
            pages.lineOffsets.push_back(std::move(offsets));
            pages.scales.push_back(scale);
            mOutput.insert(mOutput.end(), mPage.begin(), mPage.end());
            pageStart = row.end;
            pageStartStyle = style;
            // Shrinking is decided page by page, so the next page starts from full size again.
            scale = 1.0f;
            state = State::kNormal;
        }
        // A retry starts the page again from its start and style; the input was never changed.
        rowStart = pageStart;
        style = pageStartStyle;
        rowHeight = E;
        // After a commit these vectors were moved from, so clearing them gives them a known state
        // again.
        rows.clear();
        offsets.clear();
        mPage.clear();
        mPageSource.clear();
    }
    codePoints.swap(mOutput);
    mInput.clear();
}

} // namespace KS
