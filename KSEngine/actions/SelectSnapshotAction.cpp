/*
 * Brings the scene to a stored snapshot, at once or through a timed transition. Run finds the
 * snapshot, and with a non-zero duration it claims the mouse, lists the objects that differ and
 * gives them tweens. Update then passes through the midpoint, the wait for the tweens and the
 * finish, at most one stage per call. Moving tweens each value to its goal and restores the
 * snapshot at the end; fading goes to transparent, restores at the midpoint and comes back. A
 * valid mActiveSnapshot marks a transition under way, and whatever ends it must also release the
 * mouse.
 */
#include "actions/SelectSnapshotAction.h"

#include <cmath>
#include <string>

#include "actions/ActionArchive.h"
#include "actions/ActionClock.h"
#include "components/AnimationComponent.h"
#include "components/ComponentArchive.h"
#include "components/ObjectAppearance.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "input/InputManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

using Tween = AnimationComponent;
using Record = Snapshot::GameObjectSnapshot;

// Indexes both sFields and the cells, so the order here and in sFields must stay the same.
enum Cell : int32_t { kCellWait, kCellSnapshot, kCellCurve, kCellMethod, kCellDuration, kCellCount };

const char* const kNoSnapshot[] = {"NONE"};
// The position is the stored method, compared with kMove and kFade elsewhere.
const char* const kMethodNames[] = {"Move", "Fade"};
constexpr const char* kUntitled = "Untitled Snapshot";

// Not constant: the snapshot field's options follow the current scene.
FieldInfo sFields[kCellCount] = {
    {.id = 'WAIT', .label = nullptr, .type = FieldType::kBoolean},
    {.id = 'SNTO', .label = "Snapshot", .type = FieldType::kStringList, .options = kNoSnapshot, .optionCount = 1},
    {.id = 'SNCV', .label = "Animation", .type = FieldType::kStringList, .options = Tween::sCurveNames,
     .optionCount = 4},
    {.id = 'SNAT', .label = "Method", .type = FieldType::kStringList, .options = kMethodNames, .optionCount = 2},
    {.id = 'SNDR', .label = "Duration", .type = FieldType::kFloat},
};

// The option texts of the snapshot field, shared by every action so that
// they outlive the one that last listed them.
struct SnapshotOptions {
    // The entries of texts point into the strings of names, so both must be rebuilt together.
    std::vector<std::string> names;
    std::vector<const char*> texts;
};

SnapshotOptions& Options()
{
    static SnapshotOptions options;
    return options;
}

// The returned text belongs to the snapshot unless it is the fallback, so it must be used or
// copied while the snapshot lives.
const char* NameOf(const Snapshot& snapshot)
{
    return snapshot.GetName().Valid() ? snapshot.GetName()->CString() : kUntitled;
}

// The packed record: curve, the duration, the snapshot's identifier, method and wait.
constexpr size_t kRecordSize = 40;
// Offsets into the record, which Serialize and Deserialize must share. Bytes 8 to 23 are set aside
// for the duration, 24 to 31 hold the identifier, and 32 and 33 are single bytes; the rest stays
// zero.
constexpr size_t kRecordCurve = 0;
constexpr size_t kRecordDuration = 8;
constexpr size_t kRecordSnapshot = 24;
constexpr size_t kRecordMethod = 32;
constexpr size_t kRecordWait = 33;

// The threshold is held against the squared distance, which saves a square root; the distance
// itself therefore has to reach the threshold's root to count as a change.
bool Differs(const Vector2& a, const Vector2& b)
{
    return (a - b).LengthSquared() >= Snapshot::kChangeThreshold;
}

} // namespace

const ActionDescription SelectSnapshotAction::sDescription(
    'SLSP', "Causes a new snapshot to be displayed, optionally with animation.", sFields);

void SelectSnapshotAction::Init()
{
    // Zero stands for no snapshot; Run does nothing with it.
    mSnapshotIdentifier = 0;
    mCurve = 0;
    mDuration = ValueReference(0.0);
    mMethod = kMove;
    mWait = true;
}

