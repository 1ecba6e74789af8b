/*
 * C entry points the host uses to register its callbacks and to read or set a few engine services.
 * Each callback setter passes its function pointers unchanged to the class that keeps them: the
 * progress bar relay, the undo manager or one of the slots in HostCallbacks. The mouse query and
 * the client id setter look their manager up in the current root on each call and have a fallback
 * when it has none.
 */
#include "api/CommandConventions.h"

#include "api/CommandContext.h"
#include "core/HostCallbacks.h"
#include "core/RootServices.h"
#include "editor/ProgressBarRelay.h"
#include "editor/UndoManager.h"
#include "input/InputManager.h"
#include "online/AnalyticsManager.h"

extern "C" {

void SetProgressBarCallbacks(KSProgressShowCallback show, KSProgressStatusCallback status,
                             KSProgressHideCallback hide)
{
    KS::ProgressBarRelay::SetCallbacks(show, status, hide);
}

void SetUpdateVariableCallback(KSUpdateVariableCallback callback)
{
    // The first argument picks the slot to fill, so a setter replaces its own callback and leaves
    // the others as they were.
    KS::HostCallbacks::Set(&KS::HostCallbacks::updateVariable, callback);
}

void SetIsTextInputActiveCallback(KSIsTextInputActiveCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::isTextInputActive, callback);
}

void SetRegisterUndoCallback(KSRegisterUndoCallback callback)
{
    KS::UndoManager::SetUndoCallback(callback);
}

void SetSceneChangedCallback(KSEditorNoticeCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::sceneChanged, callback);
}

void SetObjectListChangedCallback(KSEditorNoticeCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::objectListChanged, callback);
}

void SetSelectedToolChangedCallback(KSEditorNoticeCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::selectedToolChanged, callback);
}

void SetPlayerPauseCallback(KSEditorNoticeCallback callback)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::pausePlayer, callback);
}

bool GetMouseInStage(void)
{
    KS::Handle<KS::InputManager> input = KS::RootServices::Current().Get<KS::InputManager>();
    // Validity is tested first because the handle is dereferenced right after; a root without an
    // input manager reads as the mouse being outside the stage.
    return input.Valid() && input->GetMouseInStage();
}

void LogEvent(const char* name)
{
    KS::Command::Event(name);
}

void LogEventInt(const char* name, int value)
{
    KS::Command::EventInt(name, value);
}

int GenerateClientID(char* buffer, int size)
{
    return KS::AnalyticsManager::GenerateClientID(buffer, size);
}

int GenerateSID(char* buffer, int size)
{
    return KS::AnalyticsManager::GenerateSessionID(buffer, size);
}

const char* GetClientID(void)
{
    return KS::AnalyticsManager::GetClientID();
}

void SetClientID(const char* clientID)
{
    // A live manager takes the id through its own SetClientParams; the static setter is used only
    // when the current root has none.
    KS::Handle<KS::AnalyticsManager> analytics = KS::RootServices::Current().Get<KS::AnalyticsManager>();
    if (analytics.Valid()) {
        analytics->SetClientParams(clientID);
    } else {
        // The id is process-wide: a host that sets it before any root keeps it.
        KS::AnalyticsManager::SetClientID(clientID);
    }
}

} // extern "C"
