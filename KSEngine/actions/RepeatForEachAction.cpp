/*
 * Runs one nested sequence once for each row of a list or each child of an object, one after the
 * other. Run starts the first element and then calls Update, which moves on through StepRows or
 * StepChildren whenever the sequence is idle. They share mPosition, the zero-based element being
 * run, where -1 means that nothing is left to do. The index variable gets the position plus one
 * before each start, so the actions read a one-based index. In child mode the actions also run in
 * a context whose current object is that child.
 */
#include "actions/RepeatForEachAction.h"

#include <algorithm>

#include "actions/ActionArchive.h"
#include "actions/ActionContext.h"
#include "actions/ActionFields.h"
#include "actions/ActionSequence.h"
#include "actions/NestedSequence.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "data/GameObjectReference.h"
#include "data/ListDatabase.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

const char* const kModeNames[] = {"Repeat for each item in a list", "Repeat for each child under an object"};
const int32_t kListMode[] = {RepeatForEachAction::kEachRow};
const int32_t kChildMode[] = {RepeatForEachAction::kEachChild};

// FillFields and ApplyFields address the cells by their position in this table, from 0 for 'WAIT'
// to 5 for 'RPAT', so a field that moves here must move there too. The list and the parent object
// each depend on the mode that uses them.
const FieldInfo kFields[] = {
    {.id = 'WAIT', .label = nullptr, .type = FieldType::kBoolean},
    {.id = 'MODE', .label = "Mode", .type = FieldType::kStringList, .options = kModeNames, .optionCount = 2},
    {.id = 'RPLT', .label = "List to run on", .type = FieldType::kListReference, .showIfField = 'MODE',
     .showIfValues = kListMode, .showIfValueCount = 1},
    {.id = 'RPOB', .label = "Parent object", .type = FieldType::kObjectReference, .showIfField = 'MODE',
     .showIfValues = kChildMode, .showIfValueCount = 1},
    {.id = 'RPVA', .label = "Variable to store current index", .type = FieldType::kFloat},
    {.id = 'RPAT', .label = "Actions to run", .type = FieldType::kActionObject},
};

const char kDefaultSummary[] = "Repeat for each list element or object child";

} // namespace

const ActionDescription RepeatForEachAction::sDescription(
    'ATRL', "Repeats an action on every element of a list or child of an object.", kFields);

void RepeatForEachAction::Init()
{
    mSequence = NestedSequence::Create(GetPool());
    mMode = kEachRow;
    mList = ListReference();
    mParent = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mIndexVariable = ValueReference(0.0);
    mWait = true;
    mPosition = -1;
    mSummaryText = kDefaultSummary;
}

// An empty list, a parent without children or a source that does not resolve leaves mPosition at
// -1, so nothing starts and the index variable keeps its value.
void RepeatForEachAction::Run()
{
    mPosition = -1;
    if (mMode == kEachChild) {
        const Handle<GameObject> parent = ResolveGameObjectReference(mParent);
        if (parent.Valid() && parent->GetChildCount() > 0) {
            mPosition = 0;
            mIndexVariable.Set(1.0, GetPool());
            ActionContext context = NestedSequence::CopyCurrentContext(GetPool());
            // Only this copy of the context is changed, so the child becomes the current object
            // for the nested run and not for the sequence this action belongs to.
            context.currentObjectID = parent->GetChildren().front()->GetIdentifier();
            NestedSequence::StartInContext(GetPool(), mSequence, kRunName, context);
        }
    } else if (mMode == kEachRow) {
        const Handle<ListDatabase> lists = mList.GetSourceDatabase(GetPool());
        if (lists.Valid() && lists->GetListRowCount(mList.GetListID()) > 0) {
            mPosition = 0;
            mIndexVariable.Set(1.0, GetPool());
            NestedSequence::StartInCurrentContext(GetPool(), mSequence, kRunName);
        }
    }
    // If the first run has already ended, this goes on to the next elements in the same step
    // instead of waiting for a later Update.
    Update();
}

void RepeatForEachAction::Update()
{
    // A run still going must finish first, and a negative position means there is no repeat to
    // continue.
    if (!NestedSequence::IsIdle(mSequence) || mPosition < 0) {
        return;
    }
    if (mMode == kEachRow) {
        StepRows();
    } else {
        StepChildren();
    }
}

// Starts rows until one takes time or the rows run out. With 3 rows whose runs end at once, Run
// has done position 0; the loop does 1 and 2, setting the variable to 2 and 3, then reaches 3,
// which is not below 3, and sets mPosition to -1. The variable is left at 3.
void RepeatForEachAction::StepRows()
{
    const Handle<ListDatabase> lists = mList.GetSourceDatabase(GetPool());
    const int32_t rows = lists.Valid() ? lists->GetListRowCount(mList.GetListID()) : 0;
    while (NestedSequence::IsIdle(mSequence) && mPosition >= 0) {
        ++mPosition;
        if (mPosition < rows) {
            mIndexVariable.Set(double(mPosition) + 1.0, GetPool());
            NestedSequence::StartInCurrentContext(GetPool(), mSequence, kRunName);
        } else {
            mPosition = -1;
        }
    }
}

