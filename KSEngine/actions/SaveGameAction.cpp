/*
 * Carries out one of four save-slot operations by passing the slot number and pool to the
 * save-game manager. Run does the work and sets the completion flag within the same call, so a
 * known operation does not need a later update to finish. Update matters after Deserialize, which
 * leaves the flag down until either of the two raises it. The operation is kept as a plain number
 * shared by the editor list, the archive and the switch in Run.
 */
#include "actions/SaveGameAction.h"

#include "actions/ActionArchive.h"
#include "actions/DesignerNumber.h"
#include "core/Archive.h"
#include "core/RootServices.h"
#include "project/SaveGameManager.h"

namespace KS {

namespace {

// The position in this list is the stored operation: entry 2, "Load Meta Data", is kLoadMetaData.
// Reordering it would change what the editor selects.
const char* const kOperations[] = {"Save Game", "Restore Game", "Load Meta Data", "Delete Slot"};

// FillFields and ApplyFields address the cells by position, 0 to 2, so this order and theirs must
// change together.
const FieldInfo kFields[] = {
    {.id = 'WAIT', .type = FieldType::kBoolean},
    {.id = 'OPER', .label = "Operation", .type = FieldType::kStringList, .options = kOperations, .optionCount = 4},
    {.id = 'SLOT', .label = "Slot", .type = FieldType::kInteger},
};

} // namespace

const ActionDescription SaveGameAction::sDescription('SAVE', "Save a game in progress or Restore a saved game.",
                                                     kFields);

void SaveGameAction::Init()
{
    mSlot = ValueReference(0.0);
    mWait = true;
    // An action that has not run yet counts as finished.
    mComplete = true;
    mOperation = kSave;
}

void SaveGameAction::Run()
{
    mComplete = false;
    Handle<SaveGameManager> saves = RootServices::Of<SaveGameManager>(GetPool());
    // The slot may come from a variable and is read at each run. The fraction is dropped, not
    // rounded: 2.9 gives slot 2.
    const int32_t slot = TruncateToInt32(mSlot.Get(GetPool()));
    const int32_t pool = GetPool();
    switch (mOperation) {
    case kSave:
        if (saves.Valid()) {
            saves->Save(slot, SaveGameManager::kSaveVariables, pool);
        }
        break;
    case kRestore:
        if (saves.Valid()) {
            saves->Restore(slot, pool);
        }
        break;
    case kLoadMetaData:
        if (saves.Valid()) {
            saves->Load(slot, pool);
        }
        break;
    case kDelete:
        if (saves.Valid()) {
            saves->Delete(slot, pool);
        }
        break;
    default:
        // An unknown operation never completes.
        return;
    }
    // Reached with or without a manager, so a missing one does not hold up a waiting sequence.
    mComplete = true;
}

void SaveGameAction::Update()
{
    // The range check keeps an unknown operation incomplete here too, in line with the default
    // case of Run.
    if (mOperation >= kSave && mOperation <= kDelete) {
        mComplete = true;
    }
}

int32_t SaveGameAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    if (entry >= 0) {
        ActionArchive::WriteNumber(*archive, 'SLOT', entry, mSlot);
        ActionArchive::WriteFlag(*archive, 'WAIT', entry, mWait);
        ActionArchive::WriteChoice(*archive, 'OPER', entry, mOperation);
    }
    return entry;
}

void SaveGameAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    // Reset first, so that an entry without a slot does not keep the one held before.
    mSlot = ValueReference(0.0);
    ActionArchive::ReadNumber(*archive, 'SLOT', entry, GetPool(), mSlot);
    mWait = ActionArchive::ReadFlag(*archive, 'WAIT', entry, true);
    mOperation = ActionArchive::ReadChoice(*archive, 'OPER', entry, kSave);
    mComplete = false;
}

Handle<StringObject> SaveGameAction::GetSummary()
{
    // Truncated in the same way as in Run, so the text names the slot a run would use at this
    // moment.
    const int slot = int(TruncateToInt32(mSlot.Get(GetPool())));
    switch (mOperation) {
    case kSave:
        return FormatSummary("Save game in slot %d", slot);
    case kRestore:
        return FormatSummary("Restore game in slot %d", slot);
    case kLoadMetaData:
        return FormatSummary("Load meta data of slot %d", slot);
    case kDelete:
        return FormatSummary("Delete game in slot %d", slot);
    default:
        return FormatSummary("%s", "");
    }
}

void SaveGameAction::FillFields(FieldInstance* cells)
{
    cells[0].value.boolValue = mWait ? 1 : 0;
    cells[1].value.intValue = mOperation;
    mSlot.InitFieldInstance(cells[2], kFields[2]);
}

void SaveGameAction::ApplyFields(const FieldInstance* cells)
{
    mWait = cells[0].value.boolValue != 0;
    mOperation = cells[1].value.intValue;
    mSlot.UpdateByFieldInstance(cells[2], kFields[2], GetPool());
}

} // namespace KS
