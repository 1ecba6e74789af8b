/*
 * Puts the text found under a key into the target's text box and can hold the action open until
 * the box has shown it all. Run looks the box up and lets TextDatabaseKeys show the key; Complete
 * looks it up again on each waiting call. Loading also gathers the assets behind the key, held
 * until the next load or Shutdown. The inspector edits two things at once: the key, which belongs
 * to the action, and the entry's text, which belongs to the database.
 */
#include "actions/SetTextAction.h"

#include <cstring>

#include "actions/ActionArchive.h"
#include "components/TextComponent.h"
#include "components/TextDatabaseKeys.h"
#include "core/Archive.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "data/AddressableString.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// These index both sFields and the inspector cells, so their order must match the table below.
enum Cell : int32_t { kCellWait, kCellTarget, kCellKey, kCellText, kCellCount };

// Not const: Describe points the key's suggestions at the current database's keys.
FieldInfo sFields[kCellCount] = {
    {.id = 'WAIT', .label = nullptr, .type = FieldType::kBoolean},
    {.id = 'STTB', .label = "Target text box", .type = FieldType::kObjectReference},
    {.id = 'STKY', .label = "Text key", .type = FieldType::kAutocompleteString},
    {.id = 'STTX', .label = "Text", .type = FieldType::kMultilineString},
};

constexpr size_t kRecordSize = 16;
constexpr size_t kWaitByte = 8;

} // namespace

const ActionDescription SetTextAction::sDescription('ATST', "Displays text in a text box.", sFields);

void SetTextAction::Init()
{
    mKey.clear();
    mTarget = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mWait = false;
}

void SetTextAction::Shutdown()
{
    mTarget.Clear();
    mPreloaded.clear();
    Action::Shutdown();
}

const StructDescription* SetTextAction::Describe() const
{
    // Refreshed on each call because the current database may have changed. The table is static,
    // so all actions of this type share the suggestions set here.
    TextDatabaseKeys::FillOptions(sFields[kCellKey], GetPool());
    return Action::Describe();
}

Handle<TextComponent> SetTextAction::TargetTextBox() const
{
    Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    return target.Valid() ? target->GetComponent<TextComponent>() : Handle<TextComponent>();
}

void SetTextAction::Run()
{
    Handle<TextComponent> box = TargetTextBox();
    if (!box.Valid()) {
        return;
    }
    TextDatabaseKeys::ShowKey(*box, mKey, GetOwnerObjectID(), GetPool());
}

bool SetTextAction::Complete() const
{
    if (!mWait) {
        return true;
    }
    Handle<TextComponent> box = TargetTextBox();
    // A missing box counts as finished; otherwise a waiting action whose target has gone would
    // never complete.
    return !box.Valid() || box->AllTextShown();
}

int32_t SetTextAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool) const
{
    // Zeroed first so that bytes 9 to 15, after the wait flag, have a fixed value in the archive.
    uint8_t record[kRecordSize] = {};
    const uint64_t target = mTarget.Valid() ? mTarget->GetValue() : 0;
    std::memcpy(record, &target, sizeof(target));
    record[kWaitByte] = mWait ? 1 : 0;
    const int32_t entry = ActionArchive::AddPackedEntry(archive, kTypeIdentifier, parent, record, sizeof(record));
    if (entry >= 0 && !mKey.empty()) {
        ActionArchive::WriteText(*archive, 'STTI', entry, mKey.c_str());
    }
    return entry;
}

void SetTextAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    // Cleared ahead of the early returns, so assets held for the earlier key are let go even when
    // nothing is read.
    mPreloaded.clear();
    if (!archive.Valid()) {
        return;
    }
    const Archive& in = *archive;
    // Read only as far as the payload goes: the target needs 8 bytes, the wait flag one more.
    const uint8_t* record = GetArchivePayload(in, entry, sizeof(uint64_t));
    if (record == nullptr) {
        return;
    }
    uint64_t target = 0;
    // Copied rather than cast, since a byte payload need not be aligned for a uint64_t.
    std::memcpy(&target, record, sizeof(target));
    if (mTarget.Valid()) {
        mTarget->SetValue(target);
    }
    // An 8-byte payload fails this test and leaves mWait as it was; one of 9 bytes passes,
    // although Serialize writes 16.
    if (GetArchivePayload(in, entry, kWaitByte + 1) != nullptr) {
        mWait = record[kWaitByte] != 0;
    }
    // Serialize writes no 'STTI' child for an empty key, so the old key must go first for a
    // missing child to read back as empty.
    mKey.clear();
    ActionArchive::ReadText(in, 'STTI', entry, mKey);
    TextDatabaseKeys::CollectAssets(mKey, mPreloaded, GetPool());
}

Handle<StringObject> SetTextAction::GetSummary()
{
    return FormatSummary("Set %s text to %s ", GetGameObjectReferenceName(mTarget), mKey.c_str());
}

void SetTextAction::FillFields(FieldInstance* cells)
{
    cells[kCellWait].value.boolValue = mWait ? 1 : 0;
    cells[kCellTarget].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    cells[kCellKey].value.text = mKey.c_str();
    Handle<TextDatabase> database = TextDatabaseKeys::Current(GetPool());
    mShownText = database.Valid() ? database->GetText(mKey.c_str()) : "";
    cells[kCellText].value.text = mShownText.c_str();
}

void SetTextAction::ApplyFields(const FieldInstance* cells)
{
    mWait = cells[kCellWait].value.boolValue != 0;
    SetGameObjectReferenceFromObjectID(mTarget, cells[kCellTarget].value.objectID);
    // Copied before mKey changes: the cell may still hold the pointer FillFields took from mKey,
    // which assigning mKey could invalidate. A null cell reads as an empty key.
    const std::string key = cells[kCellKey].value.text != nullptr ? cells[kCellKey].value.text : "";
    // mKey still holds the previous key here, so the call sees both the new and the old one.
    // Assigning mKey first would pass the same key twice.
    TextDatabaseKeys::WriteEditedText(key, cells[kCellText].value.text, mKey, GetPool());
    mKey = key;
}

} // namespace KS