void RepeatForEachAction::StepChildren()
{
    // Resolved anew on each call, so a parent that has gone since the last step counts as having
    // no children and the repeat ends.
    const Handle<GameObject> parent = ResolveGameObjectReference(mParent);
    ActionContext context = NestedSequence::CopyCurrentContext(GetPool());
    // Also the upper limit for this call: without it, runs that each add a child and end at once
    // would keep the loop going forever. If there were 5 children and the run at position 1 leaves
    // only 2, the next position, 2, is not below min(5, 2) and the repeat ends.
    const int32_t children = parent.Valid() ? parent->GetChildCount() : 0;
    while (NestedSequence::IsIdle(mSequence) && mPosition >= 0) {
        ++mPosition;
        // Runs may have removed children since the count was taken.
        if (mPosition < std::min(children, parent.Valid() ? parent->GetChildCount() : 0)) {
            mIndexVariable.Set(double(mPosition) + 1.0, GetPool());
            context.currentObjectID = parent->GetChildren()[size_t(mPosition)]->GetIdentifier();
            NestedSequence::StartInContext(GetPool(), mSequence, kRunName, context);
        } else {
            mPosition = -1;
        }
    }
}

bool RepeatForEachAction::Complete() const
{
    // Both tests are needed: the sequence is also idle between two elements, and mPosition alone
    // says nothing about a run still in progress.
    return NestedSequence::IsIdle(mSequence) && mPosition == -1;
}

void RepeatForEachAction::Stop()
{
    NestedSequence::Stop(mSequence);
}

int32_t RepeatForEachAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    if (entry < 0) {
        return entry;
    }
    AddChildFlag(*archive, 'WAIT', entry, mWait);
    AddChildReference(*archive, 'RPVA', entry, mIndexVariable);
    ActionArchive::WriteList(*archive, 'RPLT', entry, mList);
    AddChildValue(*archive, 'MODE', entry, mMode);
    ActionArchive::WriteObject(*archive, 'RPOB', entry, mParent);
    ActionArchive::WriteSequence(archive, kSequenceTag, entry, *mSequence, exportFlag);
    return entry;
}

void RepeatForEachAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    mWait = ReadChildFlag(*archive, 'WAIT', entry, true);
    // Row mode is set before the read so that a mode from earlier use of this object is not what
    // the read starts from; mParent and mList are reset for the same reason.
    mMode = kEachRow;
    ReadChildValue(*archive, 'MODE', entry, mMode);
    if (mParent.Valid()) {
        mParent->SetValue(0);  // a missing child gives no object
    }
    ActionArchive::ReadObject(*archive, 'RPOB', entry, GetPool(), mParent);
    mIndexVariable = ReadChildReference(*archive, 'RPVA', entry, 0.0, GetPool());
    mList = ListReference();
    ActionArchive::ReadList(*archive, 'RPLT', entry, GetPool(), mList);
    ActionArchive::ReadSequence(archive, kSequenceTag, entry, *mSequence);
}

// mSummaryText is replaced only when the parent or the list name can be found. Otherwise the last
// text stays, which after Init is the default one.
Handle<StringObject> RepeatForEachAction::GetSummary()
{
    if (mMode == kEachChild) {
        const Handle<GameObject> parent = ResolveGameObjectReference(mParent);
        if (parent.Valid()) {
            mSummaryText = std::string("Repeat for each child in ") +
                           (parent->GetName().Valid() ? parent->GetName()->CString() : "");
        }
    } else if (mMode == kEachRow && mList.GetListID() != 0) {
        const Handle<ListDatabase> lists = mList.GetSourceDatabase(GetPool());
        const char* name = lists.Valid() ? lists->GetListName(mList.GetListID()) : nullptr;
        if (name != nullptr) {
            mSummaryText = std::string("Repeat for each element in ") + name;
        }
    }
    // The text goes in as an argument, not as the format, so a percent sign in an object's or
    // list's name is printed as it is.
    return FormatSummary("%s", mSummaryText.c_str());
}

void RepeatForEachAction::FillFields(FieldInstance* cells)
{
    cells[0].value.boolValue = mWait ? 1 : 0;
    cells[1].value.intValue = mMode;
    mList.InitFieldInstance(cells[2], kFields[2]);
    cells[3].value.objectID = GetObjectIDFromReference(mParent, GetPool());
    FillVariableOnlyCell(mIndexVariable, cells[4], kFields[4]);
    cells[5].value.id = mSequence.GetUniqueID();
}

// Both the list and the parent are taken over whatever the mode, so the setting of the mode not in
// use is kept too. Cell 5, the sequence's ID, is not read back.
void RepeatForEachAction::ApplyFields(const FieldInstance* cells)
{
    mWait = cells[0].value.boolValue != 0;
    mMode = cells[1].value.intValue;
    mList.UpdateByFieldInstance(cells[2], kFields[2], GetPool());
    SetGameObjectReferenceFromObjectID(mParent, cells[3].value.objectID);
    mIndexVariable.UpdateByFieldInstance(cells[4], kFields[4], GetPool());
}

} // namespace KS
