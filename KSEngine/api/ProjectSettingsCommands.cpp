/*
 * Reads and writes the settings of the current root's project for the shell. Single settings go
 * straight into the project. The general record takes a longer path: it is converted to the
 * engine's form, compared with what the project holds, recorded for undo and only then stored.
 * Without an undo manager the change is stored with no step, and without a project the getters
 * answer false or 0.
 */
#include "api/ProjectSettingsCommands.h"

#include "api/CommandContext.h"
#include "api/HostInterface.h"
#include "core/RootServices.h"
#include "editor/Editor.h"
#include "editor/UndoChangeProjectInfo.h"
#include "editor/UndoManager.h"
#include "project/Project.h"
#include "project/ProjectInfo.h"

namespace {

using KS::Handle;
using KS::UndoChangeProjectInfo;

Handle<KS::Project> CurrentProject()
{
    return KS::RootServices::Current().Get<KS::Project>();
}

// The host's record carries the analytics byte as a bool; a byte the caller
// left as it read it stays the byte the project file holds.
KS::ProjectInfo FromHost(const ProjectInfo& host, uint8_t storedAnalytics)
{
    KS::ProjectInfo info;
    info.title = host.title;
    info.company = host.company;
    info.copyright = host.copyright;
    info.firstScene = host.firstScene;
    info.originLocation = host.originLocation;
    info.resizeBehavior = host.resizeBehavior;
    info.rulerUnits = host.rulerUnits;
    info.gridUnits = host.gridUnits;
    info.antiAliasing = host.antiAliasing;
    // With a stored byte of 2, a host value of true agrees with it and 2 is kept, while false
    // gives 0. With a stored 0, true gives 1.
    info.analyticsEnabled = host.analyticsEnabled == (storedAnalytics != 0) ? storedAnalytics
                                                                            : uint8_t(host.analyticsEnabled);
    return info;
}

// Adds the change to the step still open for the same kind of change, or starts a new one. Records
// that do not differ make no step.
void RecordChange(const KS::ProjectInfo& before, const KS::ProjectInfo& after, int32_t pool)
{
    const UndoChangeProjectInfo::Operation change = UndoChangeProjectInfo::OperationForChange(before, after);
    Handle<KS::UndoManager> undo = KS::Command::UndoStack();
    if (change == UndoChangeProjectInfo::kNone || !undo.Valid()) {
        return;
    }
    if (Handle<UndoChangeProjectInfo> open = undo->GetOpenCheckpoint<UndoChangeProjectInfo>(0, change); open.Valid()) {
        // Only the end state moves on; the start stays that of the first edit. A title typed from
        // "A" to "AB" to "ABC" is one step that goes back to "A".
        open->SetAfter(after);
        return;
    }
    Handle<UndoChangeProjectInfo> step =
        KS::UndoManager::CreateCheckpoint<UndoChangeProjectInfo>(UndoChangeProjectInfo::OperationName(change), pool);
    if (!step.Valid()) {
        return;
    }
    step->SetBefore(before);
    step->SetAfter(after);
    // Registered under the same 0 and change that the lookup above uses, or the next edit would
    // not find it and would start another step.
    undo->SetAccumulatingCheckpoint(step, 0, change);
}

} // namespace

extern "C" {

void SetProjectInfo(const ProjectInfo* info)
{
    KS::Command::DeferredEvent("Project_set_info");
    Handle<KS::Project> project = CurrentProject();
    if (info == nullptr || !project.Valid()) {
        return;
    }
    ProjectInfo present{};
    // The present state passes through the same host record and conversion as the new one, with
    // the same stored analytics byte, so a field the caller left alone compares equal.
    GetProjectInfo(&present);
    const uint8_t storedAnalytics = project->mAnalyticsEnabled;
    const KS::ProjectInfo before = FromHost(present, storedAnalytics);
    const KS::ProjectInfo after = FromHost(*info, storedAnalytics);
    // The step keeps its own copies: the project's texts are replaced below.
    RecordChange(before, after, project->GetPool());
    project->SetInfo(after);
}

bool GetMCPEnabled(void)
{
    Handle<KS::Project> project = CurrentProject();
    return project.Valid() && project->mMcpEnabled;
}

void SetMCPEnabled(int enabled)
{
    if (Handle<KS::Project> project = CurrentProject(); project.Valid()) {
        // The cast keeps the low byte only: 256 turns the server off, 257 turns it on.
        project->mMcpEnabled = uint8_t(enabled) != 0;
    }
}

int GetMCPPort(void)
{
    Handle<KS::Project> project = CurrentProject();
    // 0 also stands for no project, so it does not prove that a port of 0 was stored.
    return project.Valid() ? project->mMcpPort : 0;
}

void SetMCPPort(int port)
{
    if (Handle<KS::Project> project = CurrentProject(); project.Valid()) {
        project->mMcpPort = port;
    }
}

void SetViewportSize(int width, int height)
{
    if (Handle<KS::Project> project = CurrentProject(); project.Valid()) {
        // A float holds whole numbers exactly up to 16,777,216, so sizes below that come through
        // unrounded.
        project->SetViewportSize({float(width), float(height)});
    }
}

void SetGridVisible(int visible)
{
    // The event tests the same low byte as the stored flag, so the two agree: 256 logs hidden and
    // stores false. It is logged even without a project.
    KS::Command::Event(uint8_t(visible) != 0 ? "Grid_set_visible" : "Grid_set_hidden");
    if (Handle<KS::Project> project = CurrentProject(); project.Valid()) {
        project->mGridVisible = uint8_t(visible) != 0;
    }
}

void SetRulersVisible(int visible)
{
    KS::Command::Event(uint8_t(visible) != 0 ? "Ruler_set_visible" : "Ruler_set_hidden");
    if (Handle<KS::Project> project = CurrentProject(); project.Valid()) {
        project->mRulersVisible = uint8_t(visible) != 0;
    }
}

// Needs the editor rather than the project, and does nothing where the current root has none.
void RecenterTo(float zoom)
{
    if (Handle<KS::Editor> editor = KS::RootServices::Current().Get<KS::Editor>(); editor.Valid()) {
        editor->RecenterTo(zoom);
    }
}

} // extern "C"
