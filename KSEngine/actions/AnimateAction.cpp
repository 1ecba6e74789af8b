/*
 * Starts a tween component on a game object and, where needed, follows it until it stops. Run
 * picks the object that carries the tween, lets Configure hand over the settings, and plays it.
 * The handle mTween is the link between Run and the later Update calls: while it is empty there is
 * nothing to follow, and Update clears it once the tween stops, its time is up or its carrier is
 * gone. The same settings also pass through the archive, which has a current and an older layout,
 * and through the editor's cells.
 */
#include "actions/AnimateAction.h"

#include <cstring>

#include "actions/ActionArchive.h"
#include "actions/ActionFields.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "core/TimeManager.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

using Tween = AnimationComponent;

// Positions in kFields, which must list its entries in this same order: FillFields and ApplyFields
// reach both the cells and their descriptions by these numbers.
enum Cell : int32_t {
    kCellWait, kCellHideValues, kCellMode, kCellObject, kCellVariable, kCellTarget, kCellCurve, kCellLoop,
    kCellDuration, kCellStartValue, kCellEndValue, kCellStartColor, kCellEndColor, kCellAnimateDisabled,
    kCellEndAfter, kCellDelay, kCellCycleOffset, kCellCount
};

const char* const kModeNames[] = {"Object", "Variable"};
constexpr int32_t kOn[] = {1};
constexpr int32_t kOff[] = {0};
constexpr int32_t kLooping[] = {Tween::kLoop, Tween::kPingPong};

// The HCOL cell has no label and holds a derived flag: FillFields works it out, and the conditions
// below use it to show either the two numbers or the two colours.
constexpr FieldInfo kFields[kCellCount] = {
    {.id = 'WAIT', .label = nullptr, .type = FieldType::kBoolean},
    {.id = 'HCOL', .label = nullptr, .type = FieldType::kBoolean},
    {.id = 'ANMO', .label = "Mode", .type = FieldType::kStringList, .options = kModeNames, .optionCount = 2},
    ShownIf({.id = 'ANTO', .label = "Target object", .type = FieldType::kObjectReference}, 'ANMO', kOff),
    ShownIf({.id = 'TVAR', .label = "Target variable", .type = FieldType::kFloat}, 'ANMO', kOn),
    ShownIf({.id = 'ANTG', .label = "Target", .type = FieldType::kStringList, .options = Tween::sTargetNames,
             .optionCount = Tween::kTargetCount},
            'ANMO', kOff),
    {.id = 'ANCV', .label = "Type", .type = FieldType::kStringList, .options = Tween::sCurveNames,
     .optionCount = TweenCurve::kCurveCount},
    {.id = 'ANLP', .label = "Loop Type", .type = FieldType::kStringList, .options = Tween::sLoopNames,
     .optionCount = Tween::kLoopTypeCount},
    {.id = 'ANDR', .label = "Duration", .type = FieldType::kFloat},
    ShownIf({.id = 'ANSV', .label = "Start Value", .type = FieldType::kFloat}, 'HCOL', kOff),
    ShownIf({.id = 'ANEV', .label = "End Value", .type = FieldType::kFloat}, 'HCOL', kOff),
    ShownIf({.id = 'ANSC', .label = "Start Color", .type = FieldType::kColor}, 'HCOL', kOn),
    ShownIf({.id = 'ANEC', .label = "End Color", .type = FieldType::kColor}, 'HCOL', kOn),
    {.id = 'ANRD', .label = "Animate when target is disabled", .type = FieldType::kBoolean},
    ShownIf({.id = 'ANET', .label = "End After Time", .type = FieldType::kFloat}, 'ANLP', kLooping),
    {.id = 'ANSD', .label = "Delay Before Start", .type = FieldType::kFloat},
    {.id = 'ANCO', .label = "Cycle Offset", .type = FieldType::kFloat, .minimum = 0.0f, .maximum = 1.0f,
     .step = 0.01f},
};

// The cells and tags of the numbers, in the tween's setting order.
constexpr int32_t kSettingCells[Tween::kSettingCount] = {kCellDuration, kCellDelay, kCellStartValue, kCellEndValue,
                                                         kCellCycleOffset};
