#pragma once

#include "panes/ImImageSpriteCell.h"

#include <imgui.h>

#include <cstdint>
#include <vector>

namespace KS {

// An object's sprite-sheet image and the cells it is cut into: the
// automatic and uniform cutters, shrinking a cell to its content, and
// drawing the image or one cell. Main thread.
class ImImageSpriteSheet {
public:
    // The most cells a uniform cut may make: refused before allocating.
    static constexpr int64_t kMaxUniformCells = int64_t(1) << 20;

    // The pixels (RGBA8, rows without padding) belong to the image asset and
    // must outlive the sheet's use; texture is the UI's id of its texture,
    // drawn with alpha blending, or null to draw nothing.
    void SetImage(const uint8_t* pixels, int32_t width, int32_t height, ImTextureID texture);
    const uint8_t* GetPixels() const { return mPixels; }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    ImTextureID GetTexture() const { return mTexture; }

    const std::vector<ImImageSpriteCell>& GetCells() const { return mCells; }
    std::vector<ImImageSpriteCell>& GetCells() { return mCells; }
    void SetCellInformation(const std::vector<ImImageSpriteCell>& cells) { mCells = cells; }
    // The first cell in list order containing p, edges included; -1 for none.
    int GetCellFromPoint(const ImVec2& p) const;

    // Replaces the cells with the sprites found from the alpha channel.
    void GenerateCellInformation();
    // Replaces the cells with a grid from the top-left corner; sides below 1
    // count as 1. False, the cells untouched, past kMaxUniformCells.
    bool GenerateCellInformationUniform(int32_t cellWidth, int32_t cellHeight);
    // Shrinks the cell to its opaque pixels inside the image; unchanged
    // without pixels, outside the image or over a clear area.
    void ShrinkCellToContent(ImImageSpriteCell& cell) const;

    void DrawFullImage(ImDrawList* drawList, const ImVec2& position, float scale) const;
    void DrawCell(ImDrawList* drawList, const ImImageSpriteCell& cell, const ImVec2& position, float boxWidth,
                  float boxHeight, float alpha) const;
    void DrawCellScaled(ImDrawList* drawList, const ImImageSpriteCell& cell, const ImVec2& position, float boxWidth,
                        float boxHeight, float scale, float alpha) const;
    // The cell's size fitted into the box and the offset that centres it;
    // false, nothing written, when the cell or the box has a side of 0 or less.
    static bool FitCellToContainer(const ImImageSpriteCell& cell, float boxWidth, float boxHeight, ImVec2& size,
                                   ImVec2& offset);

private:
    void AddCellImage(ImDrawList* drawList, const ImImageSpriteCell& cell, const ImVec2& from, const ImVec2& to,
                      float alpha) const;

    const uint8_t* mPixels = nullptr;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    ImTextureID mTexture = nullptr;
    std::vector<ImImageSpriteCell> mCells;
};

} // namespace KS
