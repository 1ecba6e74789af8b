/*
 * Gates a nested action sequence behind one input test. Run asks the input manager, through
 * Passes, about the chosen key or virtual button; a pass consumes that input, and the sequence is
 * started through the action monitor unless the input had been consumed earlier. Complete and Stop
 * look at the nested sequence alone, so the action keeps no run state of its own. Settings travel
 * by two routes: tagged children of an archive entry, and inspector cells addressed through the
 * Cell enum.
 */
#include "actions/CheckKeyAction.h"

#include <cstring>

#include "actions/ActionArchive.h"
#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "actions/NestedSequence.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "input/InputManager.h"

namespace KS {

namespace {

// Indexed by Source, so the order must follow that enum.
const char* const kSources[] = {"Keyboard", "Virtual Button"};
const char* const kMethods[CheckKeyAction::kMethodCount] = {"Pressed", "Triggered", "Released"};
const int32_t kKeyboardOnly[] = {CheckKeyAction::kKeyboard};
const int32_t kButtonOnly[] = {CheckKeyAction::kVirtualButton};

constexpr int32_t kWaitTag = 'WAIT';
constexpr int32_t kSourceTag = 'CVIS';
constexpr int32_t kKeyTag = 'CVTV';
constexpr int32_t kButtonTag = 'CVVB';
constexpr int32_t kMethodTag = 'CVEQ';

// Positions in kFields and in the cell arrays of FillFields and ApplyFields. A row added or moved
// in one place must be added or moved in the other, or values land in the wrong row.
enum Cell { kWaitCell, kSourceCell, kKeyCell, kButtonCell, kMethodCell, kActionsCell, kCellCount };

// Not const: the button row's options follow the project's virtual buttons.
FieldInfo kFields[kCellCount] = {
    {.id = kWaitTag, .label = nullptr, .type = FieldType::kBoolean},
    {.id = kSourceTag, .label = "Read from", .type = FieldType::kStringList, .options = kSources, .optionCount = 2},
    {.id = kKeyTag, .label = "Key", .type = FieldType::kStringList, .options = KEYCODE_NAMES,
     .optionCount = kKeycodeCount + 1, .showIfField = kSourceTag, .showIfValues = kKeyboardOnly,
     .showIfValueCount = 1},
    {.id = kButtonTag, .label = "Button", .type = FieldType::kStringList, .showIfField = kSourceTag,
     .showIfValues = kButtonOnly, .showIfValueCount = 1},
    {.id = kMethodTag, .label = "Method", .type = FieldType::kStringList, .options = kMethods,
     .optionCount = CheckKeyAction::kMethodCount},
    {.id = 'CLAT', .label = "Action to run:", .type = FieldType::kActionObject},
};

// The older packed record: int32 key, int32 method, u8 wait.
constexpr size_t kPackedSize = 9;

} // namespace

const ActionDescription CheckKeyAction::sDescription('ATCK', nullptr, kFields);

void CheckKeyAction::Init()
{
    // Serialize and Deserialize dereference mActions without testing it, so the sequence has to
    // exist before either is called.
    mActions = Handle<ActionSequence>(ObjectTracker::GetInstance()->CreateObject<ActionSequence>(GetPool()));
    mKey = kKeySpace;
    mMethod = kPressed;
    mSource = kKeyboard;
    mVirtualButton = 0;
}

void CheckKeyAction::Shutdown()
{
    mActions.Clear();
    Action::Shutdown();
}

const ActionInfo* CheckKeyAction::GetActionInfo() const
{
    // The field table is shared by every action of this type, so the button row is rewritten on
    // each call, before the base class describes the fields. Without an input manager the row gets
    // a null list and a count of 0.
    Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    FieldInfo& buttons = kFields[kButtonCell];
    buttons.options = input.Valid() ? input->GetVirtualButtonNames() : nullptr;
    buttons.optionCount = buttons.options != nullptr ? input->GetVirtualButtonCount() : 0;
    return TypedAction::GetActionInfo();
}

bool CheckKeyAction::Passes(const InputManager& input) const
{
    // Any source other than kVirtualButton counts as the keyboard. Run splits on the same
    // condition, so the input that was tested is the one that gets consumed.
    const bool key = mSource != kVirtualButton;
    const Keycode code = Keycode(mKey);
    switch (mMethod) {
    case kPressed: return key ? input.GetKey(code) : input.GetVirtualButton(mVirtualButton);
    case kTriggered: return key ? input.GetKeyDown(code) : input.GetVirtualButtonDown(mVirtualButton);
    case kReleased: return key ? input.GetKeyUp(code) : input.GetVirtualButtonUp(mVirtualButton);
    default: return false;
    }
}

void CheckKeyAction::Run()
{
    Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    if (!input.Valid() || !Passes(*input)) {
        return;
    }
    // The flag is read before the consume call; read afterwards, it could no longer tell whether
    // an earlier check had taken the input.
    bool consumed = false;
    if (mSource == kVirtualButton) {
        consumed = input->GetVirtualButtonConsumed(mVirtualButton);
        input->ConsumeVirtualButton(mVirtualButton);
    } else {
        consumed = input->GetKeyConsumed(Keycode(mKey));
        input->ConsumeKey(Keycode(mKey));
    }
    ActionMonitor* monitor = ActionMonitor::ForPool(GetPool());
    if (!consumed && monitor != nullptr) {
        monitor->RunActionWithCurrentContext(mActions, "Check Key or Button");
    }
}

bool CheckKeyAction::Complete() const
{
    // A failed test leaves the nested sequence idle, so the action completes at once. A missing
    // sequence also counts as complete, since this action blocks and would otherwise hold up its
    // sequence forever.
    return !mActions.Valid() || mActions->IsIdle();
}

void CheckKeyAction::Stop()
{
    NestedSequence::Stop(mActions);
}

int32_t CheckKeyAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    // A negative entry means none was added; it goes back to the caller before any child is
    // written under it.
    if (entry < 0) {
        return entry;
    }
    Archive& a = *archive;
    ActionArchive::WriteFlag(a, kWaitTag, entry, mWait);
    ActionArchive::WriteChoice(a, kSourceTag, entry, mSource);
    ActionArchive::WriteChoice(a, kKeyTag, entry, mKey);
    // Stored by id and not by list position; FillFields looks the position up afresh.
    AddChildValue(a, kButtonTag, entry, mVirtualButton);
    ActionArchive::WriteChoice(a, kMethodTag, entry, mMethod);
    // Right under the entry, with no marker.
    mActions->Serialize(archive, entry, exportFlag);
    return entry;
}

void CheckKeyAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    const Archive& a = *archive;
    // The key child tells the two forms apart. In the tagged form, missing settings fall back to
    // keyboard, space, pressed and no wait.
    if (a.FindChildIDByType(kKeyTag, entry) >= 0) {
        mWait = ActionArchive::ReadFlag(a, kWaitTag, entry, false);
        mSource = ActionArchive::ReadChoice(a, kSourceTag, entry, kKeyboard);
        mKey = ActionArchive::ReadChoice(a, kKeyTag, entry, kKeySpace);
        mVirtualButton = 0;
        ReadChildValue(a, kButtonTag, entry, mVirtualButton);
        mMethod = ActionArchive::ReadChoice(a, kMethodTag, entry, kPressed);
    } else if (const uint8_t* payload = GetArchivePayload(a, entry, kPackedSize)) {
        // Key in bytes 0 to 3, method in 4 to 7, wait in byte 8, which makes the 9 of kPackedSize.
        // Copying avoids unaligned reads. The record has no source or button, so those keep their
        // present values.
        std::memcpy(&mKey, payload, sizeof(int32_t));
        std::memcpy(&mMethod, payload + sizeof(int32_t), sizeof(int32_t));
        mWait = payload[2 * sizeof(int32_t)] != 0;
    }
    // Looked up for both forms. Without such a child the present sequence stays as it is.
    const int32_t nested = a.FindChildIDByType(ActionSequence::kTypeIdentifier, entry);
    if (nested >= 0) {
        mActions->Deserialize(archive, nested);
    }
}

Handle<StringObject> CheckKeyAction::GetSummary()
{
    // KEYCODE_NAMES has one name more than there are key codes, and that last one stands in for a
    // key out of range: -1 shows the name at kKeycodeCount.
    const char* key = mKey >= 0 && mKey <= kKeycodeCount ? KEYCODE_NAMES[mKey] : KEYCODE_NAMES[kKeycodeCount];
    const char* method = mMethod >= 0 && mMethod < kMethodCount ? kMethods[mMethod] : "????";
    return FormatSummary("If %s is %s...", key, method);
}

void CheckKeyAction::FillFields(FieldInstance* cells)
{
    Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    // The inspector always shows the check as waiting, whatever is stored.
    cells[kWaitCell].value.boolValue = 1;
    cells[kSourceCell].value.intValue = mSource;
    cells[kKeyCell].value.intValue = mKey;
    // The cell holds a list position, the action an id. No button shows as position 0; an id that
    // cannot be looked up for lack of an input manager shows as -1.
    cells[kButtonCell].value.intValue =
        mVirtualButton == 0 ? 0 : (input.Valid() ? input->GetVirtualButtonIndexByID(mVirtualButton) : -1);
    cells[kMethodCell].value.intValue = mMethod;
    cells[kActionsCell].value.id = mActions.GetUniqueID();
}

void CheckKeyAction::ApplyFields(const FieldInstance* cells)
{
    Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    mSource = cells[kSourceCell].value.intValue;
    mKey = cells[kKeyCell].value.intValue;
    // Turns the list position back into an id, or into 0 without an input manager. The wait and
    // action cells are not read back.
    mVirtualButton = input.Valid() ? input->GetVirtualButtonIDByIndex(cells[kButtonCell].value.intValue) : 0;
    mMethod = cells[kMethodCell].value.intValue;
}

} // namespace KS
