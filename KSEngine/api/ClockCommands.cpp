/*
 * Reads and edits the list of clock records in the current root's project. Readers go through
 * ClockToRead, which falls back to clock 0, while edits of an existing clock test the index with
 * InList and ignore a bad one. Edits copy a record, alter the copy and hand it to the project's
 * UpdateClock. Running time is not in the record: it comes from the time manager.
 */
#include "api/ClockCommands.h"

#include <cmath>

#include "core/RootServices.h"
#include "core/StringObject.h"
#include "core/TimeManager.h"
#include "project/Project.h"

namespace {

using KS::Handle;
using KS::Project;

Handle<Project> CurrentProject()
{
    return KS::RootServices::Current().Get<Project>();
}

bool InList(const Handle<Project>& project, int index)
{
    return project.Valid() && index >= 0 && size_t(index) < project->mClocks.size();
}

// Readers take any index: one outside the list names clock 0, which is always there.
const Project::ClockRecord* ClockToRead(int index)
{
    Handle<Project> project = CurrentProject();
    if (!project.Valid() || project->mClocks.empty()) {
        return nullptr;
    }
    // With three clocks, index 7 or -1 gives entry 0. The pointer leads into the project's own
    // list, so it must not be kept across a change to the clocks.
    return &project->mClocks[InList(project, index) ? size_t(index) : 0];
}

} // namespace

extern "C" {

int GetClockCount(void)
{
    Handle<Project> project = CurrentProject();
    return project.Valid() ? int(project->mClocks.size()) : 0;
}

const char* GetClockName(int index)
{
    const Project::ClockRecord* clock = ClockToRead(index);
    return clock != nullptr && clock->name.Valid() ? clock->name->CString() : nullptr;
}

float GetClockTimeScale(int index)
{
    const Project::ClockRecord* clock = ClockToRead(index);
    return clock != nullptr ? clock->timeScale : 1.0f;
}

float GetClockTime(int index)
{
    const Project::ClockRecord* clock = ClockToRead(index);
    Handle<KS::TimeManager> time = KS::RootServices::Current().Get<KS::TimeManager>();
    // Looked up by the record's id, not the index, because indexes move down when an earlier clock
    // is deleted.
    return clock != nullptr && time.Valid() ? float(time->GetClock(clock->id).time) : 0.0f;
}

void AddNewClock(const char* name, float timeScale)
{
    Handle<Project> project = CurrentProject();
    // Infinity and NaN are refused before they can enter a record.
    if (project.Valid() && std::isfinite(timeScale)) {
        project->AddClock(name != nullptr ? name : "", timeScale);
    }
}

void DeleteClock(int index)
{
    // Clock 0 stays: every out-of-range read names it.
    Handle<Project> project = CurrentProject();
    if (index != 0 && InList(project, index)) {
        project->RemoveClock(index);
    }
}

void SetClockName(int index, const char* name)
{
    Handle<Project> project = CurrentProject();
    if (!InList(project, index)) {
        return;
    }
    // The copy shares the name's string object with the listed record, so Set changes the live
    // text at once; only a record without a name gets a new string.
    Project::ClockRecord clock = project->mClocks[size_t(index)];
    if (clock.name.Valid()) {
        clock.name->Set(name != nullptr ? name : "");
    } else {
        clock.name = KS::StringObject::CreateFromCString(name != nullptr ? name : "", project->GetPool());
    }
    project->UpdateClock(index, clock);
}

void SetClockTimeScale(int index, float timeScale)
{
    Handle<Project> project = CurrentProject();
    if (!InList(project, index) || !std::isfinite(timeScale)) {
        return;
    }
    Project::ClockRecord clock = project->mClocks[size_t(index)];
    clock.timeScale = timeScale;
    // The whole record goes back, so the id and name pass through unchanged beside the new scale.
    project->UpdateClock(index, clock);
}

} // extern "C"
