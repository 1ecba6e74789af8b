/*
 * Switches the current text database by name, either setting it or pushing it, through the pool's
 * TextDatabaseManager. The action stores just the name and the set type, and looks the manager up
 * at each use. The inspector shows the name as a position in the manager's list: Describe
 * publishes the list, FillFields turns the name into an index and ApplyFields turns the index
 * back. The list must keep its order between those calls for a pick to land on the intended name.
 */
#include "actions/SetTextDatabaseAction.h"

#include "actions/ActionArchive.h"
#include "core/Archive.h"
#include "core/RootServices.h"
#include "data/TextDatabase.h"
#include "data/TextDatabaseManager.h"

namespace KS {

namespace {

// Positions match SetType, 0 for kSet and 1 for kPush, because the cell's number is stored in
// mSetType unchanged.
const char* const kSetTypeNames[] = {"Set database", "Push database on stack"};

// Not const: Describe fills the name options with the loaded databases.
FieldInfo sFields[] = {
    {.id = 'TDBS', .label = "New text database name", .type = FieldType::kStringList},
    {.id = 'TDBT', .label = "Set type", .type = FieldType::kStringList, .options = kSetTypeNames, .optionCount = 2},
};

} // namespace

const ActionDescription SetTextDatabaseAction::sDescription('ATDB', "Sets the current text database.", sFields);

void SetTextDatabaseAction::Init()
{
    mName = TextDatabase::kDefaultName;
    mSetType = kSet;
}

const StructDescription* SetTextDatabaseAction::Describe() const
{
    FieldInfo& names = sFields[0];
    // The table is static, so without this reset it would go on pointing at an earlier list when
    // no manager is found.
    names.options = nullptr;
    names.optionCount = 0;
    if (Handle<TextDatabaseManager> manager = RootServices::Of<TextDatabaseManager>(GetPool()); manager.Valid()) {
        names.options = manager->GetTextDatabaseList();
        // A null list forces the count to 0, so the options are not indexed through a null
        // pointer.
        names.optionCount = names.options != nullptr ? manager->GetTextDatabaseCount() : 0;
    }
    return Action::Describe();
}

void SetTextDatabaseAction::Run()
{
    Handle<TextDatabaseManager> manager = RootServices::Of<TextDatabaseManager>(GetPool());
    if (!manager.Valid()) {
        return;
    }
    if (mSetType == kPush) {
        manager->PushTextDatabase(mName.c_str());
    } else if (mSetType == kSet) {
        manager->SetCurrentTextDatabase(mName.c_str());
    }
}

int32_t SetTextDatabaseAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool) const
{
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    if (entry >= 0) {
        ActionArchive::WriteChoice(*archive, 'TDBT', entry, mSetType);
        ActionArchive::WriteText(*archive, 'DBTX', entry, mName.c_str());
    }
    return entry;
}

void SetTextDatabaseAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    mSetType = ActionArchive::ReadChoice(*archive, 'TDBT', entry, kSet);
    // If no name can be read, the default name replaces whatever the action held before the load.
    if (!ActionArchive::ReadText(*archive, 'DBTX', entry, mName)) {
        mName = TextDatabase::kDefaultName;
    }
}

Handle<StringObject> SetTextDatabaseAction::GetSummary()
{
    return FormatSummary("Set text database to '%s', using action %i", mName.c_str(), mSetType);
}

void SetTextDatabaseAction::FillFields(FieldInstance* cells)
{
    Handle<TextDatabaseManager> manager = RootServices::Of<TextDatabaseManager>(GetPool());
    cells[0].value.intValue = manager.Valid() ? manager->GetTextDatabaseIndex(mName.c_str()) : -1;
    cells[1].value.intValue = mSetType;
}

void SetTextDatabaseAction::ApplyFields(const FieldInstance* cells)
{
    Handle<TextDatabaseManager> manager = RootServices::Of<TextDatabaseManager>(GetPool());
    const char** names = manager.Valid() ? manager->GetTextDatabaseList() : nullptr;
    // Without a list an index cannot be turned into a name, so mName stays and just the set type
    // is taken.
    if (names != nullptr) {
        int32_t index = cells[0].value.intValue;
        // With three databases, 0 to 2 are kept while -1 and 3 become 0. Applying cells without a
        // valid pick therefore changes mName to the first listed name.
        if (index < 0 || index >= manager->GetTextDatabaseCount()) {
            index = 0;
        }
        mName = names[index];
    }
    mSetType = cells[1].value.intValue;
}

} // namespace KS
