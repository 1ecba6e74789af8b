/*
 * Sets the time scale of one project clock, held as an identifier rather than a list position. Run
 * passes the identifier and scale to the pool's time manager, while the editor side uses
 * ClockChoice to convert between the identifier and an index into the project's clocks. Describe
 * must run before the editor reads the clock options, because it points them at the current
 * project's names.
 */
#include "actions/SetClockAction.h"

#include "actions/ActionMonitor.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "core/TimeManager.h"
#include "project/ClockChoice.h"
#include "project/Project.h"

namespace KS {

namespace {

const char* const kNoClocks[] = {"None"};

// Not const: Describe points the clock options at the asking project's names.
FieldInfo kFields[] = {
    {.id = 'CLTP', .label = "Clock", .type = FieldType::kStringList, .options = kNoClocks, .optionCount = 1},
    {.id = 'CLTS', .label = "Time Scale", .type = FieldType::kFloat},
};

} // namespace

const ActionDescription SetClockAction::sDescription('CLOK', "Sets the time scale of a clock.", kFields);

void SetClockAction::Init()
{
    mClock = 0;
    mTimeScale = ValueReference(1.0);
}

Handle<Project> SetClockAction::FindProject() const
{
    return RootServices(GetPool()).Get<Project>();
}

void SetClockAction::Run()
{
    // Identifier 0 stands for no clock, the state after Init, and makes the run do nothing.
    if (mClock == 0) {
        return;
    }
    if (TimeManager* time = ActionMonitor::TimeManagerOf(GetPool())) {
        time->SetTimeScale(mClock, float(mTimeScale.Get(GetPool())));
    }
}

const StructDescription* SetClockAction::Describe() const
{
    // kFields is shared by all actions of this type, so its options are set again on each call,
    // for whichever project this action belongs to.
    ClockChoice::PointOptions(kFields[0], FindProject());
    return TypedAction::Describe();
}

int32_t SetClockAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    if (entry >= 0) {
        AddChildValue(*archive, 'CLTP', entry, mClock);
        AddChildReference(*archive, 'CLTS', entry, mTimeScale);
    }
    return entry;
}

void SetClockAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    // Cleared first so that an entry without 'CLTP' doesn't keep the clock from before the load.
    mClock = 0;
    ReadChildValue(*archive, 'CLTP', entry, mClock);
    mTimeScale = ReadChildReference(*archive, 'CLTS', entry, 0.0, GetPool());
}

Handle<StringObject> SetClockAction::GetSummary()
{
    const char* name = "NONE";
    const Handle<Project> project = FindProject();
    if (mClock != 0 && project.Valid() && !project->mClocks.empty()) {
        const int32_t index = ClockChoice::Find(*project, mClock);
        // An identifier the project doesn't know is shown under the first clock's name; the stored
        // identifier is unchanged. The emptiness test above makes index 0 valid.
        const Handle<StringObject>& clockName = project->mClocks[size_t(index >= 0 ? index : 0)].name;
        name = clockName.Valid() ? clockName->CString() : "";
    }
    return FormatSummary("Set %s clock's time scale to %g", name, mTimeScale.Get(GetPool()));
}

void SetClockAction::FillFields(FieldInstance* cells)
{
    cells[0].value.intValue = ClockChoice::IndexOf(FindProject(), mClock);
    mTimeScale.InitFieldInstance(cells[1], kFields[1]);
}

void SetClockAction::ApplyFields(const FieldInstance* cells)
{
    // Without clocks there is no first one to take: the id stays.
    ClockChoice::IdentifierAt(FindProject(), cells[0].value.intValue, mClock);
    mTimeScale.UpdateByFieldInstance(cells[1], kFields[1], GetPool());
}

} // namespace KS
