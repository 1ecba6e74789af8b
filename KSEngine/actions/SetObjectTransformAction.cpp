/*
 * Places an object from seven stored numbers, or reads its placement back into them, depending on
 * the mode. Three switches choose whether position, rotation and scale take part, and scale can be
 * given as factors or as a width and height that are turned into factors from the object's bounds.
 * A relative flag picks between the parent's space and the world in both modes. The seven numbers
 * are handled as one array whose order is shared by the tables of IDs, cells and record offsets.
 * Loading accepts either child entries or a packed record.
 */
#include "actions/SetObjectTransformAction.h"

#include "actions/ActionArchive.h"
#include "actions/ActionFields.h"
#include "components/ComponentArchive.h"
#include "components/PhysicsComponent.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/Region.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// The index of a name is the value its cell carries, so the order must match the mode constants.
const char* const kModeNames[] = {"Set position, rotation, or scale", "Save position, rotation, or scale to variables"};
const char* const kScaleModeNames[] = {"Scale", "Dimensions"};
// The values of a controlling field that let a dependent field show, as passed to ShownIf below.
const int32_t kOn[] = {1};
const int32_t kFactors[] = {0};
const int32_t kDimensions[] = {1};

// Rows are addressed by position: Cell and kNumberCells hold indexes into this table, so inserting
// or moving a row means updating both. Width and height depend on 'SMOD', while 'SMOD' itself
// depends on 'STSC'.
const FieldInfo kFields[] = {
    {.id = 'MODE', .label = "Mode", .type = FieldType::kStringList, .options = kModeNames, .optionCount = 2},
    {.id = 'TARG', .label = "Target object", .type = FieldType::kObjectReference},
    {.id = 'STPS', .label = "Position", .type = FieldType::kBoolean},
    ShownIf({.id = 'POSX', .label = "Position X", .type = FieldType::kFloat}, 'STPS', kOn),
    ShownIf({.id = 'POSY', .label = "Position Y", .type = FieldType::kFloat}, 'STPS', kOn),
    {.id = 'STRT', .label = "Rotation", .type = FieldType::kBoolean},
    ShownIf({.id = 'ROTA', .label = "Rotation", .type = FieldType::kFloat}, 'STRT', kOn),
    {.id = 'STSC', .label = "Scale", .type = FieldType::kBoolean},
    ShownIf({.id = 'SMOD', .label = "Consider", .type = FieldType::kStringList, .options = kScaleModeNames,
             .optionCount = 2},
            'STSC', kOn),
    ShownIf({.id = 'SCLX', .label = "Scale X", .type = FieldType::kFloat}, 'SMOD', kFactors),
    ShownIf({.id = 'SCLY', .label = "Scale Y", .type = FieldType::kFloat}, 'SMOD', kFactors),
    ShownIf({.id = 'WIDT', .label = "Width", .type = FieldType::kFloat}, 'SMOD', kDimensions),
    ShownIf({.id = 'HIGT', .label = "Height", .type = FieldType::kFloat}, 'SMOD', kDimensions),
    {.id = 'LOCL', .label = "Relative to parent object", .type = FieldType::kBoolean},
};

// Values are row numbers in kFields; the gaps are the rows of the seven numbers, listed in
// kNumberCells.
enum Cell : size_t { kCellMode = 0, kCellTarget = 1, kCellSetPosition = 2, kCellSetRotation = 5, kCellSetScale = 7,
                     kCellScaleMode = 8, kCellLocal = 13 };

// The numbers, their cells and their offsets in the packed record (0: not there).
constexpr uint32_t kNumberIDs[] = {'POSX', 'POSY', 'ROTA', 'SCLX', 'SCLY', 'WIDT', 'HIGT'};
// Read across the three tables by index: entry 3 is 'SCLX', in cell 9, at record offset 64.
constexpr size_t kNumberCells[] = {3, 4, 6, 9, 10, 11, 12};
constexpr size_t kRecordOffsets[] = {16, 32, 48, 64, 80, 0, 0};

// A component of a factor that is not 0 divided by the parent's, when that is not 0.
float DivideByParent(float value, float parent)
{
    // For a wanted world factor of 3 under a parent of 2 the local factor is 1.5; under a parent
    // of 0 it stays 3 instead of dividing by zero.
    return value != 0.0f && parent != 0.0f ? value / parent : value;
}

// The target size over the current one; a zero current size makes the target itself the factor.
float Factor(float target, float current)
{
    // A target of 200 over a current 50 gives 4. A target of 0 gives 0, whatever the current size.
    return target != 0.0f && current != 0.0f ? target / current : target;
}

