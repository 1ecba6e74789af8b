/*
 * Turns one page of a text box's code point stream into coloured, textured triangles.
 * ComputeCursorStart places the pen for the first row from the justification, the vertical
 * alignment and the page's measured sizes. PrintText then walks the page's part of the stream: a
 * line break moves the pen to the next row, a negative code switches the style, and anything else
 * is a character that may emit a quad and moves the pen on. Row widths and offsets are read from
 * the text's pages and not measured here, so the pages must belong to the same stream.
 */
#include "components/PrintText.h"

#include "components/TextComponent.h"
#include "data/TextMarkup.h"

namespace KS {

namespace {

// Bold glyphs are the glyph drawn four more times, this fraction of S off each side.
constexpr float kBoldOffset = 0.014f;
// Italic glyphs lean their top edge right by this fraction of S.
constexpr float kItalicShear = 0.1f;

// p0 and f are opposite corners. The shear moves just the edge at f.y, and u0..v1 is the glyph's
// texture rectangle.
struct GlyphQuad {
    Vector2 p0;
    Vector2 f;  // far corner
    float shear = 0.0f;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
};

void PrintCharacter(const GlyphQuad& q, const Vector2& move, const Color& colour,
                    std::vector<RenderContext::Vertex>& out)
{
    const float x0 = q.p0.x + move.x;
    const float y0 = q.p0.y + move.y;
    const float x1 = q.f.x + move.x;
    const float y1 = q.f.y + move.y;
    // The v coordinates are crossed: the edge at p0.y takes v1 and the edge at f.y takes v0.
    const RenderContext::Vertex v0{x0, y0, q.u0, q.v1, colour.r, colour.g, colour.b, colour.a};
    const RenderContext::Vertex v1{x0 + q.shear, y1, q.u0, q.v0, colour.r, colour.g, colour.b, colour.a};
    const RenderContext::Vertex v2{x1 + q.shear, y1, q.u1, q.v0, colour.r, colour.g, colour.b, colour.a};
    const RenderContext::Vertex v3{x1, y0, q.u1, q.v1, colour.r, colour.g, colour.b, colour.a};
    // Both triangles share the diagonal from v0 to v2, which makes six vertices with no index
    // buffer.
    out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
}

// Adds 24 vertices. The caller still draws the centred glyph, which brings a bold one to 30.
void PrintBold(const GlyphQuad& q, float o, const Color& colour, std::vector<RenderContext::Vertex>& out)
{
    const Vector2 moves[4] = {{-o, 0.0f}, {0.0f, -o}, {o, 0.0f}, {0.0f, o}};
    for (const Vector2& move : moves) {
        PrintCharacter(q, move, colour, out);
    }
}

// A page or row out of range has size zero, so callers can ask for row 0 of an empty page.
Vector2 RowSize(const TextPages& pages, int32_t page, int32_t row)
{
    if (page < 0 || page >= pages.Count() || size_t(page) >= pages.lines.size()) {
        return Vector2{0.0f, 0.0f};
    }
    const std::vector<Vector2>& rows = pages.lines[size_t(page)];
    return row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)] : Vector2{0.0f, 0.0f};
}

int32_t RowCount(const TextPages& pages, int32_t page)
{
    return page >= 0 && size_t(page) < pages.lines.size() ? int32_t(pages.lines[size_t(page)].size()) : 0;
}

// The distance of a row below the first one; 0 when the page or row has none recorded.
float RowOffset(const TextPages& pages, int32_t page, int32_t row)
{
    if (page < 0 || size_t(page) >= pages.lineOffsets.size()) {
        return 0.0f;
    }
    const std::vector<float>& offsets = pages.lineOffsets[size_t(page)];
    return row >= 0 && size_t(row) < offsets.size() ? offsets[size_t(row)] : 0.0f;
}

// Where a row of that width starts for the box's justification.
float RowStartX(const TextComponent& text, float width, float hw)
{
    // x is 0 at the middle of the box. With hw 100 and a row 60 wide, centred starts at -30, right
    // at 40 and left at -100.
    switch (text.GetJustification()) {
    case TextComponent::kCenter:
        return -width / 2.0f;
    case TextComponent::kRight:
        return hw - width;
    default:
        return -hw;
    }
}

} // namespace

