/*
 * Picks one branch by comparing a variable with the case values in list order, then starts it as a
 * nested sequence. Run records the choice in mChosen, and Complete and Stop work on that branch
 * alone. Init must come first, because archive code dereferences the otherwise branch it creates.
 * Each case keeps its value and branch together in memory and in the archive, while the editor
 * shows them as two parallel lists that are joined again when fields are applied.
 */
#include "actions/CaseStatementAction.h"

#include <algorithm>

#include "actions/ActionArchive.h"
#include "actions/ActionFields.h"
#include "actions/ActionSequence.h"
#include "actions/NestedSequence.h"
#include "actions/VariableComparison.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"

namespace KS {

namespace {

const FieldInfo kFields[] = {
    {.id = 'CSTV', .label = "Variable", .type = FieldType::kFloat},
    {.id = 'CSVR', .label = "Values", .type = FieldType::kFloat,
     .maxElementCount = CaseStatementAction::kMaxShownCases},
    {.id = 'CSAN', .label = "Actions", .type = FieldType::kActionObject,
     .maxElementCount = CaseStatementAction::kMaxShownCases},
    {.id = 'CSOW', .label = "Otherwise", .type = FieldType::kActionObject},
};

// Elements a list cell holds, within its capacity.
int32_t UsedElements(const FieldInstance& cell)
{
    // A count of 300 with a capacity of 256 gives 256, a negative count gives 0, and so does a
    // missing element array.
    return cell.value.elements != nullptr ? std::clamp(cell.elementCount, 0, cell.elementCapacity) : 0;
}

} // namespace

const ActionDescription CaseStatementAction::sDescription('ATSW', "Checks a variable against several possible values.",
                                                          kFields);

void CaseStatementAction::Init()
{
    mVariable = ValueReference(0.0);
    mCases.clear();
    mOtherwise = NestedSequence::Create(GetPool());
    mChosen = Handle<ActionSequence>();
    mRan = false;
}

Handle<ActionSequence> CaseStatementAction::AddCase(const ValueReference& value)
{
    mCases.push_back(Case{NestedSequence::Create(GetPool()), value});
    return mCases.back().sequence;
}

void CaseStatementAction::Run()
{
    const double variable = mVariable.Get(GetPool());
    // The otherwise branch stands unless a case replaces it below.
    mChosen = mOtherwise;
    for (const Case& entry : mCases) {
        // The first match wins: with values 1, 2, 2 and a variable of 2, the second case runs and
        // the third is not evaluated.
        if (VariableComparison::NearlyEqual(variable, entry.value.Get(GetPool()))) {
            mChosen = entry.sequence;
            break;
        }
    }
    mRan = true;
    NestedSequence::StartInCurrentContext(GetPool(), mChosen, "Case Check");
}

bool CaseStatementAction::Complete() const
{
    return mRan && NestedSequence::IsIdle(mChosen);
}

void CaseStatementAction::Stop()
{
    // Branches that were not chosen are left alone.
    NestedSequence::Stop(mChosen);
}

int32_t CaseStatementAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    if (entry < 0) {
        return entry;
    }
    AddChildReference(*archive, 'CSTV', entry, mVariable);
    ActionArchive::WriteSequence(archive, kOtherwiseTag, entry, *mOtherwise, exportFlag);
    const int32_t cases = archive->AddMarker(kCasesTag, entry);
    if (cases < 0) {
        // The entry is still returned, since the variable and the otherwise branch are already
        // stored under it.
        return entry;
    }
    for (const Case& branch : mCases) {
        // The branch is nested under its own value record, so a case whose branch is null still
        // stores its value and does not shift the others.
        const int32_t child = AddChildValue(*archive, kCaseTag, cases, branch.value.SerializeToInfo());
        if (child >= 0 && branch.sequence.Valid()) {
            branch.sequence->Serialize(archive, child, exportFlag);
        }
    }
    return entry;
}

void CaseStatementAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    mVariable = ReadChildReference(*archive, 'CSTV', entry, 0.0, GetPool());
    ActionArchive::ReadSequence(archive, kOtherwiseTag, entry, *mOtherwise);
    // Cleared before the marker is looked up, so an entry without one ends with no cases rather
    // than the previous ones.
    mCases.clear();
    const int32_t cases = archive->FindChildIDByType(kCasesTag, entry);
    if (cases < 0) {
        return;
    }
    const int32_t count = archive->GetChildCount(cases);
    mCases.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t child = archive->GetChildID(cases, i);
        const uint8_t* payload = GetArchivePayload(*archive, child, ValueReference::Info::kStoredSize);
        ValueReference value;
        // A record that is missing or too short leaves the value at its default, but the case is
        // still added, so its branch and the order of the list survive.
        if (payload != nullptr) {
            const ValueReference::Info info = ValueReference::Info::Load(payload);
            value.DeserializeFromInfo(&info, GetPool());
        }
        const Handle<ActionSequence> branch = AddCase(value);
        // Without a stored sequence the case keeps the new empty branch from AddCase.
        const int32_t stored = archive->FindChildIDByType(ActionSequence::kTypeIdentifier, child);
        if (stored >= 0) {
            branch->Deserialize(archive, stored);
        }
    }
}

Handle<StringObject> CaseStatementAction::GetSummary()
{
    const char* name = mVariable.GetName(GetPool());
    if (name == nullptr) {
        return FormatSummary("%s", "");
    }
    return FormatSummary("Case Check '%s' (%g)", name, mVariable.Get(GetPool()));
}

void CaseStatementAction::FillFields(FieldInstance* cells)
{
    FillVariableOnlyCell(mVariable, cells[0], kFields[0]);
    FieldInstance& values = cells[1];
    FieldInstance& actions = cells[2];
    // Both lists get the same length so that element i of each belongs to case i; three cases with
    // room for 256 in both cells show three.
    const int32_t shown = std::min({int32_t(mCases.size()), actions.elementCapacity, values.elementCapacity});
    actions.elementCount = shown;
    values.elementCount = shown;
    for (int32_t i = 0; i < shown; ++i) {
        // The cell carries only the branch's unique id, which ApplyFields uses to find the
        // sequence again.
        actions.value.elements[i].value.id = mCases[size_t(i)].sequence.GetUniqueID();
        mCases[size_t(i)].value.InitFieldInstance(values.value.elements[i], kFields[1]);
    }
    cells[3].value.id = mOtherwise.GetUniqueID();
}

void CaseStatementAction::ApplyFields(const FieldInstance* cells)
{
    mVariable.UpdateByFieldInstance(cells[0], kFields[0], GetPool());
    const FieldInstance& values = cells[1];
    const FieldInstance& actions = cells[2];
    // The actions list alone sets how many cases there are; the values list only supplies numbers.
    const size_t wanted = size_t(UsedElements(actions));
    if (wanted > mCases.size()) {
        while (mCases.size() < wanted) {
            // Added cases start with a constant 0 and an empty branch; the value loop below then
            // fills in the edited number.
            AddCase(ValueReference(0.0));
        }
    } else if (wanted < mCases.size()) {
        // Cases were removed or reordered: the cells say which branch goes where.
        std::vector<Handle<ActionSequence>> order(wanted);
        for (size_t i = 0; i < wanted; ++i) {
            // With branches A, B, C and cells naming C, A, the order becomes C, A and B is
            // dropped. It is gathered in full before the resize and the writes, because each
            // lookup reads the old list.
            order[i] = TakeEditedSequence(i, actions.value.elements[i].value.id);
        }
        mCases.resize(wanted);
        for (size_t i = 0; i < wanted; ++i) {
            mCases[i].sequence = order[i];
        }
    }
    // A negative capacity is raised to 0 first, as converting it to size_t would give a huge
    // number.
    const size_t editedValues = std::min(wanted, size_t(std::max(values.elementCapacity, 0)));
    for (size_t i = 0; i < editedValues && values.value.elements != nullptr; ++i) {
        mCases[i].value.UpdateByFieldInstance(values.value.elements[i], kFields[1], GetPool());
    }
}

Handle<ActionSequence> CaseStatementAction::TakeEditedSequence(size_t index, uint64_t uniqueID) const
{
    const Handle<ActionSequence>& current = mCases[index].sequence;
    // An unchanged position keeps its handle and needs no lookup by id.
    if (current.Valid() && current.GetUniqueID() == uniqueID) {
        return current;
    }
    return NestedSequence::FromUniqueID(uniqueID);
}

} // namespace KS
