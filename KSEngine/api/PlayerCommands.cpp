#include "api/PlayerCommands.h"

#include "api/CommandContext.h"
#include "app/AppRoot.h"
#include "editor/Editor.h"

namespace {

KS::Handle<KS::Editor> EditorOfEditorRoot()
{
    KS::Handle<KS::AppRoot> root = KS::GetEditorRoot(false);
    return root.Valid() ? root->Get<KS::Editor>() : KS::Handle<KS::Editor>();
}

} // namespace

extern "C" {

bool IsPlayerRunning(void)
{
    KS::Handle<KS::AppRoot> root = KS::GetAppRoot();
    return root.Valid() && root->GetMode() == KS::AppRoot::kModePlayer;
}

bool IsPlayerPaused(void)
{
    KS::Handle<KS::Editor> editor = EditorOfEditorRoot();
    return editor.Valid() && editor->IsPlayerPaused();
}

void PausePlayer(void)
{
    KS::Command::Event("Player_pause");
    if (KS::Handle<KS::Editor> editor = EditorOfEditorRoot(); editor.Valid()) {
        editor->SetPlayerPaused(true);
    }
}

} // extern "C"