void SelectSnapshotAction::Shutdown()
{
    // A transition cut short leaves neither its tweens nor its hold on the mouse.
    const Handle<Scene> scene = CurrentScene();
    // Only a transition under way has a claim to give back. This comes before the handles and
    // lists are cleared, because RemoveTweens needs them to find its components.
    if (mActiveSnapshot.Valid() && scene.Valid()) {
        ReleaseMouse();
        RemoveTweens(*scene);
    }
    mActiveSnapshot.Clear();
    mTweens.clear();
    mChanged.clear();
    Action::Shutdown();
}

Handle<Scene> SelectSnapshotAction::CurrentScene() const
{
    return SceneManager::GetCurrentSceneOfPool(GetPool());
}

Handle<Snapshot> SelectSnapshotAction::FindSnapshot(const Scene& scene) const
{
    // The action keeps an identifier, not a position, so reordering the scene's snapshots does not
    // change which one it selects.
    return scene.GetSnapshot(scene.FindSnapshotIndex(mSnapshotIdentifier));
}

const StructDescription* SelectSnapshotAction::Describe() const
{
    // Rebuilds the option list from the current scene at each call. The previous texts are dropped
    // here, so pointers taken from an earlier description must not be used after this.
    SnapshotOptions& options = Options();
    options.names.clear();
    options.texts.clear();
    const Handle<Scene> scene = CurrentScene();
    for (int32_t i = 0; scene.Valid() && i < scene->GetSnapshotCount(); ++i) {
        const Handle<Snapshot> snapshot = scene->GetSnapshot(i);
        options.names.emplace_back(snapshot.Valid() ? NameOf(*snapshot) : kUntitled);
    }
    // A second pass on purpose: while names still grows, its strings can move in memory, and
    // pointers taken in the first loop would dangle.
    for (const std::string& name : options.names) {
        options.texts.push_back(name.c_str());
    }
    sFields[kCellSnapshot].options = options.texts.empty() ? nullptr : options.texts.data();
    sFields[kCellSnapshot].optionCount = int32_t(options.texts.size());
    return sDescription.Description();
}

void SelectSnapshotAction::Run()
{
    if (mActiveSnapshot.Valid()) {
        // Run again before the last transition ended: that one's claim goes with it.
        ReleaseMouse();
    }
    mActiveSnapshot.Clear();
    mChanged.clear();
    mHalfTimePassed = false;
    const Handle<Scene> scene = CurrentScene();
    if (mSnapshotIdentifier == 0 || !scene.Valid()) {
        return;
    }
    const Handle<Snapshot> snapshot = FindSnapshot(*scene);
    if (!snapshot.Valid()) {
        return;
    }
    const double duration = mDuration.Get(GetPool());
    // Without a duration the snapshot is applied in this call: no tweens, no claim on the mouse,
    // and mActiveSnapshot stays empty, so Update has nothing to do.
    if (duration == 0.0) {
        snapshot->Restore(scene);
        return;
    }
    mStartTime = GetActionClockTime(*this);
    // Both this and mHalfTimePassed have to start false, or the new transition would skip stages
    // the last one had reached.
    mFinishing = false;
    mActiveSnapshot = snapshot;
    snapshot->BuildDeltaList(scene, mChanged);
    const Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    if (input.Valid()) {
        // Registered under this action's unique ID, the same one ReleaseMouse uses to give the
        // claim back.
        input->AddExclusiveMouseReceiver(GetUniqueID());
    }
    for (const Record& record : mChanged) {
        const Handle<GameObject> object = scene->FindObjectByReference(record.object);
        if (!object.Valid()) {
            continue;
        }
        if (mMethod == kFade) {
            StartFade(*object, float(duration));
        } else {
            StartMove(*object, record);
        }
    }
}

