#pragma once

#include <string>

#include "widgets/DragDrop.h"

namespace KS {

// One page of every widget of the kit, for the UI demo and the golden
// images: coloured rows and tree nodes, a button row, bubble and underlined
// texts, toggles, a modern combo, the auto-complete combo, a collapsed
// markup field, a drop band and a floating window. Draws in the current
// theme; the combo named opens by itself on the first frame.
class WidgetGallery {
public:
    enum OpenCombo { kNoCombo, kModernCombo, kAutoCompleteCombo };

    explicit WidgetGallery(OpenCombo open) : mOpen(open) {}
    // Windows from (x, y): the page, the combos and a floating window. The
    // combo opens in the second frame, once new windows took their focus.
    void Draw(float x, float y, bool light);

private:
    void DrawRows();
    void DrawTexts(bool light);
    void DrawCombos();
    void DrawMarkupAndBand();

    OpenCombo mOpen;
    int mFramesDrawn = 0;
    bool mSelectedRow = true;
    int mTool = 1;
    int mFrame = 3;
    bool mToggleOn = true;
    bool mToggleOff = false;
    DragDrop mDrop;
};

} // namespace KS
