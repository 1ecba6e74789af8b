#pragma once

#include <imgui.h>

struct SDL_Cursor;

namespace KS {

// The system cursor for the shape the UI asks for: this ImGui's nine shapes,
// matched to SDL's by name; the UI's "none" hides the cursor.
class CursorShapes {
public:
    CursorShapes() = default;
    ~CursorShapes();
    CursorShapes(const CursorShapes&) = delete;
    CursorShapes& operator=(const CursorShapes&) = delete;

    // Once a frame, after the UI's frame; changes the cursor only when the shape changed.
    void Apply(ImGuiMouseCursor shape);

private:
    SDL_Cursor* mCursors[ImGuiMouseCursor_COUNT] = {};
    ImGuiMouseCursor mShown = ImGuiMouseCursor_Arrow;
};

} // namespace KS
