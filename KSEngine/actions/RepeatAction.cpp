/*
 * Counts runs of one nested sequence against a number that may change meanwhile. Run resets the
 * counter and calls StartRuns, which loops as long as runs end at once; after a longer run, Update
 * carries on when the sequence is idle again. Update, StartRuns and Complete all compare
 * mRunsStarted with a freshly read mCount, so their tests must stay in step.
 */
#include "actions/RepeatAction.h"

#include <cstdio>

#include "actions/ActionArchive.h"
#include "actions/ActionSequence.h"
#include "actions/DesignerNumber.h"
#include "actions/NestedSequence.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"

namespace KS {

namespace {

const FieldInfo kFields[] = {
    {.id = 'WAIT', .label = nullptr, .type = FieldType::kBoolean},
    {.id = 'RPAT', .label = "Action to run:", .type = FieldType::kActionObject},
    {.id = 'RPCT', .label = "Number of times to run:", .type = FieldType::kFloat},
};

} // namespace

const ActionDescription RepeatAction::sDescription('ATRP', "Repeatedly runs an action.", kFields);

void RepeatAction::Init()
{
    mSequence = NestedSequence::Create(GetPool());
    mCount = ValueReference(1.0);
    mWait = true;
    mRunsStarted = 0;
}

void RepeatAction::Run()
{
    mRunsStarted = 0;
    StartRuns();
}

void RepeatAction::Update()
{
    // A fractional count rounds up: with 2.5 a third run starts because 2 < 2.5, and none follows
    // because 3 is not.
    if (NestedSequence::IsIdle(mSequence) && double(mRunsStarted) < mCount.Get(GetPool())) {
        StartRuns();
    }
}

void RepeatAction::StartRuns()
{
    int64_t started = 0;
    // With a count of 250000 and runs that end at once, Run starts 100000, the next Update 100000
    // and the one after it 50000.
    do {
        char name[256];
        std::snprintf(name, sizeof(name), "Repeat: %lld", static_cast<long long>(mRunsStarted + 1));
        NestedSequence::StartInCurrentContext(GetPool(), mSequence, name);
        ++mRunsStarted;
        ++started;
    } while (started < kMaxRunsPerStep && double(mRunsStarted) < mCount.Get(GetPool()) &&
             NestedSequence::IsIdle(mSequence));
}

bool RepeatAction::Complete() const
{
    return NestedSequence::IsIdle(mSequence) && mCount.Get(GetPool()) <= double(mRunsStarted);
}

void RepeatAction::Stop()
{
    NestedSequence::Stop(mSequence);
}

int32_t RepeatAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    if (entry < 0) {
        return entry;
    }
    AddChildFlag(*archive, 'WAIT', entry, mWait);
    AddChildReference(*archive, kCountTag, entry, mCount);
    ActionArchive::WriteSequence(archive, kSequenceTag, entry, *mSequence, exportFlag);
    return entry;
}

void RepeatAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    mWait = ReadChildFlag(*archive, 'WAIT', entry, true);
    mCount = ReadChildReference(*archive, kCountTag, entry, 0.0, GetPool());
    ActionArchive::ReadSequence(archive, kSequenceTag, entry, *mSequence);
}

Handle<StringObject> RepeatAction::GetSummary()
{
    // The format takes an integer, so a fractional count loses its fraction here: 2.5 is shown as
    // 2.
    return FormatSummary("Repeat %d times...", TruncateToInt32(mCount.Get(GetPool())));
}

void RepeatAction::FillFields(FieldInstance* cells)
{
    cells[0].value.boolValue = mWait ? 1 : 0;
    cells[1].value.id = mSequence.GetUniqueID();
    mCount.InitFieldInstance(cells[2], kFields[2]);
}

// Cell 1 holds the sequence's ID and is not read back; mSequence stays the same object.
void RepeatAction::ApplyFields(const FieldInstance* cells)
{
    mWait = cells[0].value.boolValue != 0;
    mCount.UpdateByFieldInstance(cells[2], kFields[2], GetPool());
}

} // namespace KS
