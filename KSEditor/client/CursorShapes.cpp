/*
 * Turns the pointer shape the UI asks for into an SDL system cursor. Apply acts only on a change
 * of shape, finds SDL's cursor in a fixed table, creates it on first use and keeps it in a slot
 * indexed by the shape. The destructor frees whatever was created.
 */
#include "client/CursorShapes.h"

#include <SDL.h>

namespace KS {

namespace {

struct ShapeRow {
    ImGuiMouseCursor shape;
    SDL_SystemCursor system;
};

constexpr ShapeRow kShapes[] = {
    {ImGuiMouseCursor_Arrow, SDL_SYSTEM_CURSOR_ARROW},       {ImGuiMouseCursor_TextInput, SDL_SYSTEM_CURSOR_IBEAM},
    {ImGuiMouseCursor_ResizeAll, SDL_SYSTEM_CURSOR_SIZEALL}, {ImGuiMouseCursor_ResizeNS, SDL_SYSTEM_CURSOR_SIZENS},
    {ImGuiMouseCursor_ResizeEW, SDL_SYSTEM_CURSOR_SIZEWE},   {ImGuiMouseCursor_ResizeNESW, SDL_SYSTEM_CURSOR_SIZENESW},
    {ImGuiMouseCursor_ResizeNWSE, SDL_SYSTEM_CURSOR_SIZENWSE}, {ImGuiMouseCursor_Hand, SDL_SYSTEM_CURSOR_HAND},
    {ImGuiMouseCursor_NotAllowed, SDL_SYSTEM_CURSOR_NO},
};

} // namespace

CursorShapes::~CursorShapes()
{
    for (SDL_Cursor* cursor : mCursors) {
        if (cursor != nullptr) {
            SDL_FreeCursor(cursor);
        }
    }
}

void CursorShapes::Apply(ImGuiMouseCursor shape)
{
    if (shape == mShown) {
        return;
    }
    // Remembered before the range check, so a request to hide is also acted on once. ImGui's
    // "none" is -1 and takes the branch below.
    mShown = shape;
    if (shape < 0 || shape >= ImGuiMouseCursor_COUNT) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    for (const ShapeRow& row : kShapes) {
        if (row.shape == shape) {
            if (mCursors[shape] == nullptr) {
                mCursors[shape] = SDL_CreateSystemCursor(row.system);
            }
            SDL_SetCursor(mCursors[shape]);
            break;
        }
    }
    SDL_ShowCursor(SDL_ENABLE);
}

} // namespace KS
