/*
 * Turns the pages of a target's text component on player input and shows an optional object while
 * a typed page waits. Run prepares the pass: it sets the text, hides that object, notes the frame
 * and lists the mouse receiver. Each Update then decides through PageBox whether the text goes on
 * or the action is complete. The receiver is given back on completion, on loss of the target and
 * in Shutdown, with mListed remembering which one it was.
 */
#include "actions/PaginateTextAction.h"

#include <cstring>

#include "actions/ActionArchive.h"
#include "components/TextComponent.h"
#include "components/TextDatabaseKeys.h"
#include "core/Archive.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "data/ObjectReferenceIDs.h"
#include "input/InputManager.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// Positions in sFields and in the cells of FillFields and ApplyFields, so the enum and the table
// must keep the same order.
enum Cell : int32_t { kCellWait, kCellTarget, kCellSetText, kCellKey, kCellText, kCellContinue, kCellBlock, kCellCount };

const int32_t kShownWhenOn[] = {1};

// Not const: Describe points the key's suggestions at the current database's keys.
FieldInfo sFields[kCellCount] = {
    {.id = 'WAIT', .label = nullptr, .type = FieldType::kBoolean},
    {.id = 'PTTB', .label = "Target text box", .type = FieldType::kObjectReference},
    {.id = 'PTST', .label = "Set text", .type = FieldType::kBoolean},
    {.id = 'PTKY',
     .label = "Text key",
     .type = FieldType::kAutocompleteString,
     .showIfField = 'PTST',
     .showIfValues = kShownWhenOn,
     .showIfValueCount = 1},
    {.id = 'PTTX',
     .label = "Text",
     .type = FieldType::kMultilineString,
     .showIfField = 'PTST',
     .showIfValues = kShownWhenOn,
     .showIfValueCount = 1},
    {.id = 'PTCC', .label = "Click to continue object", .type = FieldType::kObjectReference},
    {.id = 'PTMC', .label = "Block Clicks", .type = FieldType::kBoolean},
};

// The record of older files.
constexpr size_t kLegacySize = 32;
// Offsets into that record. The target's identifier fills bytes 0 to 7; each flag is one byte at
// the start of an 8-byte slot.
constexpr size_t kLegacyWait = 8;
constexpr size_t kLegacyContinue = 16;
constexpr size_t kLegacyBlock = 24;

uint64_t ReadU64(const uint8_t* record, size_t offset)
{
    uint64_t value = 0;
    std::memcpy(&value, record + offset, sizeof(value));
    return value;
}

void SetReference(const Handle<GameObjectReference>& reference, uint64_t value)
{
    if (reference.Valid()) {
        reference->SetValue(value);
    }
}

} // namespace

const ActionDescription PaginateTextAction::sDescription('ATPG', "Manages multiple pages of text in a text box.",
                                                         sFields);

void PaginateTextAction::Init()
{
    mKey.clear();
    mTarget = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mClickToContinue = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mWait = true;
    mBlockClicks = false;
    mSetText = false;
    mComplete = false;
    mStartFrame = 0;
    mListed = 0;
}

void PaginateTextAction::Shutdown()
{
    // Releasing needs the input manager, so it is tried only while the pool's root services exist.
    if (RootServices(GetPool()).Valid()) {
        ReleaseReceiver();
    }
    mTarget.Clear();
    mClickToContinue.Clear();
    mVoiceOvers.clear();
    Action::Shutdown();
}

const StructDescription* PaginateTextAction::Describe() const
{
    // sFields is one table for all actions of this type, so the suggestions are filled again on
    // each call, for the pool of the action being described.
    TextDatabaseKeys::FillOptions(sFields[kCellKey], GetPool());
    return Action::Describe();
}

Handle<InputManager> PaginateTextAction::Input() const
{
    return RootServices(GetPool()).Get<InputManager>();
}

void PaginateTextAction::ListReceiver()
{
    Handle<InputManager> input = Input();
    const uint64_t value = mTarget.Valid() ? mTarget->GetValue() : 0;
    // A target of 0 names no object; listing it would block every click with nothing to take it back.
    if (!input.Valid() || value == 0) {
        return;
    }
    // Running again before an earlier run ended would otherwise overwrite mListed and leave the
    // earlier identifier listed; this keeps it to one receiver per action.
    ReleaseReceiver();
    input->AddExclusiveMouseReceiver(value);
    // Kept apart from mTarget, which may change before the release. The count tells whether the
    // list was emptied in between: listed at count 4 and released at count 5, nothing is removed.
    mListed = value;
    mListedClearCount = input->GetExclusiveReceiverClearCount();
}