Vector2 ParentScaleOf(const GameObject& object)
{
    return object.GetParent().Valid() ? object.GetParent()->GetScale() : Vector2{1.0f, 1.0f};
}

// Keeps a null name out of the summary's %s formats.
const char* NameOrNone(const ValueReference& number, int32_t pool)
{
    const char* name = number.GetName(pool);
    return name != nullptr ? name : "(none)";
}

} // namespace

const ActionDescription SetObjectTransformAction::sDescription(
    'ATOT', "Gets or sets the object's position, rotation, and scale", kFields);

// The order must match kNumberIDs, kNumberCells and kRecordOffsets, since the loops walk them with
// one index.
std::array<ValueReference*, 7> SetObjectTransformAction::Numbers()
{
    return {&mPositionX, &mPositionY, &mRotation, &mScaleX, &mScaleY, &mWidth, &mHeight};
}

std::array<const ValueReference*, 7> SetObjectTransformAction::Numbers() const
{
    return {&mPositionX, &mPositionY, &mRotation, &mScaleX, &mScaleY, &mWidth, &mHeight};
}

// Looks the ID up in kNumberIDs and returns the number at the same index. An unknown ID gives
// position X, because a reference has to refer to something.
ValueReference& SetObjectTransformAction::Number(uint32_t fieldID)
{
    const std::array<ValueReference*, 7> numbers = Numbers();
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (kNumberIDs[i] == fieldID) {
            return *numbers[i];
        }
    }
    return mPositionX;
}

void SetObjectTransformAction::SetParts(bool position, bool rotation, bool scale)
{
    mSetPosition = position;
    mSetRotation = rotation;
    mSetScale = scale;
}

void SetObjectTransformAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    for (ValueReference* number : Numbers()) {
        *number = ValueReference(0.0);
    }
    SetParts(false, false, false);
    mScaleMode = kScaleFactors;
    mRelativeToParent = false;
    mMode = kModeSet;
}

float SetObjectTransformAction::Value(const ValueReference& number) const
{
    return float(number.Get(GetPool()));
}

void SetObjectTransformAction::Store(ValueReference& number, float value)
{
    number.Set(double(value), GetPool());
}

void SetObjectTransformAction::Run()
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (!target.Valid()) {
        return;
    }
    if (mMode == kModeSave) {
        Save(*target);
    } else {
        Place(*target);
        // The body jumps to the new placement; else the next step puts the object back.
        const Handle<PhysicsComponent> physics = target->GetComponent<PhysicsComponent>();
        // Scale is left out of the test: a run that changes nothing else does not touch the body.
        if ((mSetPosition || mSetRotation) && physics.Valid()) {
            physics->SyncToGameObject(target);
        }
    }
}

void SetObjectTransformAction::Place(GameObject& object) const
{
    if (mSetPosition) {
        const Vector2 position{Value(mPositionX), Value(mPositionY)};
        object.SetLocalPosition(mRelativeToParent ? position : object.WorldToLocalSpace(position));
    }
    if (mSetRotation) {
        const float rotation = Value(mRotation);
        const bool inherits = object.GetParent().Valid() && object.GetInheritRotation();
        // A world rotation becomes local by taking off what the object inherits: 90 wanted under a
        // parent at 30 gives a local 60. Relative numbers, a missing parent or an object that does
        // not inherit rotation subtract nothing.
        const float parent = !mRelativeToParent && inherits ? object.GetParent()->GetRotation() : 0.0f;
        object.SetLocalRotation(rotation - parent);
    }
    if (mSetScale && mScaleMode == kScaleDimensions) {
        Resize(object);
    } else if (mSetScale) {
        const Vector2 scale{Value(mScaleX), Value(mScaleY)};
        if (mRelativeToParent) {
            object.SetLocalScale(scale);
        } else {
            object.SetScale(scale);
        }
    }
}

Vector2 SetObjectTransformAction::BoundsSize(const GameObject& object) const
{
    return mRelativeToParent ? object.GetBounds().GetSize() : object.LocalToWorldSpace(object.GetBounds()).GetSize();
}

// Turns a wanted size into a scale. In world terms, a width of 300 for bounds 100 wide gives the
// factor 3; with a world scale of 2 and a parent scale of 4, the new local scale is 3 * 2 / 4 =
// 1.5.
void SetObjectTransformAction::Resize(GameObject& object) const
{
    const Vector2 current = BoundsSize(object);
    const float fx = Factor(Value(mWidth), current.x);
    const float fy = Factor(Value(mHeight), current.y);
    if (mRelativeToParent) {
        // Measured before scale, so the factor multiplies whatever local scale the object has.
        const Vector2 own = object.GetLocalScale();
        object.SetLocalScale({fx * own.x, fy * own.y});
        return;
    }
    // SetLocalScale wants the scale without the parent's share, so the parent's scale is divided
    // out of each axis.
    const Vector2 world = object.GetScale();
    const Vector2 parent = ParentScaleOf(object);
    object.SetLocalScale({DivideByParent(fx * world.x, parent.x), DivideByParent(fy * world.y, parent.y)});
}

