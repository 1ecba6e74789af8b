#pragma once

#include "platform/InputStageRouting.h"

namespace KS {

class EditorUI;

// The input system's view of the editor's stages: the hovered player stage
// takes the pointer, the Stage pane stands in when none is hovered.
class EditorStageRouting : public InputStageRouting {
public:
    explicit EditorStageRouting(EditorUI& editor) : mEditor(editor) {}

    // The window's drawable height, set each frame before the input is sent.
    void SetWindowHeight(float height) { mWindowHeight = height; }

    int GetActivePlayerIndex() const override;
    Rect GetActiveStageRect() const override;
    bool IsMainStageHovered() const override;
    float GetWindowHeight() const override { return mWindowHeight; }
    void SetPointerWorldPosition(float x, float y) override;

private:
    EditorUI& mEditor;
    float mWindowHeight = 0.0f;
};

} // namespace KS