void PaginateTextAction::ReleaseReceiver()
{
    Handle<InputManager> input = Input();
    // A scene selection emptied the list already; a later listing of the same id is not ours.
    if (mListed != 0 && input.Valid() && input->GetExclusiveReceiverClearCount() == mListedClearCount) {
        input->RemoveExclusiveMouseReceiver(mListed);
    }
    mListed = 0;
}

void PaginateTextAction::ManualSetup(const Handle<GameObject>& textBox, const Handle<GameObject>& clickToContinue,
                                     bool wait, bool blockClicks)
{
    SetReference(mTarget, textBox.Valid() ? textBox->GetIdentifier() : 0);
    SetReference(mClickToContinue, clickToContinue.Valid() ? clickToContinue->GetIdentifier() : 0);
    mWait = wait;
    mBlockClicks = blockClicks;
    mSetText = false;
    mKey.clear();
}

void PaginateTextAction::Run()
{
    if (mSetText) {
        Handle<GameObject> target = ResolveGameObjectReference(mTarget);
        Handle<TextComponent> box = target.Valid() ? target->GetComponent<TextComponent>() : Handle<TextComponent>();
        if (box.Valid()) {
            TextDatabaseKeys::ShowKey(*box, mKey, GetOwnerObjectID(), GetPool());
        }
    }
    mComplete = false;
    if (Handle<GameObject> next = ResolveGameObjectReference(mClickToContinue); next.Valid()) {
        next->SetEnabledFlag(false);
    }
    mStartFrame = RootServices::FrameNumberOf(GetPool());
    if (mBlockClicks) {
        ListReceiver();
    }
}

bool PaginateTextAction::PlayerContinued(const InputManager& input) const
{
    const uint64_t value = mTarget.Valid() ? mTarget->GetValue() : 0;
    const bool asked = input.GetMouseButtonUp(value) || input.GetKeyUp(kKeySpace) || input.GetKeyUp(kKeyReturn);
    // Input in the frame of Run does not count: started in frame 100, the action listens from
    // frame 101 on, so the click that set it off cannot also act on its first page.
    return asked && mStartFrame < RootServices::FrameNumberOf(GetPool());
}

bool PaginateTextAction::PageBox(TextComponent& box)
{
    bool show = false;
    Handle<InputManager> input = Input();
    if (input.Valid() && PlayerContinued(*input)) {
        // One request does one thing: it ends the action when all text is shown, turns a fully
        // typed page, or finishes typing a partial one. Two pages without clearing breaks, clicked
        // through while they type, take four clicks: finish page one, turn, finish page two, end.
        if (box.AllTextShown()) {
            mComplete = true;
        } else if (box.CurrentPageComplete()) {
            box.SetPage(box.GetCurrentPage() + 1);
        } else {
            box.SnapToEndOfPage();
            show = true;
        }
    }
    // Tested after the input, so a page just snapped to its end can turn by itself in the same
    // call. Once the player has ended the action, mComplete keeps the page from turning.
    if (box.CurrentPageComplete() && box.ShouldSkipToNextPage() && !mComplete) {
        box.SetPage(box.GetCurrentPage() + 1);
        show = false;
    } else if (box.CurrentPageComplete()) {
        // A typed page waits for the player, so the object shows, unless this same call ended the
        // action.
        show = show || !mComplete;
    }
    return show;
}

void PaginateTextAction::Update()
{
    // Complete is assumed first: a missing target, or one without a text component, has nothing to
    // page, so the action ends instead of waiting forever.
    mComplete = true;
    Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid()) {
        // A target destroyed while the action waited must not leave every click blocked.
        ReleaseReceiver();
        return;
    }
    bool show = false;
    if (Handle<TextComponent> box = target->GetComponent<TextComponent>(); box.Valid()) {
        mComplete = false;
        show = PageBox(*box);
    }
    if (mComplete) {
        ReleaseReceiver();
    }
    if (Handle<GameObject> next = ResolveGameObjectReference(mClickToContinue); next.Valid()) {
        next->SetEnabledFlag(show);
    }
}