Vector2 ComputeCursorStart(const TextComponent& text, float hw, float hh, int32_t page)
{
    const Vector2 first = RowSize(text.GetPages(), page, 0);
    Vector2 pen;
    pen.x = RowStartX(text, first.x, hw);
    const float pageHeight = text.GetPageHeight(page);
    switch (text.GetVerticalAlignment()) {
    case TextComponent::kMiddle:
        // With a page 80 high and a first row of 20 the pen is at 20, so the text spans 40 to -40.
        // Without a page height the first row alone is centred.
        pen.y = pageHeight > 0.0f ? pageHeight / 2.0f - first.y : -first.y / 2.0f;
        break;
    case TextComponent::kBottom:
        // With hh 100, a page 80 high and a first row of 20 the pen is at -40: the page's top is
        // at -20 and its bottom at -100.
        pen.y = pageHeight - hh - first.y;
        break;
    default:
        pen.y = hh - first.y;
        break;
    }
    return pen;
}

void PrintText(const TextComponent& text, std::vector<RenderContext::Vertex>& vertices, float hw, float hh,
               int32_t page, bool playMode)
{
    const std::vector<int32_t>& stream = text.GetCodePoints();
    const Handle<FontAsset>& fontHandle = text.GetFont();
    if (stream.empty() || !fontHandle.Valid()) {
        return;
    }
    const FontAsset& font = *fontHandle;
    const TextPages& pages = text.GetPages();
    const int32_t size = text.GetFontSize();
    const float s = float(size);
    // A page can begin inside a styled run, so the style in force at its start is fetched rather
    // than reset.
    TextComponent::Style style = text.GetStyleForPage(page);
    const int32_t begin = text.GetOffsetForPage(page);
    const int32_t end = text.GetOffsetForPage(page + 1);
    Vector2 pen = ComputeCursorStart(text, hw, hh, page);
    const float rowStartX = pen.x;
    const float firstRowY = pen.y;
    const bool hide = playMode && text.GetFadeIn();
    const float pageScale =
        text.GetShrinkToFit() && page >= 0 && size_t(page) < pages.scales.size() ? pages.scales[size_t(page)] : 1.0f;
    const int32_t rows = RowCount(pages, page);
    int32_t row = 0;
    for (int32_t i = begin; i < end; ++i) {
        const int32_t c = stream[size_t(i)];
        if (c == TextComponent::kLineBreak) {
            ++row;
            if (row < rows) {
                pen.x = RowStartX(text, RowSize(pages, page, row).x, hw);
                // Measured from the first row each time, not added to the last pen position.
                pen.y = firstRowY - RowOffset(pages, page, row);
            } else {
                // A break beyond the recorded rows returns to the first row's start and leaves the
                // height alone.
                pen.x = rowStartX;
            }
            continue;
        }
        // Line breaks were handled above, so a negative code here is a style marker and takes no
        // room.
        if (c < 0) {
            style = text.GetStyle(c);
            continue;
        }
        const float k = style.scale * pageScale;
        if (!TextMarkup::IsWhitespace(c)) {
            GlyphQuad q;
            Vector2 p1;
            font.GetQuadForCharacter(size, k, c, q.u0, q.v0, q.u1, q.v1, q.p0, p1, pen);
            // The far corner is scaled about p0: with p0.x 10, p1.x 30 and k 0.5 it lands at 20.
            q.f = q.p0 + (p1 - q.p0) * k;
            q.shear = style.italic ? s * k * kItalicShear : 0.0f;
            Color colour = style.color;
            // Hidden glyphs are still emitted, so the vertex count is the same as for visible
            // ones.
            if (hide) {
                colour.a = 0.0f;
            }
            if (style.bold) {
                PrintBold(q, s * k * kBoldOffset, colour, vertices);
            }
            PrintCharacter(q, Vector2{0.0f, 0.0f}, colour, vertices);
        }
        // The advance depends on the following code too. Whitespace gets here as well, since it
        // moves the pen without a quad.
        if (size_t(i) + 1 < stream.size()) {
            pen.x += font.GetAdvanceForCharacter(size, c, stream[size_t(i) + 1]) * k;
        }
    }
}

} // namespace KS