namespace {

// Which targets the object's tweens drive, playing or not.
std::vector<bool> DrivenTargets(const GameObject& object)
{
    // One flag per target. A tween counts even while it is stopped, so a transition does not
    // compete with one that may start later.
    std::vector<bool> driven(Tween::kTargetCount, false);
    std::vector<Handle<Tween>> tweens;
    object.GetComponents(tweens);
    for (const Handle<Tween>& tween : tweens) {
        // The target serves as an index below, so a number outside the range is left out.
        if (tween->GetTarget() >= 0 && tween->GetTarget() < Tween::kTargetCount) {
            driven[size_t(tween->GetTarget())] = true;
        }
    }
    return driven;
}

} // namespace

void SelectSnapshotAction::AddTween(GameObject& object, int32_t target, float from, float to)
{
    Handle<Tween> tween = object.AddComponent<Tween>();
    if (!tween.Valid()) {
        return;
    }
    tween->SetTarget(target);
    tween->SetCurve(mCurve);
    tween->SetLoopType(Tween::kOnce);
    // A bound duration stays bound for the move.
    tween->SetSetting(Tween::kDuration, mDuration);
    tween->SetSetting(Tween::kStartValue, ValueReference(double(from)));
    tween->SetSetting(Tween::kEndValue, ValueReference(double(to)));
    tween->Play();
    // The object's identifier is kept beside the tween, so that the later stages can look the
    // object up again and notice when it has gone.
    mTweens.push_back({object.GetIdentifier(), tween});
}

void SelectSnapshotAction::StartMove(GameObject& object, const Record& record)
{
    // Taken before this method adds tweens of its own, so the flags show only what was there
    // earlier. A value that is already driven is left to its tween.
    const std::vector<bool> driven = DrivenTargets(object);
    object.SetEnabledFlag(record.enabled != 0);
    // An object the snapshot disables gets its values immediately, without tweens.
    if (record.enabled == 0) {
        Snapshot::ApplyValues(record, object);
        return;
    }
    const Vector2 position = object.LocalToWorldSpace(Vector2::ZERO);
    // The two axes are judged together: going from (0, 0) to (100, 0) also adds a vertical tween,
    // from 0 to 0. The scale below works in the same way.
    if (Differs(position, record.position)) {
        if (!driven[Tween::kPositionX]) {
            AddTween(object, Tween::kPositionX, position.x, record.position.x);
        }
        if (!driven[Tween::kPositionY]) {
            AddTween(object, Tween::kPositionY, position.y, record.position.y);
        }
    }
    // Numerically: 350 to 10 degrees turns back through 340.
    const float rotation = object.GetRotation();
    if (std::fabs(rotation - record.rotation) >= Snapshot::kChangeThreshold && !driven[Tween::kRotation]) {
        AddTween(object, Tween::kRotation, rotation, record.rotation);
    }
    const Vector2 scale = object.GetScale();
    if (Differs(scale, record.scale)) {
        if (!driven[Tween::kScaleX]) {
            AddTween(object, Tween::kScaleX, scale.x, record.scale.x);
        }
        if (!driven[Tween::kScaleY]) {
            AddTween(object, Tween::kScaleY, scale.y, record.scale.y);
        }
    }
}

void SelectSnapshotAction::StartFade(GameObject& object, float duration)
{
    // Skips the object along with its children. It also catches a child that its parent's fade has
    // already reached, which would otherwise get a second opacity tween.
    if (DrivenTargets(object)[Tween::kOpacity]) {
        return;
    }
    std::vector<GameObject*> pending = {&object};
    while (!pending.empty()) {
        GameObject* current = pending.back();
        pending.pop_back();
        Handle<Tween> tween = current->AddComponent<Tween>();
        if (tween.Valid()) {
            tween->SetTarget(Tween::kOpacity);
            tween->SetCurve(mCurve);
            tween->SetLoopType(Tween::kOnce);
            // Each tween is used twice, out and back, so it gets half the time: with 2 seconds, 1
            // to vanish and 1 to reappear. The value is fixed at the start, unlike the duration in
            // AddTween.
            tween->SetSetting(Tween::kDuration, ValueReference(double(duration) * 0.5));
            tween->SetSetting(Tween::kStartValue, ValueReference(1.0));
            tween->SetSetting(Tween::kEndValue, ValueReference(0.0));
            tween->Play();
            mTweens.push_back({current->GetIdentifier(), tween});
        }
        // Depth first, each object before its children, the children in order.
        const std::vector<Handle<GameObject>>& children = current->GetChildren();
        // Pushed from last to first, because the stack hands back the latest entry: for children A
        // and B, B goes in first and A comes out first.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (child->Valid()) {
                pending.push_back(child->Get());
            }
        }
    }
}

