/*
 * Makes a sequence wait until a comparison between a variable and a value holds. One comparison
 * record carries the variable, the value and the method; Complete evaluates it at each poll, the
 * archive stores it as a single block, and the editor cells edit its parts. Init puts the record
 * back to its defaults.
 */
#include "actions/WaitForVariableAction.h"

#include "actions/ActionFields.h"
#include "core/Archive.h"

namespace KS {

namespace {

const FieldInfo kFields[] = {
    {.id = 'WTVR', .label = "Variable", .type = FieldType::kFloat},
    {.id = 'WTVL', .label = "Value to wait for", .type = FieldType::kFloat},
    {.id = 'WTEQ', .label = "Comparison", .type = FieldType::kStringList,
     .options = VariableComparison::sTestTypeNames, .optionCount = VariableComparison::kMethodCount},
};

} // namespace

const ActionDescription WaitForVariableAction::sDescription(
    'ATWV', "Waits until a variable equals a specific value before continuing.", kFields);

void WaitForVariableAction::Init()
{
    mComparison = VariableComparison::Record();
}

bool WaitForVariableAction::Complete() const
{
    const VariableComparison::Record& c = mComparison;
    // Both sides are fetched again at each poll, so a change to either one during the wait counts.
    return VariableComparison::Holds(c.method, c.variable.Get(GetPool()), c.value.Get(GetPool()));
}

int32_t WaitForVariableAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    if (!archive.Valid()) {
        return -1;
    }
    uint8_t record[VariableComparison::Record::kSize];
    mComparison.Store(record);
    return archive->Add(kTypeIdentifier, parent, record, sizeof(record), true);
}

void WaitForVariableAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const size_t length = archive->GetLength(entry);
    // The stored length is passed on with the bytes, so Load knows where a short record ends. An
    // empty payload leaves the comparison as it was.
    if (length > 0) {
        mComparison.Load(static_cast<const uint8_t*>(archive->Get(entry)), length, GetPool());
    }
}

Handle<StringObject> WaitForVariableAction::GetSummary()
{
    const char* name = mComparison.variable.GetName(GetPool());
    // Without a name the summary is an empty text, and a null pointer never reaches the %s below.
    if (name == nullptr) {
        return FormatSummary("%s", "");
    }
    return FormatSummary("Wait until '%s' = %g", name, mComparison.value.Get(GetPool()));
}

void WaitForVariableAction::FillFields(FieldInstance* cells)
{
    // Cells follow the order of kFields: 0 variable, 1 value, 2 comparison. The method number
    // serves directly as the choice in the list of test names.
    FillVariableOnlyCell(mComparison.variable, cells[0], kFields[0]);
    mComparison.value.InitFieldInstance(cells[1], kFields[1]);
    cells[2].value.intValue = mComparison.method;
}

void WaitForVariableAction::ApplyFields(const FieldInstance* cells)
{
    mComparison.variable.UpdateByFieldInstance(cells[0], kFields[0], GetPool());
    mComparison.value.UpdateByFieldInstance(cells[1], kFields[1], GetPool());
    mComparison.method = cells[2].value.intValue;
}

} // namespace KS