// Deserialize walks this table by setting number, so the order must match kSettingCells above. A
// swap of the second and third tags, for instance, would load the start value as the delay.
constexpr int32_t kSettingTags[Tween::kSettingCount] = {'ANDR', 'ANSD', 'ANSV', 'ANEV', 'ANCO'};

// The older record: target, curve and loop type, the numbers, the colours, the target object and wait.
constexpr size_t kRecordSize = 113;
// Byte offsets into that record. Each number takes 16 bytes, so the last one, at 56, ends where
// the start colour begins at 72; the colours take 16 bytes each, the object identifier 8, and the
// wait byte at 112 is the last of the 113.
constexpr size_t kRecordSettings[] = {8, 24, 40, 56};  // duration, delay, start and end value
constexpr size_t kRecordStartColor = 72;
constexpr size_t kRecordEndColor = 88;
constexpr size_t kRecordObject = 104;
constexpr size_t kRecordWait = 112;

const char* NameOf(const char* const* names, int32_t count, int32_t index)
{
    // Target, curve and loop type are taken from archives and cells without a range check, so an
    // index outside the table must be caught here before it is used.
    return index >= 0 && index < count ? names[index] : "????";
}

void FillColor(const Color& color, FieldInstance& cell)
{
    // Going through a named array fixes the cell's channel order as red, green, blue, alpha, the
    // order CellColor reads back.
    const float values[4] = {color.r, color.g, color.b, color.a};
    std::memcpy(cell.value.color, values, sizeof(values));
}

Color CellColor(const FieldInstance& cell)
{
    const float* values = cell.value.color;
    return {values[0], values[1], values[2], values[3]};
}

} // namespace

const ActionDescription AnimateAction::sDescription('ANAC', "Animates a target value over time.", kFields);

void AnimateAction::Init()
{
    // The reference starts out naming no object. It has to exist before a load, because ReadRecord
    // only sets the value of a valid reference.
    mTargetObject = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mTween.Clear();
    mMode = Tween::kObjectMode;
    mTarget = Tween::kPositionX;
    mCurve = 0;
    mLoopType = Tween::kOnce;
    for (ValueReference& setting : mSettings) {
        setting = ValueReference(0.0);
    }
    mStartColor = Color::WHITE;
    mEndColor = Color::WHITE;
    mWait = false;
    mTargetVariable = ValueReference(0.0);
    mAnimateWhenDisabled = false;
    mEndAfterTime = ValueReference(0.0);
    mStartTime = 0.0f;
}

void AnimateAction::Shutdown()
{
    // Only the handles are let go here; Stop is not called on a tween that is still playing.
    mTargetObject.Clear();
    mTween.Clear();
    Action::Shutdown();
}

void AnimateAction::SetColors(const Color& start, const Color& end)
{
    mStartColor = start;
    mEndColor = end;
}

float AnimateAction::SecondsSinceStart() const
{
    // Without a time manager both the start time and every later reading are 0, so the elapsed
    // time stays 0 and the end time in Update is never reached.
    const Handle<TimeManager> time = RootServices(GetPool()).Get<TimeManager>();
    return time.Valid() ? time->SecondsSinceStart() : 0.0f;
}

Handle<GameObject> AnimateAction::FindCarrier() const
{
    // In object mode the tween sits on the object it animates. A variable has no object of its
    // own, so there the action's owner carries the tween, looked up in the pool's current scene;
    // an owner identifier of 0 gives an empty handle.
    if (mMode == Tween::kObjectMode) {
        return ResolveGameObjectReference(mTargetObject);
    }
    const uint64_t owner = GetOwnerObjectID();
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    return owner != 0 && scene.Valid() ? scene->FindObjectByIdentifier(owner) : Handle<GameObject>();
}

