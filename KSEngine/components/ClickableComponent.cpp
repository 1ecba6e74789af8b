/*
 * Stores one mouse trigger with its three action sequences, and carries them to and from the
 * archive and the inspector. Init creates the sequences, and loading passes those same handles on
 * to be filled. The main sequence serves the ordinary triggers and also the movement part of a
 * drag, while the other two cover a drag's start and end. The trigger's number ties the parts
 * together: it is the archive payload, the index into the name list and the value that decides
 * which action fields show.
 */
#include "components/ClickableComponent.h"

#include <cstring>

#include "components/ComponentSequence.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"

namespace KS {

namespace {

// Indexed by the stored trigger number, so the names must keep the order of Trigger.
const char* const kTriggerNames[ClickableComponent::kTriggerCount] = {
    "Click", "Double Click", "Button Down", "Button Up", "Hover On", "Hover Off", "Drag",
};

// Trigger numbers other than kDrag, which is 6. A new ordinary trigger must be added here, and the
// count of 6 passed with this list in kFields raised, or its "Actions" field stays hidden.
const int32_t kNotDrag[] = {0, 1, 2, 3, 4, 5};
const int32_t kDragOnly[] = {ClickableComponent::kDrag};

constexpr uint32_t kTriggerTag = 'CLTP';
// Archive markers for the two drag sequences; they are separate from the field ids 'CLDS' and
// 'CLDE' that the inspector uses.
constexpr int32_t kDragStartTag = 'DRGS';
constexpr int32_t kDragEndTag = 'DRGE';

// The cells, in field order.
enum Cell { kTypeCell, kActionsCell, kDragStartCell, kDraggingCell, kDragEndCell, kCellCount };

// The field keeps the pointer to the list of triggers, not the numbers, so the list must live as
// long as the field table.
constexpr FieldInfo ActionField(uint32_t id, const char* label, const int32_t* shownFor, int32_t count)
{
    return {.id = id, .label = label, .type = FieldType::kActionObject, .showIfField = kTriggerTag,
            .showIfValues = shownFor, .showIfValueCount = count};
}

const FieldInfo kFields[kCellCount] = {
    {.id = kTriggerTag, .label = "Type", .type = FieldType::kStringList, .options = kTriggerNames,
     .optionCount = ClickableComponent::kTriggerCount},
    ActionField('CLAT', "Actions", kNotDrag, 6),
    ActionField('CLDS', "Drag Start Action", kDragOnly, 1),
    // The main sequence again, under the name it has for drags.
    ActionField('CLDI', "Dragging Action", kDragOnly, 1),
    ActionField('CLDE', "Drag End Action", kDragOnly, 1),
};
const StructDescription kDescription{'CLIK', "Clickable", nullptr, kCellCount, kFields};

} // namespace

Object* ClickableComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<ClickableComponent>(pool);
}

void ClickableComponent::Init()
{
    mActions = ComponentSequence::Create(GetPool());
    mDragStartActions = ComponentSequence::Create(GetPool());
    mDragEndActions = ComponentSequence::Create(GetPool());
    mTrigger = kClick;
}

void ClickableComponent::Shutdown()
{
    mActions.Clear();
    mDragStartActions.Clear();
    mDragEndActions.Clear();
    GameComponent::Shutdown();
}

const StructDescription* ClickableComponent::Describe() const
{
    return &kDescription;
}

int32_t ClickableComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    if (!archive.Valid()) {
        return -1;
    }
    const int32_t entry = archive->Add(GetTypeIdentifier(), parent, &mTrigger, sizeof(mTrigger), true);
    if (entry < 0) {
        return entry;
    }
    // The main sequence sits directly under the entry, where Deserialize finds it by entry type.
    // The drag sequences go under markers of their own so that they cannot be mistaken for it.
    ComponentSequence::Write(archive, entry, mActions, exportFlag);
    ComponentSequence::WriteUnderMarker(archive, kDragStartTag, entry, mDragStartActions, exportFlag);
    ComponentSequence::WriteUnderMarker(archive, kDragEndTag, entry, mDragEndActions, exportFlag);
    return entry;
}

void ClickableComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    // Without a payload the trigger keeps the value it had, which is kClick after Init.
    if (const uint8_t* payload = GetArchivePayload(*archive, entry, sizeof(int32_t))) {
        std::memcpy(&mTrigger, payload, sizeof(int32_t));
    }
    ComponentSequence::Read(archive, archive->FindChildIDByType(ComponentSequence::kEntryType, entry), mActions);
    ComponentSequence::ReadUnderMarker(archive, kDragStartTag, entry, mDragStartActions);
    ComponentSequence::ReadUnderMarker(archive, kDragEndTag, entry, mDragEndActions);
}

void ClickableComponent::FillFields(FieldInstance* cells)
{
    cells[kTypeCell].value.intValue = mTrigger;
    cells[kActionsCell].value.id = ComponentSequence::CellValue(mActions);
    cells[kDragStartCell].value.id = ComponentSequence::CellValue(mDragStartActions);
    // The same sequence as kActionsCell; the trigger decides which of the two cells is shown.
    cells[kDraggingCell].value.id = ComponentSequence::CellValue(mActions);
    cells[kDragEndCell].value.id = ComponentSequence::CellValue(mDragEndActions);
}

void ClickableComponent::ApplyFields(const FieldInstance* cells)
{
    // Only the trigger is taken back. The sequence cells are not read here, so the handles made in
    // Init stay in place.
    mTrigger = cells[kTypeCell].value.intValue;
}

} // namespace KS
