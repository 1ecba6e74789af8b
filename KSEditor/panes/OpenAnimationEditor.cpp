/*
 * Keeps to one animation editor per object: a pane already found for the id is reopened and
 * focused, and a new one is handed to the shell only when the object has a frame animation.
 */
#include "panes/OpenAnimationEditor.h"

#include "panes/AnimationEditorPane.h"

#include "api/FrameAnimationCommands.h"
#include "shell/EditorUI.h"
#include "widgets/WidgetServices.h"

namespace KS {

AnimationEditorPane* OpenAnimationEditor(uint64_t objectID) {
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr || !ObjectHasFrameAnimation(objectID))
        return nullptr;
    if (AnimationEditorPane* open = AnimationEditorPane::FindEditorPane(objectID)) {
        open->SetOpen(true);
        ImGui::SetWindowFocus(open->GetWindowName());
        return open;
    }
    auto* pane = new AnimationEditorPane(objectID);
    editor->NewPopupPane(pane);
    return pane;
}

} // namespace KS