void SelectSnapshotAction::Update()
{
    const Handle<Scene> scene = CurrentScene();
    if (!mActiveSnapshot.Valid() || !scene.Valid()) {
        return;
    }
    const float elapsed = GetActionClockTime(*this) - mStartTime;
    // Read again at each update, so a duration bound to a variable can still lengthen or shorten a
    // transition under way.
    const float duration = float(mDuration.Get(GetPool()));
    // With a duration of 2, the first update past 1 second lands here. It returns even when the
    // whole time is already over, so the midpoint work is not skipped after a long frame; the end
    // is handled by later updates.
    if (!mHalfTimePassed && mStartTime >= 0.0f && elapsed > duration * 0.5f) {
        PassHalfTime(*scene);
        return;
    }
    if (!(elapsed > duration)) {
        return;
    }
    if (!mFinishing) {
        // Noted in one update and acted on in a later one, so there is at least one update between
        // the tweens letting go and the finish.
        mFinishing = !TweensHoldTheEnd(*scene);
        return;
    }
    Finish(*scene);
}

void SelectSnapshotAction::PassHalfTime(Scene& scene)
{
    // Layers cannot be tweened here, so they switch at the midpoint for both methods.
    for (const Record& record : mChanged) {
        const Handle<GameObject> object = scene.FindObjectByReference(record.object);
        if (object.Valid()) {
            object->SetLayer(record.layer);
        }
    }
    mHalfTimePassed = true;
    if (mMethod != kFade) {
        return;
    }
    // The scene changes over while the outward fade has brought the objects to the end of their
    // first half; the same tweens are then rewound and run from 0 to 1.
    mActiveSnapshot->Restore(Handle<Scene>(&scene));
    for (const ObjectAnimPair& pair : mTweens) {
        if (pair.tween.Valid()) {
            pair.tween->Reset();
            pair.tween->SetSetting(Tween::kStartValue, ValueReference(0.0));
            pair.tween->SetSetting(Tween::kEndValue, ValueReference(1.0));
            pair.tween->Play();
        }
    }
}

// Tells whether a tween is still to be waited for. An unfinished one whose object is gone or
// disabled does not count; otherwise it could keep the transition from ending.
bool SelectSnapshotAction::TweensHoldTheEnd(const Scene& scene) const
{
    for (const ObjectAnimPair& pair : mTweens) {
        if (pair.tween.Valid() && pair.tween->Complete()) {
            continue;
        }
        const Handle<GameObject> object = scene.FindObjectByIdentifier(pair.objectIdentifier);
        if (object.Valid() && object->GetEnabled()) {
            return true;
        }
    }
    return false;
}

void SelectSnapshotAction::RemoveTweens(const Scene& scene)
{
    for (const ObjectAnimPair& pair : mTweens) {
        const Handle<GameObject> object = scene.FindObjectByIdentifier(pair.objectIdentifier);
        if (!object.Valid()) {
            continue;
        }
        const std::vector<Handle<GameComponent>>& components = object->GetComponentList();
        // Components are destroyed by index, and the index is searched for now because the
        // object's list may have changed since the tween was added. The loop stops right after the
        // destruction, as the list it walks is no longer the same.
        for (int32_t index = 0; pair.tween.Valid() && index < int32_t(components.size()); ++index) {
            if (components[size_t(index)].Equal(pair.tween)) {
                object->DestroyComponent(index);
                break;
            }
        }
        // A disabled object may have been left partly transparent by its fade, so it is put back
        // to full opacity and will be visible when enabled again.
        if (mMethod == kFade && !object->GetEnabled()) {
            SetOpacity(object, 1.0f);
        }
    }
    mTweens.clear();
}

