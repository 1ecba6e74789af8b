/*
 * Holds a sheet's image and its list of cells, fills the list by detection or by a uniform grid,
 * and draws the image or single cells. SetImage comes first, since the cutters,
 * ShrinkCellToContent and the drawing all read the size or pixels it stores. The drawing methods
 * work out a target rectangle and leave texture coordinates and tint to AddCellImage.
 */
#include "panes/ImImageSpriteSheet.h"

#include "panes/SpriteCellDetection.h"

#include "core/Log.h"

#include <cstddef>
#include <algorithm>

namespace KS {

void ImImageSpriteSheet::SetImage(const uint8_t* pixels, int32_t width, int32_t height, ImTextureID texture) {
    mPixels = pixels;
    // Negative sides become 0, which the later size tests and size_t casts rely on. The existing
    // cells are kept.
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    mTexture = texture;
}

int ImImageSpriteSheet::GetCellFromPoint(const ImVec2& p) const {
    for (size_t i = 0; i < mCells.size(); ++i)
        if (mCells[i].ContainsPoint(p))
            return int(i);
    return -1;
}

void ImImageSpriteSheet::GenerateCellInformation() {
    mCells.clear();
    DetectSpriteCells(mPixels, mWidth, mHeight, mCells);
}

bool ImImageSpriteSheet::GenerateCellInformationUniform(int32_t cellWidth, int32_t cellHeight) {
    // A side of 0 would never step past the first row.
    cellWidth = std::max(cellWidth, 1);
    cellHeight = std::max(cellHeight, 1);
    if (mWidth <= 0 || mHeight <= 0) {
        mCells.clear();
        return true;
    }
    // Rounded up so a partial column still gets a cell: 100 pixels by 32 makes 4 columns, the last
    // reaching past the image to 127.
    const int64_t columns = (int64_t(mWidth) + cellWidth - 1) / cellWidth;
    const int64_t rows = (int64_t(mHeight) + cellHeight - 1) / cellHeight;
    // Tested before the list is cleared, so a refusal keeps the old cells. Two int32 counts
    // multiply within 64 bits.
    if (columns * rows > kMaxUniformCells) {
        KS_ERROR("A %d by %d grid on a %d by %d image makes too many cells", cellWidth, cellHeight, mWidth, mHeight);
        return false;
    }
    mCells.clear();
    mCells.reserve(size_t(columns * rows));
    // 64-bit counters, because the last step may pass INT32_MAX.
    for (int64_t y = 0; y < mHeight; y += cellHeight)
        for (int64_t x = 0; x < mWidth; x += cellWidth)
            mCells.push_back({int32_t(x), int32_t(y), cellWidth, cellHeight, 0});
    return true;
}

void ImImageSpriteSheet::ShrinkCellToContent(ImImageSpriteCell& cell) const {
    if (!mPixels)
        return;
    // Clipped to the image, so the loop reads no pixel outside the buffer.
    const int64_t x0 = std::max<int64_t>(cell.x, 0), y0 = std::max<int64_t>(cell.y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(cell.x) + cell.width, mWidth);
    const int64_t y1 = std::min<int64_t>(int64_t(cell.y) + cell.height, mHeight);
    // maxX of -1 means no pixel found yet; it also covers a clip that came out empty.
    int64_t minX = x1, minY = y1, maxX = -1, maxY = -1;
    for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* row = mPixels + (size_t(y) * size_t(mWidth)) * 4;
        for (int64_t x = x0; x < x1; ++x) {
            // Byte 3 of a pixel is alpha; a value above 0 counts as content.
            if (row[size_t(x) * 4 + 3] == 0)
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0)
        return;
    cell.x = int32_t(minX);
    cell.y = int32_t(minY);
    // The bounds are inclusive: columns 4 to 9 make a width of 6.
    cell.width = int32_t(maxX - minX + 1);
    cell.height = int32_t(maxY - minY + 1);
}

bool ImImageSpriteSheet::FitCellToContainer(const ImImageSpriteCell& cell, float boxWidth, float boxHeight,
                                            ImVec2& size, ImVec2& offset) {
    // Written as a negated test so that a NaN box is refused too.
    if (!cell.IsDrawable() || !(boxWidth > 0.0f) || !(boxHeight > 0.0f))
        return false;
    const float cellAspect = float(cell.width) / float(cell.height);
    const float boxAspect = boxWidth / boxHeight;
    // The tighter side decides: a 200 by 100 cell in a 100 by 100 box becomes 100 by 50, offset
    // (0, 25).
    size = boxAspect < cellAspect ? ImVec2(boxWidth, boxWidth / cellAspect) : ImVec2(boxHeight * cellAspect, boxHeight);
    offset = ImVec2((boxWidth - size.x) * 0.5f, (boxHeight - size.y) * 0.5f);
    return true;
}

void ImImageSpriteSheet::AddCellImage(ImDrawList* drawList, const ImImageSpriteCell& cell, const ImVec2& from,
                                      const ImVec2& to, float alpha) const {
    ImVec2 uv0, uv1;
    cell.GenerateUVs(uv0, uv1, float(mWidth), float(mHeight));
    // GetColorU32 also multiplies in the style's alpha, so cells fade with the UI.
    drawList->AddImage(mTexture, from, to, uv0, uv1, ImGui::GetColorU32(ImVec4(1.0f, 1.0f, 1.0f, alpha)));
}

void ImImageSpriteSheet::DrawFullImage(ImDrawList* drawList, const ImVec2& position, float scale) const {
    if (!mTexture || mWidth <= 0 || mHeight <= 0)
        return;
    const ImVec2 end(position.x + scale * float(mWidth), position.y + scale * float(mHeight));
    drawList->AddImage(mTexture, position, end, ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f), IM_COL32_WHITE);
}

void ImImageSpriteSheet::DrawCell(ImDrawList* drawList, const ImImageSpriteCell& cell, const ImVec2& position,
                                  float boxWidth, float boxHeight, float alpha) const {
    ImVec2 size, offset;
    if (!mTexture || !FitCellToContainer(cell, boxWidth, boxHeight, size, offset))
        return;
    const ImVec2 from(position.x + offset.x, position.y + offset.y);
    AddCellImage(drawList, cell, from, ImVec2(from.x + size.x, from.y + size.y), alpha);
}

void ImImageSpriteSheet::DrawCellScaled(ImDrawList* drawList, const ImImageSpriteCell& cell, const ImVec2& position,
                                        float boxWidth, float boxHeight, float scale, float alpha) const {
    if (!mTexture || !cell.IsDrawable())
        return;
    // The size ignores the box, which only centres it: 32 pixels at scale 4 in a box of 100 start
    // 14 to the left of it.
    const ImVec2 size(scale * float(cell.width), scale * float(cell.height));
    const ImVec2 from(position.x + (boxWidth - size.x) * 0.5f, position.y + (boxHeight - size.y) * 0.5f);
    AddCellImage(drawList, cell, from, ImVec2(from.x + size.x, from.y + size.y), alpha);
}

} // namespace KS