int32_t PaginateTextAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool) const
{
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    ActionArchive::WriteFlag(out, 'WAIT', entry, mWait);
    ActionArchive::WriteObject(out, 'PTTB', entry, mTarget);
    ActionArchive::WriteFlag(out, 'PTST', entry, mSetText);
    // An empty key gets no child; Deserialize clears mKey beforehand, so it reads back as empty.
    if (!mKey.empty()) {
        ActionArchive::WriteText(out, 'PTTK', entry, mKey.c_str());
    }
    ActionArchive::WriteObject(out, 'PTCC', entry, mClickToContinue);
    ActionArchive::WriteFlag(out, 'PTMC', entry, mBlockClicks);
    return entry;
}

void PaginateTextAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    mVoiceOvers.clear();
    if (!archive.Valid()) {
        return;
    }
    const Archive& in = *archive;
    mKey.clear();
    // 'PTMC' tells the two forms apart, as the current form has it whether the flag is on or off.
    // The older record has no text setting, hence the cleared key and flag. Without a payload the
    // references and the other flags stay as they were.
    if (in.FindChildIDByType('PTMC', entry) < 0) {
        mSetText = false;
        const uint8_t* record = GetArchivePayload(in, entry, kLegacySize);
        if (record != nullptr) {
            SetReference(mTarget, ReadU64(record, 0));
            mWait = record[kLegacyWait] != 0;
            SetReference(mClickToContinue, ReadU64(record, kLegacyContinue));
            mBlockClicks = record[kLegacyBlock] != 0;
        }
        return;
    }
    mWait = ActionArchive::ReadFlag(in, 'WAIT', entry, false);
    mSetText = ActionArchive::ReadFlag(in, 'PTST', entry, false);
    mBlockClicks = ActionArchive::ReadFlag(in, 'PTMC', entry, false);
    // Reset first, so a child missing from the entry does not leave an earlier object in place.
    SetReference(mTarget, 0);
    SetReference(mClickToContinue, 0);
    ActionArchive::ReadObject(in, 'PTTB', entry, GetPool(), mTarget);
    ActionArchive::ReadObject(in, 'PTCC', entry, GetPool(), mClickToContinue);
    ActionArchive::ReadText(in, 'PTTK', entry, mKey);
    TextDatabaseKeys::CollectAssets(mKey, mVoiceOvers, GetPool());
}

Handle<StringObject> PaginateTextAction::GetSummary()
{
    Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid()) {
        return FormatSummary("%s", "");
    }
    const char* name = target->GetName().Valid() ? target->GetName()->CString() : "";
    if (mSetText) {
        return FormatSummary("Set %s text to %s, and paginate", name, mKey.c_str());
    }
    return FormatSummary("Paginate %s", name);
}

void PaginateTextAction::FillFields(FieldInstance* cells)
{
    cells[kCellWait].value.boolValue = mWait ? 1 : 0;
    cells[kCellTarget].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    cells[kCellSetText].value.boolValue = mSetText ? 1 : 0;
    cells[kCellKey].value.text = mKey.c_str();
    Handle<TextDatabase> database = TextDatabaseKeys::Current(GetPool());
    // The cell holds only a pointer, so the text lives in a member; a local string would be gone
    // before the cells are read.
    mShownText = database.Valid() ? database->GetText(mKey.c_str()) : "";
    cells[kCellText].value.text = mShownText.c_str();
    Handle<GameObject> next = ResolveGameObjectReference(mClickToContinue);
    cells[kCellContinue].value.objectID = next.Valid() ? int64_t(next->GetUniqueID()) : -1;
    cells[kCellBlock].value.boolValue = mBlockClicks ? 1 : 0;
}

void PaginateTextAction::ApplyFields(const FieldInstance* cells)
{
    mWait = cells[kCellWait].value.boolValue != 0;
    mSetText = cells[kCellSetText].value.boolValue != 0;
    mBlockClicks = cells[kCellBlock].value.boolValue != 0;
    SetGameObjectReferenceFromObjectID(mTarget, cells[kCellTarget].value.objectID);
    SetGameObjectReferenceFromObjectID(mClickToContinue, cells[kCellContinue].value.objectID);
    const std::string key = cells[kCellKey].value.text != nullptr ? cells[kCellKey].value.text : "";
    // This call gets the key held before the edit along with the new one, so it must come before
    // the assignment to mKey.
    TextDatabaseKeys::WriteEditedText(key, cells[kCellText].value.text, mKey, GetPool());
    Handle<TextDatabase> database = TextDatabaseKeys::Current(GetPool());
    if (database.Valid() && database->Exists(key.c_str())) {
        mKey = key;
    }
}

} // namespace KS