void SelectSnapshotAction::ReleaseMouse() const
{
    const Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    if (input.Valid()) {
        input->RemoveExclusiveMouseReceiver(GetUniqueID());
    }
}

void SelectSnapshotAction::Finish(Scene& scene)
{
    // The tweens go first, so that none of them can write over the values restored next. A move
    // needs that restore to land on the exact snapshot; a fade had it at the midpoint.
    RemoveTweens(scene);
    if (mMethod != kFade) {
        mActiveSnapshot->Restore(Handle<Scene>(&scene));
    }
    // From here on Update returns early, and a new Run sees no claim left to release.
    mActiveSnapshot.Clear();
    ReleaseMouse();
}

int32_t SelectSnapshotAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool /*exportFlag*/) const
{
    // Zeroed first, so the unused bytes come out the same each time. Curve and method are narrowed
    // to one signed byte each and must fit into -128 to 127.
    uint8_t record[kRecordSize] = {};
    record[kRecordCurve] = uint8_t(int8_t(mCurve));
    mDuration.SerializeToInfo().Store(record + kRecordDuration);
    StoreLittleEndian64(record + kRecordSnapshot, mSnapshotIdentifier);
    record[kRecordMethod] = uint8_t(int8_t(mMethod));
    record[kRecordWait] = mWait ? 1 : 0;
    return ActionArchive::AddPackedEntry(archive, kTypeIdentifier, parent, record, sizeof(record));
}

void SelectSnapshotAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const uint8_t* record = GetArchivePayload(*archive, entry, kRecordSize);
    // Without a payload the settings stay as they were.
    if (record == nullptr) {
        return;
    }
    // Going through int8_t restores the sign: a byte of 255 comes back as -1, as it was stored.
    mCurve = int8_t(record[kRecordCurve]);
    const ValueReference::Info duration = ValueReference::Info::Load(record + kRecordDuration);
    mDuration.DeserializeFromInfo(&duration, GetPool());
    mSnapshotIdentifier = LoadLittleEndian64(record + kRecordSnapshot);
    mMethod = int8_t(record[kRecordMethod]);
    mWait = record[kRecordWait] != 0;
}

Handle<StringObject> SelectSnapshotAction::GetSummary()
{
    const Handle<Scene> scene = CurrentScene();
    const Handle<Snapshot> snapshot = scene.Valid() ? FindSnapshot(*scene) : Handle<Snapshot>();
    return FormatSummary("Select snapshot %s", snapshot.Valid() ? NameOf(*snapshot) : "????");
}

void SelectSnapshotAction::FillFields(FieldInstance* cells)
{
    const Handle<Scene> scene = CurrentScene();
    cells[kCellWait].value.boolValue = mWait ? 1 : 0;
    // The editor works with list positions, so the identifier is translated here and back again in
    // ApplyFields; -1 means no scene to look in.
    cells[kCellSnapshot].value.intValue = scene.Valid() ? scene->FindSnapshotIndex(mSnapshotIdentifier) : -1;
    cells[kCellCurve].value.intValue = mCurve;
    cells[kCellMethod].value.intValue = mMethod != 0 ? 1 : 0;
    mDuration.InitFieldInstance(cells[kCellDuration], sFields[kCellDuration]);
}

void SelectSnapshotAction::ApplyFields(const FieldInstance* cells)
{
    const Handle<Scene> scene = CurrentScene();
    const Handle<Snapshot> snapshot =
        scene.Valid() ? scene->GetSnapshot(cells[kCellSnapshot].value.intValue) : Handle<Snapshot>();
    mWait = cells[kCellWait].value.boolValue != 0;
    // A choice that leads to no snapshot is stored as 0, which drops the earlier selection.
    mSnapshotIdentifier = snapshot.Valid() ? snapshot->GetIdentifier() : 0;
    mCurve = cells[kCellCurve].value.intValue;
    mMethod = cells[kCellMethod].value.intValue;
    mDuration.UpdateByFieldInstance(cells[kCellDuration], sFields[kCellDuration], GetPool());
}

} // namespace KS