// Gathers all parts whatever the switches say; Save and GetSummary pick the ones they need. The
// relative flag selects local or world values throughout.
SetObjectTransformAction::Placement SetObjectTransformAction::Read(const GameObject& object) const
{
    Placement placement;
    placement.position = mRelativeToParent ? object.GetLocalPosition() : object.LocalToWorldSpace(Vector2{});
    placement.rotation = mRelativeToParent ? object.GetLocalRotation() : object.GetRotation();
    placement.scale = mRelativeToParent ? object.GetLocalScale() : object.GetScale();
    placement.size = BoundsSize(object);
    return placement;
}

void SetObjectTransformAction::Save(const GameObject& object)
{
    // Read in full before the first store, so the stored values describe one moment even if a
    // variable affects the object.
    const Placement placement = Read(object);
    if (mSetPosition) {
        Store(mPositionX, placement.position.x);
        Store(mPositionY, placement.position.y);
    }
    if (mSetRotation) {
        Store(mRotation, placement.rotation);
    }
    if (mSetScale && mScaleMode == kScaleDimensions) {
        Store(mWidth, placement.size.x);
        Store(mHeight, placement.size.y);
    } else if (mSetScale) {
        Store(mScaleX, placement.scale.x);
        Store(mScaleY, placement.scale.y);
    }
}

int32_t SetObjectTransformAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    ActionArchive::WriteObject(out, 'TARG', entry, mTarget);
    ActionArchive::WriteFlag(out, 'STPS', entry, mSetPosition);
    ActionArchive::WriteFlag(out, 'STRT', entry, mSetRotation);
    ActionArchive::WriteFlag(out, 'STSC', entry, mSetScale);
    ActionArchive::WriteChoice(out, 'SMOD', entry, mScaleMode);
    ActionArchive::WriteFlag(out, 'LOCL', entry, mRelativeToParent);
    const std::array<const ValueReference*, 7> numbers = Numbers();
    for (size_t i = 0; i < numbers.size(); ++i) {
        // The field ID doubles as the child's tag, so changing an ID changes the archive format.
        ActionArchive::WriteNumber(out, int32_t(kNumberIDs[i]), entry, *numbers[i]);
    }
    ActionArchive::WriteChoice(out, 'MODE', entry, mMode);
    return entry;
}

void SetObjectTransformAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& in = *archive;
    // The 'TARG' child tells the two formats apart: Serialize writes it, so an entry without it is
    // read as a packed record, and if no whole record is there the action stays unchanged.
    if (in.FindChildIDByType('TARG', entry) < 0) {
        if (const uint8_t* record = GetArchivePayload(in, entry, kRecordSize)) {
            ReadRecord(record);
        }
        return;
    }
    ReadChildObjectReference(in, 'TARG', entry, mTarget);
    mSetPosition = ActionArchive::ReadFlag(in, 'STPS', entry, false);
    mSetRotation = ActionArchive::ReadFlag(in, 'STRT', entry, false);
    mSetScale = ActionArchive::ReadFlag(in, 'STSC', entry, false);
    mScaleMode = ActionArchive::ReadChoice(in, 'SMOD', entry, kScaleFactors);
    mRelativeToParent = ActionArchive::ReadFlag(in, 'LOCL', entry, false);
    const std::array<ValueReference*, 7> numbers = Numbers();
    for (size_t i = 0; i < numbers.size(); ++i) {
        ActionArchive::ReadNumber(in, int32_t(kNumberIDs[i]), entry, GetPool(), *numbers[i]);
    }
    mMode = ActionArchive::ReadChoice(in, 'MODE', entry, kModeSet);
}

