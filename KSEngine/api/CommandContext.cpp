#include "api/CommandContext.h"

#include "app/AppRoot.h"
#include "core/RootServices.h"
#include "editor/Editor.h"
#include "editor/UndoManager.h"
#include "online/AnalyticsManager.h"

namespace KS::Command {

Handle<UndoManager> UndoStack()
{
    RootServices root = RootServices::Current();
    return root.IsEditor() ? root.Get<UndoManager>() : Handle<UndoManager>();
}

Handle<Editor> CurrentEditor()
{
    RootServices root = RootServices::Current();
    return root.IsEditor() ? root.Get<Editor>() : Handle<Editor>();
}

Handle<Editor> EditorRootEditor()
{
    if (Handle<Editor> editor = CurrentEditor(); editor.Valid()) {
        return editor;
    }
    Handle<AppRoot> root = GetEditorRoot(false);
    return root.Valid() ? RootServices(root->GetPool()).Get<Editor>() : Handle<Editor>();
}

void Event(const char* name)
{
    LogEventEditorOnly(name);
}

void EventInt(const char* name, int32_t value)
{
    if (Handle<AnalyticsManager> analytics = UsageEventGate(); analytics.Valid()) {
        analytics->LogEventInt(name, value, true);
    }
}

void DeferredEvent(const char* name)
{
    if (Handle<AnalyticsManager> analytics = UsageEventGate(); analytics.Valid()) {
        analytics->LogEventDeferred(name);
    }
}

void FlushDeferredEvents()
{
    if (Handle<AnalyticsManager> analytics = RootServices::Current().Get<AnalyticsManager>(); analytics.Valid()) {
        analytics->FlushDeferredEvents();
    }
}

} // namespace KS::Command
