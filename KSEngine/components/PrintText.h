#pragma once

#include <cstdint>
#include <vector>

#include "core/Vector2.h"
#include "render/RenderContext.h"

namespace KS {

class TextComponent;

// The pen position of the page's first row, in the box's space (y up),
// for a text area of half width hw and half height hh.
Vector2 ComputeCursorStart(const TextComponent& text, float hw, float hh, int32_t page);

// Appends the vertices of one page of the text box: six per glyph (two
// triangles), thirty per bold glyph (four offset copies first). Hidden
// glyphs (fading in) start with alpha 0.
void PrintText(const TextComponent& text, std::vector<RenderContext::Vertex>& vertices, float hw, float hh,
               int32_t page, bool playMode);

} // namespace KS
