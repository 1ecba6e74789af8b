/*
 * Pauses play mode through a flag on the editor root's editor. Pause logs its event even when
 * there is no editor root to take the flag, while AnswerBreak first checks for an editor, so a
 * break without one logs nothing.
 */
#include "app/PlayModePause.h"

#include "app/AppRoot.h"
#include "editor/Editor.h"
#include "online/AnalyticsManager.h"

namespace KS {

namespace {

constexpr int32_t kInstanceCount = 4;

Handle<Editor> EditorOfEditorRoot()
{
    Handle<AppRoot> root = GetEditorRoot(false);
    return root.Valid() ? root->Get<Editor>() : Handle<Editor>();
}

} // namespace

bool PlayModePause::IsGameRunning()
{
    for (int32_t instance = 0; instance < kInstanceCount; ++instance) {
        if (GetEditorPlayerRoot(false, instance).Valid()) {
            return true;
        }
    }
    return false;
}

void PlayModePause::Pause()
{
    LogEventEditorOnly("Player_pause");
    if (Handle<Editor> editor = EditorOfEditorRoot(); editor.Valid()) {
        editor->SetPlayerPaused(true);
    }
}

void PlayModePause::AnswerBreak()
{
    Handle<Editor> editor = EditorOfEditorRoot();
    // The paused test keeps repeated breaks from logging the event again.
    if (editor.Valid() && !editor->IsPlayerPaused() && IsGameRunning()) {
        Pause();
    }
}

} // namespace KS
