/*
 * Answers the input system's questions about stages by asking the editor's panes at each call, so
 * no pane pointer is kept between calls.
 */
#include "client/EditorStageRouting.h"

#include "shell/EditorUI.h"

namespace KS {

int EditorStageRouting::GetActivePlayerIndex() const
{
    return mEditor.GetActivePlayerIndex();
}

InputStageRouting::Rect EditorStageRouting::GetActiveStageRect() const
{
    const Pane* pane = mEditor.GetActivePlayerPane();
    if (pane == nullptr) {
        pane = mEditor.GetStagePane();
    }
    // With neither a player pane nor a Stage pane there is nothing to measure, so the caller gets
    // a default Rect.
    if (pane == nullptr) {
        return Rect();
    }
    const float* rect = pane->GetWindowRect();
    return Rect{rect[0], rect[1], rect[2], rect[3]};
}

bool EditorStageRouting::IsMainStageHovered() const
{
    const Pane* stage = mEditor.GetStagePane();
    return stage != nullptr && stage->IsHovered();
}

void EditorStageRouting::SetPointerWorldPosition(float x, float y)
{
    mEditor.SetMouseScenePosition(x, y);
}

} // namespace KS
