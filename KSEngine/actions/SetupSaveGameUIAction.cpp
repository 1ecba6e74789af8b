/*
 * Turns the meta data of one save slot into the state of a menu entry. Run looks the slot up in
 * the save-game manager, decides whether it counts as filled, puts the two objects into opposite
 * states and writes the time text. The slot value and the three object references are set up by
 * Init, stored and restored under the same four identifiers, and copied to and from the field
 * cells by FillFields and ApplyFields. Init has to come first, since the references are created
 * there.
 */
#include "actions/SetupSaveGameUIAction.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "actions/ActionArchive.h"
#include "actions/DesignerNumber.h"
#include "components/TextComponent.h"
#include "core/Archive.h"
#include "core/RootServices.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "project/SaveGameManager.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// Indexes both kFields and the cells array, so the order here must match the order of the table
// below.
enum Cell : int32_t { kCellSlot, kCellFilled, kCellEmpty, kCellDate, kCellCount };

const FieldInfo kFields[kCellCount] = {
    {.id = 'SLOT', .label = "Slot", .type = FieldType::kInteger},
    {.id = 'FILL', .label = "Object to enable if slot is filled", .type = FieldType::kObjectReference},
    {.id = 'EMPY', .label = "Object to enable if slot is empty", .type = FieldType::kObjectReference},
    {.id = 'DATE', .label = "Time stamp text box", .type = FieldType::kObjectReference},
};

// Six 32-bit numbers of at most 11 characters, five separators and the terminator take 72 bytes,
// so the text is not cut off.
constexpr size_t kDateBufferSize = 256;

} // namespace

const ActionDescription SetupSaveGameUIAction::sDescription('SVUI', "Manipulate objects based on save game meta data.",
                                                            kFields);

void SetupSaveGameUIAction::Init()
{
    mSlot = ValueReference(0.0);
    mFilled = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mEmpty = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mDate = GameObjectReference::CreateMonitoredReference(0, GetPool());
}

// std::tm counts months from 0 and years from 1900, hence the two corrections: tm_mon 0, tm_mday 5
// and tm_year 124 at 9:03:07 give "1/5/2024 9:3:7". A time that localtime_r cannot convert gives
// an empty string.
std::string SetupSaveGameUIAction::FormatSaveTime(int64_t secondsSince1970)
{
    const std::time_t seconds = std::time_t(secondsSince1970);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return std::string();
    }
    char text[kDateBufferSize];
    std::snprintf(text, sizeof(text), "%d/%d/%d %d:%d:%d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

void SetupSaveGameUIAction::Run()
{
    SaveGameManager::MetaData meta;
    if (Handle<SaveGameManager> saves = RootServices::Of<SaveGameManager>(GetPool()); saves.Valid()) {
        // The slot value is evaluated on each run. Without a manager, meta keeps its default
        // contents.
        meta = saves->GetMetaData(TruncateToInt32(mSlot.Get(GetPool())));
    }
    // A filled slot needs both a time other than 0 and a type other than -1: with time 1000 and
    // type -1 the empty object is the one enabled.
    const bool filled = meta.time != 0 && meta.type != -1;
    // The empty object last, so one object named for both ends up showing the empty slot.
    if (Handle<GameObject> object = ResolveGameObjectReference(mFilled); object.Valid()) {
        object->SetEnabledFlag(filled);
    }
    if (Handle<GameObject> object = ResolveGameObjectReference(mEmpty); object.Valid()) {
        object->SetEnabledFlag(!filled);
    }
    Handle<GameObject> date = ResolveGameObjectReference(mDate);
    Handle<TextComponent> text = date.Valid() ? date->GetComponent<TextComponent>() : Handle<TextComponent>();
    if (text.Valid()) {
        // Depends on the time alone, not on filled. The temporary string lives until
        // SetTextDynamic returns, so its pointer holds for the whole call.
        text->SetTextDynamic(meta.time != 0 ? FormatSaveTime(meta.time).c_str() : "");
    }
}

int32_t SetupSaveGameUIAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    // A negative entry means that none was added; it goes back to the caller and nothing is
    // written.
    if (entry >= 0) {
        ActionArchive::WriteNumber(*archive, 'SLOT', entry, mSlot);
        ActionArchive::WriteObject(*archive, 'FILL', entry, mFilled);
        ActionArchive::WriteObject(*archive, 'EMPY', entry, mEmpty);
        ActionArchive::WriteObject(*archive, 'DATE', entry, mDate);
    }
    return entry;
}

void SetupSaveGameUIAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    // Starting from the constant 0 keeps a slot set before this call from carrying over.
    mSlot = ValueReference(0.0);
    ActionArchive::ReadNumber(*archive, 'SLOT', entry, GetPool(), mSlot);
    // A reference the entry lacks names no object.
    for (Handle<GameObjectReference>* reference : {&mFilled, &mEmpty, &mDate}) {
        // SetValue needs a reference object, so an empty handle is passed over.
        if (reference->Valid()) {
            (*reference)->SetValue(GameObjectReference::kNone);
        }
    }
    ActionArchive::ReadObject(*archive, 'FILL', entry, GetPool(), mFilled);
    ActionArchive::ReadObject(*archive, 'EMPY', entry, GetPool(), mEmpty);
    ActionArchive::ReadObject(*archive, 'DATE', entry, GetPool(), mDate);
}

Handle<StringObject> SetupSaveGameUIAction::GetSummary()
{
    // Worded for a filled slot; for an empty one Run enables the second object and disables the
    // first.
    return FormatSummary("Setup UI for slot %d (enable %s, disable %s) ", int(TruncateToInt32(mSlot.Get(GetPool()))),
                         GetGameObjectReferenceName(mFilled), GetGameObjectReferenceName(mEmpty));
}

void SetupSaveGameUIAction::FillFields(FieldInstance* cells)
{
    mSlot.InitFieldInstance(cells[kCellSlot], kFields[kCellSlot]);
    cells[kCellFilled].value.objectID = GetObjectIDFromReference(mFilled, GetPool());
    cells[kCellEmpty].value.objectID = GetObjectIDFromReference(mEmpty, GetPool());
    cells[kCellDate].value.objectID = GetObjectIDFromReference(mDate, GetPool());
}

void SetupSaveGameUIAction::ApplyFields(const FieldInstance* cells)
{
    mSlot.UpdateByFieldInstance(cells[kCellSlot], kFields[kCellSlot], GetPool());
    SetGameObjectReferenceFromObjectID(mFilled, cells[kCellFilled].value.objectID);
    SetGameObjectReferenceFromObjectID(mEmpty, cells[kCellEmpty].value.objectID);
    SetGameObjectReferenceFromObjectID(mDate, cells[kCellDate].value.objectID);
}

} // namespace KS