void AnimateAction::Run()
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTargetObject);
    // An earlier run's tween plays on by itself.
    mTween.Clear();
    Handle<GameObject> carrier;
    if (mMode == Tween::kObjectMode) {
        // A disabled target is accepted only when the action is set to animate it. Each early
        // return in this method leaves mTween empty, so Update has nothing to wait for.
        if (!target.Valid() || (!target->GetEnabled() && !mAnimateWhenDisabled)) {
            return;
        }
        carrier = target;
    } else {
        // Identifier 0 means that no variable is chosen, so the tween would have nothing to write
        // to.
        if (mTargetVariable.GetVariableIdentifier() == 0) {
            return;
        }
        carrier = FindCarrier();
        if (!carrier.Valid()) {
            return;
        }
    }
    Handle<Tween> tween = carrier->AddComponent<Tween>();
    if (!tween.Valid()) {
        return;
    }
    // The settings go in before Play, so the tween does not start on the component's defaults.
    Configure(*tween);
    tween->Play();
    // True when this action has no stopping to do: a tween that plays once, or a loop without an
    // end time. A loop with an end time of 5 must be followed even if the action does not wait,
    // since Update is what stops it; with 0 and no wait the handle is dropped and the loop is left
    // to itself.
    const bool endsByItself = mLoopType == Tween::kOnce || mEndAfterTime.Get(GetPool()) == 0.0;
    if (mWait || !endsByItself) {
        mTween = tween;
    }
    // The end time is measured from this moment, so a delay before the start counts towards it.
    mStartTime = SecondsSinceStart();
}

void AnimateAction::Configure(AnimationComponent& tween) const
{
    const int32_t pool = GetPool();
    tween.SetMode(mMode);
    if (mMode == Tween::kVariableMode) {
        // The reference itself is passed, not its value, because the tween has to write to the
        // variable.
        tween.SetTargetVariable(mTargetVariable);
    }
    tween.SetTarget(mTarget);
    tween.SetCurve(mCurve);
    tween.SetLoopType(mLoopType);
    for (int32_t i = 0; i < Tween::kSettingCount; ++i) {
        const auto setting = Tween::Setting(i);
        // Each number is read once and wrapped as a constant. A variable that supplies the
        // duration, say, can change afterwards without disturbing the tween already under way.
        tween.SetSetting(setting, ValueReference(mSettings[i].Get(pool)));
    }
    tween.SetColors(mStartColor, mEndColor);
    tween.SetAnimateWhenDisabled(mAnimateWhenDisabled);
    // Each run adds a component, so a stopped one must take itself off or they would pile up on
    // the carrier.
    tween.SetRemoveWhenStopped(true);
}

void AnimateAction::Update()
{
    // The component can disappear between updates, for one because it removes itself once stopped,
    // so the handle is checked before anything is called on it.
    if (!mTween.Valid()) {
        mTween.Clear();
        return;
    }
    // The carrier is looked up afresh on each update, because the object or the current scene may
    // have changed since Run.
    if (!FindCarrier().Valid()) {
        // The tween goes on; the action no longer follows it.
        mTween.Clear();
        return;
    }
    // The end time applies to the two looping types alone. It is read anew each update, unlike the
    // numbers copied in Configure, and 0 or less means no limit. With a start at 12 seconds and an
    // end time of 5, the first update at 17 seconds or later stops the tween.
    if (mLoopType == Tween::kLoop || mLoopType == Tween::kPingPong) {
        const float endAfter = float(mEndAfterTime.Get(GetPool()));
        if (endAfter > 0.0f && SecondsSinceStart() - mStartTime >= endAfter) {
            mTween->Stop();
            mTween.Clear();
            return;
        }
    }
    // Covers a tween that came to its end or was stopped from elsewhere.
    if (!mTween->Playing()) {
        mTween.Clear();
    }
}

int32_t AnimateAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    if (entry < 0) {
        return entry;
    }
    Archive& a = *archive;
    AddChildFlag(a, 'WAIT', entry, mWait);
    // This child must be written in every entry: Deserialize takes its absence as the sign of the
    // older record. The mode is stored as one byte, the size it is read back with.
    AddChildValue(a, 'ANMO', entry, uint8_t(mMode));
    ActionArchive::WriteObject(a, 'ANTO', entry, mTargetObject);
    AddChildReference(a, 'TVAR', entry, mTargetVariable);
    ActionArchive::WriteChoice(a, 'ANTG', entry, mTarget);
    ActionArchive::WriteChoice(a, 'ANCV', entry, mCurve);
    ActionArchive::WriteChoice(a, 'ANLP', entry, mLoopType);
    AddChildReference(a, 'ANDR', entry, mSettings[Tween::kDuration]);
    AddChildReference(a, 'ANSV', entry, mSettings[Tween::kStartValue]);
    AddChildReference(a, 'ANEV', entry, mSettings[Tween::kEndValue]);
    AddChildValue(a, 'ANSC', entry, mStartColor);
    AddChildValue(a, 'ANEC', entry, mEndColor);
    AddChildFlag(a, 'ANRD', entry, mAnimateWhenDisabled);
    AddChildReference(a, 'ANET', entry, mEndAfterTime);
    AddChildReference(a, 'ANSD', entry, mSettings[Tween::kDelay]);
    // The five numbers are read back through kSettingTags, so a tag changed here must be changed
    // there too.
    AddChildReference(a, 'ANCO', entry, mSettings[Tween::kCycleOffset]);
    return entry;
}