// The target value is at bytes 0 to 7 and the three switches are at bytes 8 to 10, where a nonzero
// byte means on. The numbers follow at the offsets in kRecordOffsets, rotation for example at 48.
void SetObjectTransformAction::ReadRecord(const uint8_t* record)
{
    if (mTarget.Valid()) {
        mTarget->SetValue(LoadLittleEndian64(record));
    }
    SetParts(record[8] != 0, record[9] != 0, record[10] != 0);
    const std::array<ValueReference*, 7> numbers = Numbers();
    for (size_t i = 0; i < numbers.size(); ++i) {
        // Width and height have offset 0, so they are reset rather than read from the target's
        // bytes.
        if (kRecordOffsets[i] != 0) {
            const ValueReference::Info info = ValueReference::Info::Load(record + kRecordOffsets[i]);
            numbers[i]->DeserializeFromInfo(&info, GetPool());
        } else {
            *numbers[i] = ValueReference(0.0);
        }
    }
    // The record has no place for these two, and factors are the one kind of scale it carries.
    mScaleMode = kScaleFactors;
    mMode = kModeSet;
}

// When saving, shows the live placement and the names of the variables that would receive it; when
// setting, shows the current values of the numbers. A target named Door with position 3, 4
// switched on gives "Door -> position: (3, 4) ".
Handle<StringObject> SetObjectTransformAction::GetSummary()
{
    const char* name = GetGameObjectReferenceName(mTarget);
    const bool save = mMode == kModeSave;
    Placement shown;
    if (save) {
        const Handle<GameObject> target = ResolveGameObjectReferenceQuietly(mTarget);
        if (target.Valid()) {
            shown = Read(*target);
        }
    } else {
        shown.position = {Value(mPositionX), Value(mPositionY)};
        shown.rotation = Value(mRotation);
        shown.scale = {Value(mScaleX), Value(mScaleY)};
        shown.size = {Value(mWidth), Value(mHeight)};
    }
    const int32_t pool = GetPool();
    Handle<StringObject> summary = save ? FormatSummary("Save %s ", name) : FormatSummary("%s -> ", name);
    if (mSetPosition) {
        summary->AppendFormat("position: (%g, %g) ", double(shown.position.x), double(shown.position.y));
        if (save) {
            summary->AppendFormat(" -> (%s, %s) ", NameOrNone(mPositionX, pool), NameOrNone(mPositionY, pool));
        }
    }
    if (mSetRotation) {
        summary->AppendFormat("rotation: %g ", double(shown.rotation));
        if (save) {
            summary->AppendFormat(" -> %s ", NameOrNone(mRotation, pool));
        }
    }
    if (mSetScale && mScaleMode == kScaleDimensions) {
        summary->AppendFormat("dimensions: %g x %g ", double(shown.size.x), double(shown.size.y));
        if (save) {
            summary->AppendFormat(" -> (%s, %s) ", NameOrNone(mWidth, pool), NameOrNone(mHeight, pool));
        }
    } else if (mSetScale) {
        summary->AppendFormat("scale: %g x %g ", double(shown.scale.x), double(shown.scale.y));
        if (save) {
            summary->AppendFormat(" -> (%s, %s) ", NameOrNone(mScaleX, pool), NameOrNone(mScaleY, pool));
        }
    }
    return summary;
}

void SetObjectTransformAction::FillFields(FieldInstance* cells)
{
    cells[kCellMode].value.intValue = mMode;
    cells[kCellTarget].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    cells[kCellSetPosition].value.boolValue = mSetPosition ? 1 : 0;
    cells[kCellSetRotation].value.boolValue = mSetRotation ? 1 : 0;
    cells[kCellSetScale].value.boolValue = mSetScale ? 1 : 0;
    cells[kCellScaleMode].value.intValue = mScaleMode;
    cells[kCellLocal].value.boolValue = mRelativeToParent ? 1 : 0;
    const std::array<ValueReference*, 7> numbers = Numbers();
    for (size_t i = 0; i < numbers.size(); ++i) {
        numbers[i]->InitFieldInstance(cells[kNumberCells[i]], kFields[kNumberCells[i]]);
    }
}

void SetObjectTransformAction::ApplyFields(const FieldInstance* cells)
{
    mMode = cells[kCellMode].value.intValue;
    SetGameObjectReferenceFromObjectID(mTarget, cells[kCellTarget].value.objectID);
    SetParts(cells[kCellSetPosition].value.boolValue != 0, cells[kCellSetRotation].value.boolValue != 0,
             cells[kCellSetScale].value.boolValue != 0);
    mScaleMode = cells[kCellScaleMode].value.intValue;
    mRelativeToParent = cells[kCellLocal].value.boolValue != 0;
    const std::array<ValueReference*, 7> numbers = Numbers();
    for (size_t i = 0; i < numbers.size(); ++i) {
        // The switches do not matter here: the numbers of parts that are off are taken over as
        // well.
        numbers[i]->UpdateByFieldInstance(cells[kNumberCells[i]], kFields[kNumberCells[i]], GetPool());
    }
}

} // namespace KS
