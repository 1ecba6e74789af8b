/*
 * Holds a sequence until a clock has moved on by a number of seconds. Run stores the start time,
 * and EndTime adds the seconds to it for both Complete, which polls, and GetClockDeadline, which
 * announces the end in advance. Code that changes the seconds after Init also calls
 * SettingsChanged, because a deadline handed out earlier was computed from the old value.
 */
#include "actions/WaitAction.h"

#include "actions/ActionArchive.h"
#include "actions/ActionDeadlines.h"
#include "actions/ActionMonitor.h"
#include "core/Archive.h"
#include "core/TimeManager.h"

namespace KS {

namespace {

const FieldInfo kFields[] = {
    {.id = 'WTSC', .label = "Seconds to wait", .type = FieldType::kFloat},
};

} // namespace

const ActionDescription WaitAction::sDescription('ATWT', "Waits for the given number of seconds before continuing.",
                                                 kFields);

void WaitAction::Init()
{
    mSeconds = ValueReference(0.0);
    mStartTime = -1.0f;
}

double WaitAction::ClockTime() const
{
    TimeManager* time = ActionMonitor::TimeManagerOf(GetPool());
    return time != nullptr ? time->GetClock(GetClockID()).time : 0.0;
}

void WaitAction::Run()
{
    mStartTime = float(ClockTime());
}

double WaitAction::EndTime() const
{
    // Reads the seconds afresh and adds in double: a start of 12.5 and 3 seconds give 15.5, and
    // the wait is over when the clock reads exactly that.
    return mSeconds.Get(GetPool()) + double(mStartTime);
}

bool WaitAction::Complete() const
{
    return ClockTime() >= EndTime();
}

bool WaitAction::GetClockDeadline(double& deadline) const
{
    // Returning false leaves the output argument untouched, so callers must check the result
    // before using it.
    if (!mSeconds.IsConstant()) {
        return false;
    }
    deadline = EndTime();
    return true;
}

void WaitAction::SetSeconds(const ValueReference& seconds)
{
    mSeconds = seconds;
    ActionDeadlines::SettingsChanged();
}

int32_t WaitAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    uint8_t record[ValueReference::Info::kStoredSize];
    mSeconds.SerializeToInfo().Store(record);
    return ActionArchive::AddPackedEntry(archive, kTypeIdentifier, parent, record, sizeof(record));
}

void WaitAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    // An invalid archive takes the same path as a missing payload, leaving both the seconds and
    // any deadline as they were.
    const uint8_t* record =
        archive.Valid() ? GetArchivePayload(*archive, entry, ValueReference::Info::kStoredSize) : nullptr;
    if (record != nullptr) {
        const ValueReference::Info info = ValueReference::Info::Load(record);
        mSeconds.DeserializeFromInfo(&info, GetPool());
        ActionDeadlines::SettingsChanged();
    }
}

Handle<StringObject> WaitAction::GetSummary()
{
    return FormatSummary("Wait %g seconds", mSeconds.Get(GetPool()));
}

void WaitAction::FillFields(FieldInstance* cells)
{
    mSeconds.InitFieldInstance(cells[0], kFields[0]);
}

void WaitAction::ApplyFields(const FieldInstance* cells)
{
    // The update may turn a constant into a linked variable or back, which also changes whether a
    // deadline exists at all.
    mSeconds.UpdateByFieldInstance(cells[0], kFields[0], GetPool());
    ActionDeadlines::SettingsChanged();
}

} // namespace KS
