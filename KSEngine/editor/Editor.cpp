#include "editor/Editor.h"

namespace KS {

void Editor::Init()
{
    mPaused = false;
    mAdvanceCount = -1;
}

void Editor::RunFrame()
{
    // The editing tools run here once they exist; a frame without them does nothing.
}

void Editor::MouseDownEvent(float x, float y, int button)
{
    (void)x;
    (void)y;
    (void)button;
}

void Editor::MouseUpEvent(float x, float y, bool doubleClick, int button)
{
    (void)x;
    (void)y;
    (void)doubleClick;
    (void)button;
}

void Editor::MouseDragEvent(float x, float y, float dx, float dy, int button)
{
    (void)x;
    (void)y;
    (void)dx;
    (void)dy;
    (void)button;
}

void Editor::MouseMoveEvent(float x, float y, float dx, float dy)
{
    (void)x;
    (void)y;
    (void)dx;
    (void)dy;
}

void Editor::MouseScrollEvent(float zoomFactor)
{
    (void)zoomFactor;
}

bool Editor::ConsumeAdvance()
{
    if (mAdvanceCount > 0) {
        --mAdvanceCount;
        return true;
    }
    return false;
}

} // namespace KS