// The record holds no mode, variable, cycle offset or end time; those members keep the values they
// had, which for a new action are the ones from Init.
void AnimateAction::ReadRecord(const uint8_t* record)
{
    // The three choices are signed bytes, so 0xFF is read as -1, which the summary shows as
    // question marks.
    mTarget = int8_t(record[0]);
    mCurve = int8_t(record[1]);
    mLoopType = int8_t(record[2]);
    // Pairs with kRecordSettings by position: index 2, for example, puts the value at offset 40
    // into the start value. This is the record's order, not that of the children written by
    // Serialize.
    const Tween::Setting settings[] = {Tween::kDuration, Tween::kDelay, Tween::kStartValue, Tween::kEndValue};
    for (size_t i = 0; i < std::size(settings); ++i) {
        const ValueReference::Info info = ValueReference::Info::Load(record + kRecordSettings[i]);
        mSettings[settings[i]].DeserializeFromInfo(&info, GetPool());
    }
    // Four floats each, stored as the colour children are.
    std::memcpy(&mStartColor, record + kRecordStartColor, sizeof(mStartColor));
    // The colours are copied bytewise, which puts no alignment demand on the record's address.
    std::memcpy(&mEndColor, record + kRecordEndColor, sizeof(mEndColor));
    if (mTargetObject.Valid()) {
        mTargetObject->SetValue(LoadLittleEndian64(record + kRecordObject));
    }
    mWait = record[kRecordWait] != 0;
    mAnimateWhenDisabled = false;
}

void AnimateAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& a = *archive;
    // Tells the two layouts apart. An entry without a mode child is read as the older record, and
    // if no payload of that size is returned the action stays unchanged.
    if (a.FindChildIDByType('ANMO', entry) < 0) {
        if (const uint8_t* record = GetArchivePayload(a, entry, kRecordSize)) {
            ReadRecord(record);
        }
        return;
    }
    const int32_t pool = GetPool();
    mWait = ReadChildFlag(a, 'WAIT', entry, false);
    // Preset to object mode in case the read leaves it untouched; any nonzero byte then counts as
    // variable mode, so mMode ends up as one of the two known modes.
    uint8_t mode = Tween::kObjectMode;
    ReadChildValue(a, 'ANMO', entry, mode);
    mMode = mode != 0 ? Tween::kVariableMode : Tween::kObjectMode;
    ReadChildObjectReference(a, 'ANTO', entry, mTargetObject);
    mTargetVariable = ReadChildReference(a, 'TVAR', entry, 0.0, pool);
    mTarget = ActionArchive::ReadChoice(a, 'ANTG', entry, 0);
    mCurve = ActionArchive::ReadChoice(a, 'ANCV', entry, 0);
    mLoopType = ActionArchive::ReadChoice(a, 'ANLP', entry, 0);
    for (int32_t i = 0; i < Tween::kSettingCount; ++i) {
        mSettings[i] = ReadChildReference(a, kSettingTags[i], entry, 0.0, pool);
    }
    // Entries written before the colours existed tween from and to black.
    mStartColor = Color::BLACK;
    mEndColor = Color::BLACK;
    ReadChildValue(a, 'ANSC', entry, mStartColor);
    ReadChildValue(a, 'ANEC', entry, mEndColor);
    mAnimateWhenDisabled = ReadChildFlag(a, 'ANRD', entry, false);
    mEndAfterTime = ReadChildReference(a, 'ANET', entry, 0.0, pool);
}

