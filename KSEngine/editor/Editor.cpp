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

bool Editor::ConsumeAdvance()
{
    if (mAdvanceCount > 0) {
        --mAdvanceCount;
        return true;
    }
    return false;
}

} // namespace KS
