/*
 * Gives the pixel size of a texture format and builds vertex layouts attribute by attribute: Begin
 * first, then chained Add calls.
 */
#include "graphics/GfxTypes.h"

namespace gfx {

uint32_t BytesPerPixel(TextureFormat format)
{
    switch (format) {
    case TextureFormat::A8: return 1;
    case TextureFormat::RGBA32F: return 16;
    case TextureFormat::RGBA8:
    case TextureFormat::BGRA8:
    case TextureFormat::RGB8: break;
    }
    return 4;
}

VertexLayout& VertexLayout::Begin()
{
    *this = VertexLayout();
    return *this;
}

VertexLayout& VertexLayout::Add(Attrib attrib, uint8_t components, AttribType type)
{
    Element& element = elements[size_t(attrib)];
    element.components = components;
    element.type = type;
    // The offset is the stride so far: three floats, then four bytes, give offsets 0 and 12 and
    // stride 16.
    element.offset = stride;
    stride = uint16_t(stride + components * (type == AttribType::Float ? sizeof(float) : 1));
    return *this;
}

} // namespace gfx