Handle<StringObject> AnimateAction::GetSummary()
{
    const int32_t pool = GetPool();
    const char* loop = NameOf(Tween::sLoopNames, Tween::kLoopTypeCount, mLoopType);
    const char* curve = NameOf(Tween::sCurveNames, TweenCurve::kCurveCount, mCurve);
    const double from = mSettings[Tween::kStartValue].Get(pool);
    const double to = mSettings[Tween::kEndValue].Get(pool);
    const double duration = mSettings[Tween::kDuration].Get(pool);
    if (mMode == Tween::kVariableMode) {
        // The name can be null, which must not reach the %s below.
        const char* name = mTargetVariable.GetName(pool);
        return FormatSummary("Animate %s from %g to %g in %g seconds (%s, %s)", name != nullptr ? name : "(none)", from,
                             to, duration, loop, curve);
    }
    const char* object = GetGameObjectReferenceName(mTargetObject);
    const char* property = NameOf(Tween::sTargetNames, Tween::kTargetCount, mTarget);
    // A tint runs between the two colours, so the start and end numbers would say nothing about it
    // and are left out.
    if (mTarget == Tween::kTintColor) {
        return FormatSummary("Animate %s's %s in %g seconds (%s, %s)", object, property, duration, loop, curve);
    }
    return FormatSummary("Animate %s's %s from %g to %g in %g seconds (%s, %s)", object, property, from, to, duration,
                         loop, curve);
}

void AnimateAction::FillFields(FieldInstance* cells)
{
    cells[kCellWait].value.boolValue = mWait ? 1 : 0;
    // Set only for a tint in object mode. If the tint stays selected while the mode is switched to
    // variable, this becomes 0 and the start and end numbers show again.
    cells[kCellHideValues].value.boolValue = mMode == Tween::kObjectMode && mTarget == Tween::kTintColor ? 1 : 0;
    cells[kCellMode].value.intValue = mMode;
    cells[kCellObject].value.objectID = GetObjectIDFromReference(mTargetObject, GetPool());
    FillVariableOnlyCell(mTargetVariable, cells[kCellVariable], kFields[kCellVariable]);
    cells[kCellTarget].value.intValue = mTarget;
    cells[kCellCurve].value.intValue = mCurve;
    cells[kCellLoop].value.intValue = mLoopType;
    for (int32_t i = 0; i < Tween::kSettingCount; ++i) {
        // The cells do not lie in setting order: setting 1, the delay, goes to cell 15, after the
        // colours and the end time. The same index must pick both the cell and its description.
        mSettings[i].InitFieldInstance(cells[kSettingCells[i]], kFields[kSettingCells[i]]);
    }
    FillColor(mStartColor, cells[kCellStartColor]);
    FillColor(mEndColor, cells[kCellEndColor]);
    cells[kCellAnimateDisabled].value.boolValue = mAnimateWhenDisabled ? 1 : 0;
    mEndAfterTime.InitFieldInstance(cells[kCellEndAfter], kFields[kCellEndAfter]);
}

// The hide cell is not read back, because FillFields derives it from mode and target. A tween
// already playing keeps the numbers and colours it was given until the next Run, whereas the
// target object, loop type and end time are read by Update and so take effect at once on a tween
// it still follows.
void AnimateAction::ApplyFields(const FieldInstance* cells)
{
    const int32_t pool = GetPool();
    mWait = cells[kCellWait].value.boolValue != 0;
    mMode = cells[kCellMode].value.intValue != 0 ? Tween::kVariableMode : Tween::kObjectMode;
    SetGameObjectReferenceFromObjectID(mTargetObject, cells[kCellObject].value.objectID);
    mTargetVariable.UpdateByFieldInstance(cells[kCellVariable], kFields[kCellVariable], pool);
    mTarget = cells[kCellTarget].value.intValue;
    mCurve = cells[kCellCurve].value.intValue;
    mLoopType = cells[kCellLoop].value.intValue;
    for (int32_t i = 0; i < Tween::kSettingCount; ++i) {
        mSettings[i].UpdateByFieldInstance(cells[kSettingCells[i]], kFields[kSettingCells[i]], pool);
    }
    mStartColor = CellColor(cells[kCellStartColor]);
    mEndColor = CellColor(cells[kCellEndColor]);
    mAnimateWhenDisabled = cells[kCellAnimateDisabled].value.boolValue != 0;
    mEndAfterTime.UpdateByFieldInstance(cells[kCellEndAfter], kFields[kCellEndAfter], pool);
}

} // namespace KS
