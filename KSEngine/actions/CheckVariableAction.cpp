/*
 * Compares two numbers when Run is called and starts one of two nested sequences, according to the
 * result. The action keeps no note of which one it started, so Complete and Stop deal with both.
 * Init must come before the archive methods, because they dereference the no-match sequence it
 * creates. The comparison settings arrive either from a fixed-size archive record or from the
 * editor's cells, and both routes end in the same mComparison that Run and the summary read.
 */
#include "actions/CheckVariableAction.h"

#include <cstring>

#include "actions/ActionArchive.h"
#include "actions/ActionFields.h"
#include "actions/ActionSequence.h"
#include "actions/NestedSequence.h"
#include "core/Archive.h"

namespace KS {

namespace {

// FillFields and ApplyFields address these rows by position, 0 to 5, so a row that is moved or
// inserted needs the same change in both.
const FieldInfo kFields[] = {
    {.id = 'WAIT', .label = nullptr, .type = FieldType::kBoolean},
    {.id = 'CVTV', .label = "Variable", .type = FieldType::kFloat},
    {.id = 'CVVL', .label = "Value", .type = FieldType::kFloat},
    {.id = 'CVEQ', .label = "Method", .type = FieldType::kStringList,
     .options = VariableComparison::sTestTypeNames, .optionCount = VariableComparison::kMethodCount},
    {.id = 'CLAT', .label = "Action to run on match", .type = FieldType::kActionObject},
    {.id = 'CELS', .label = "Action to run if no match", .type = FieldType::kActionObject},
};
constexpr size_t kFlagOffset = 40;

} // namespace

const ActionDescription CheckVariableAction::sDescription(
    'ATCV', "Compares two variables using the requested comparison method.", kFields);

void CheckVariableAction::Init()
{
    mMatch = NestedSequence::Create(GetPool());
    mNoMatch = NestedSequence::Create(GetPool());
    mComparison = VariableComparison::Record();
    mStoredFlag = 0;
}

void CheckVariableAction::Run()
{
    const VariableComparison::Record& c = mComparison;
    // Both operands are read here, once per run; a variable that changes while a branch is running
    // does not switch branches.
    if (VariableComparison::Holds(c.method, c.variable.Get(GetPool()), c.value.Get(GetPool()))) {
        NestedSequence::StartInCurrentContext(GetPool(), mMatch, "Variable Matched");
    } else {
        NestedSequence::StartInCurrentContext(GetPool(), mNoMatch, "Variable Not Matched");
    }
}

bool CheckVariableAction::Complete() const
{
    return NestedSequence::IsIdle(mMatch) && NestedSequence::IsIdle(mNoMatch);
}

void CheckVariableAction::Stop()
{
    NestedSequence::Stop(mMatch);
    NestedSequence::Stop(mNoMatch);
}

int32_t CheckVariableAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    if (!archive.Valid()) {
        return -1;
    }
    // Zeroed first, so bytes that neither Store nor the flag sets are archived as 0.
    uint8_t record[kRecordSize] = {};
    mComparison.Store(record);
    record[kFlagOffset] = mStoredFlag;
    const int32_t entry = archive->Add(kTypeIdentifier, parent, record, sizeof(record), true);
    if (entry < 0) {
        return entry;
    }
    if (mMatch.Valid()) {
        mMatch->Serialize(archive, entry, exportFlag);
    }
    // Wrapped in its own child so that the search for a sequence directly under the entry in
    // Deserialize finds the match branch and not this one.
    ActionArchive::WriteSequence(archive, kElseTag, entry, *mNoMatch, exportFlag);
    return entry;
}

void CheckVariableAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const size_t length = archive->GetLength(entry);
    // An entry without a payload leaves the comparison and the flag as they were.
    if (length > 0) {
        const auto* record = static_cast<const uint8_t*>(archive->Get(entry));
        mComparison.Load(record, length, GetPool());
        // The flag needs at least 41 bytes: a 40-byte record gives 0, a 48-byte one gives its byte
        // 40.
        mStoredFlag = length > kFlagOffset ? record[kFlagOffset] : 0;
    }
    const int32_t match = archive->FindChildIDByType(ActionSequence::kTypeIdentifier, entry);
    if (match >= 0 && mMatch.Valid()) {
        mMatch->Deserialize(archive, match);
    }
    ActionArchive::ReadSequence(archive, kElseTag, entry, *mNoMatch);
}

Handle<StringObject> CheckVariableAction::GetSummary()
{
    const char* variable = mComparison.variable.GetName(GetPool());
    const char* value = mComparison.value.GetName(GetPool());
    const char* method = VariableComparison::GetMethodName(mComparison.method);
    if (variable != nullptr && value != nullptr) {
        return FormatSummary("'%s' Is %s '%s'?", variable, method, value);
    }
    // A constant value is printed as a number. If the first operand names no variable the summary
    // is empty, even when the second one does.
    if (variable != nullptr) {
        return FormatSummary("'%s' Is %s %g?", variable, method, mComparison.value.Get(GetPool()));
    }
    return FormatSummary("%s", "");
}

void CheckVariableAction::FillFields(FieldInstance* cells)
{
    cells[0].value.boolValue = 1;  // always waits
    FillVariableOnlyCell(mComparison.variable, cells[1], kFields[1]);
    mComparison.value.InitFieldInstance(cells[2], kFields[2]);
    cells[3].value.intValue = mComparison.method;
    cells[4].value.id = mMatch.GetUniqueID();
    cells[5].value.id = mNoMatch.GetUniqueID();
}

void CheckVariableAction::ApplyFields(const FieldInstance* cells)
{
    // Cells 0, 4 and 5 are not read back: waiting is not a setting here, and the branches are only
    // shown by their IDs.
    mComparison.variable.UpdateByFieldInstance(cells[1], kFields[1], GetPool());
    mComparison.value.UpdateByFieldInstance(cells[2], kFields[2], GetPool());
    mComparison.method = cells[3].value.intValue;
}

} // namespace KS
