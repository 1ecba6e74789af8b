/*
 * Translates between a clock's persistent id and its index in the project's list, for a field that
 * shows names. Names come from mClockNames and ids from mClocks, so an index is only right while
 * both keep the same order.
 */
#include "project/ClockChoice.h"

#include "core/FieldInfo.h"
#include "project/Project.h"

namespace KS {

namespace {

const char* const kNoClocks[] = {"None"};

} // namespace

void ClockChoice::PointOptions(FieldInfo& field, const Handle<Project>& project)
{
    if (project.Valid() && !project->mClockNames.empty()) {
        // The field points into the project's own array, so it must be pointed again once the
        // names change.
        field.options = project->mClockNames.data();
        field.optionCount = int32_t(project->mClockNames.size());
    } else {
        field.options = kNoClocks;
        field.optionCount = 1;
    }
}

int32_t ClockChoice::Find(const Project& project, uint64_t clock)
{
    for (size_t i = 0; i < project.mClocks.size(); ++i) {
        if (project.mClocks[i].id == clock) {
            return int32_t(i);
        }
    }
    return -1;
}

int32_t ClockChoice::IndexOf(const Handle<Project>& project, uint64_t clock)
{
    const int32_t index = project.Valid() ? Find(*project, clock) : -1;
    return index >= 0 ? index : 0;
}

bool ClockChoice::IdentifierAt(const Handle<Project>& project, int32_t index, uint64_t& clock)
{
    if (!project.Valid() || project->mClocks.empty()) {
        return false;
    }
    const bool inRange = index >= 0 && size_t(index) < project->mClocks.size();
    // With three clocks, index 5 or -1 gives the first clock; the check for an empty list above
    // makes element 0 exist.
    clock = project->mClocks[inRange ? size_t(index) : 0].id;
    return true;
}

} // namespace KS
