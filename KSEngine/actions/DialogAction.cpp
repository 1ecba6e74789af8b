/*
 * Turns one designer setting into a call on the target object's DialogFlowComponent: choose an
 * option, jump, start or pause. Init sets the defaults, Deserialize or ApplyFields replaces them,
 * and Run resolves the target and reads the choice value afresh at each execution. The same four
 * settings travel through the archive, the editor cells and the summary, so a new setting has to
 * be added to those methods as well as to kFields.
 */
#include "actions/DialogAction.h"

#include "actions/ActionArchive.h"
#include "actions/ActionFields.h"
#include "actions/DesignerNumber.h"
#include "actions/DialogFlowComponent.h"
#include "core/Archive.h"
#include "core/StringObject.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// Indices into the cell array; the order has to match kFields below, since FillFields and
// ApplyFields address cells by these numbers.
enum Cell : int32_t { kCellTarget, kCellOperation, kCellChoice, kCellLabel, kCellCount };

const char* const kOperationNames[] = {"Select Choice", "Jump to Label", "Start Dialog", "Pause Dialog"};
const int32_t kWhenSelecting[] = {DialogAction::kSelectChoice};
const int32_t kWhenJumping[] = {DialogAction::kJumpToLabel};

const FieldInfo kFields[kCellCount] = {
    {.id = 'TGTO', .label = "Target Object", .type = FieldType::kObjectReference},
    {.id = 'ACTN', .label = "Action", .type = FieldType::kStringList, .options = kOperationNames, .optionCount = 4},
    ShownIf({.id = 'BRCH', .label = "Choice", .type = FieldType::kInteger}, 'ACTN', kWhenSelecting),
    ShownIf({.id = 'LABL', .label = "Label", .type = FieldType::kString}, 'ACTN', kWhenJumping),
};

} // namespace

const ActionDescription DialogAction::sDescription('DIAL', "Control a Dialog Flow component", kFields);

void DialogAction::Init()
{
    mOperation = kSelectChoice;
    mChoice = ValueReference(0.0);
    mLabel.reset();
    mTarget = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
}

void DialogAction::Shutdown()
{
    mTarget.Clear();
    Action::Shutdown();
}

void DialogAction::Run()
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    const Handle<DialogFlowComponent> flow =
        target.Valid() ? target->GetComponent<DialogFlowComponent>() : Handle<DialogFlowComponent>();
    // A missing target, or one without a dialog flow, leaves nothing to drive, and the action ends
    // without effect.
    if (!flow.Valid()) {
        return;
    }
    switch (mOperation) {
    case kSelectChoice:
        // A choice value of 2.9 picks index 2 and -0.5 picks 0, while -1.2 gives -1, which
        // SelectBranchOption ignores.
        flow->SelectBranchOption(TruncateToInt32(mChoice.Get(GetPool())));
        break;
    case kJumpToLabel:
        // Null and empty differ here: an unset label passes null, which sends the flow to its
        // first block, while an empty one is treated as a label to find.
        flow->JumpToLabel(mLabel.has_value() ? mLabel->c_str() : nullptr);
        break;
    case kStartDialog:
        flow->SetRunning(true);
        break;
    case kPauseDialog:
        flow->SetRunning(false);
        break;
    default:
        break;
    }
}

int32_t DialogAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    ActionArchive::WriteObject(out, 'TGTO', entry, mTarget);
    ActionArchive::WriteChoice(out, 'ACTN', entry, mOperation);
    ActionArchive::WriteNumber(out, 'BRCH', entry, mChoice);
    if (mLabel.has_value() && !mLabel->empty()) {
        ActionArchive::WriteText(out, 'LABL', entry, mLabel->c_str());
    }
    return entry;
}

void DialogAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    const Archive& in = *archive;
    // Cleared first so that a target left by an earlier read is not carried over when the entry
    // has none.
    if (mTarget.Valid()) {
        mTarget->SetValue(GameObjectReference::kNone);
    }
    ActionArchive::ReadObject(in, 'TGTO', entry, GetPool(), mTarget);
    mOperation = ActionArchive::ReadChoice(in, 'ACTN', entry, kSelectChoice);
    ActionArchive::ReadNumber(in, 'BRCH', entry, GetPool(), mChoice);
    std::string label;
    if (ActionArchive::ReadText(in, 'LABL', entry, label)) {
        mLabel = label;
    }
}

Handle<StringObject> DialogAction::GetSummary()
{
    const char* target = GetGameObjectReferenceName(mTarget);
    Handle<StringObject> summary;
    switch (mOperation) {
    case kSelectChoice:
        // Truncated as in Run, so the number shown is the one that would be picked.
        summary = FormatSummary("Select choice %d from dialog %s.", TruncateToInt32(mChoice.Get(GetPool())), target);
        break;
    case kJumpToLabel:
        summary =
            FormatSummary("Jump to label %s in dialog %s.", mLabel.has_value() ? mLabel->c_str() : "(none)", target);
        break;
    case kStartDialog:
        summary = FormatSummary("Start dialog %s.", target);
        break;
    case kPauseDialog:
        summary = FormatSummary("Pause dialog %s.", target);
        break;
    default:
        // An operation with no wording of its own repeats the last summary made; the "%s" keeps
        // percent signs in that text from being read as formats.
        return FormatSummary("%s", mSummaryText.c_str());
    }
    mSummaryText = summary.Valid() ? summary->CString() : "";
    return summary;
}

void DialogAction::FillFields(FieldInstance* cells)
{
    cells[kCellTarget].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    cells[kCellOperation].value.intValue = mOperation;
    mChoice.InitFieldInstance(cells[kCellChoice], kFields[kCellChoice]);
    // The cell borrows mLabel's characters, so the label must not change while the cells are in
    // use.
    cells[kCellLabel].value.text = mLabel.has_value() && !mLabel->empty() ? mLabel->c_str() : nullptr;
}

void DialogAction::ApplyFields(const FieldInstance* cells)
{
    SetGameObjectReferenceFromObjectID(mTarget, cells[kCellTarget].value.objectID);
    mOperation = cells[kCellOperation].value.intValue;
    mChoice.UpdateByFieldInstance(cells[kCellChoice], kFields[kCellChoice], GetPool());
    // A null text leaves the label as it was, which matches FillFields giving null for an unset or
    // empty one.
    if (cells[kCellLabel].value.text != nullptr) {
        SetLabel(cells[kCellLabel].value.text);
    }
}

} // namespace KS
