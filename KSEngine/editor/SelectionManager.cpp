/*
 * Holds the editor's selection, finds objects under a point and moves what is selected. The list
 * mSelection keeps the order and the set mSelectedIDs answers membership quickly, so the two must
 * change together; each change also raises mEdits, by which GetRevision and
 * DropObjectsOutsideScene see whether they have work. An editor helper picked by a point is held
 * apart in mControl and is dragged instead of the list. Dragging gathers movement until it passes
 * a threshold, then moves each object with locking and snapping until StopDraggingSelection. A
 * scene change reaches the manager through its event receiver, and the selection is then reduced
 * to objects the new scene knows.
 */
#include "editor/SelectionManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "components/RenderBoundsComponent.h"
#include "core/EngineUtilities.h"
#include "core/EventManager.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "input/CameraManager.h"
#include "input/Device.h"
#include "input/InputManager.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/GameObjectTransformCache.h"
#include "scene/Scene.h"
#include "scene/SceneChangedEvent.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// Screen distances of picking and dragging, before the zoom divides them.
constexpr float kPickDistance = 8.0f;
constexpr float kDragStartDistance = 15.0f;
constexpr float kLockDistance = 4.0f;
constexpr float kGridSnapDistance = 4.0f;

constexpr uint64_t kSignatureBasis = 14695981039346656037ull;
const Color kGuidelineColor{0.717f, 0.756f, 0.98f, 1.0f};

// The best edge alignment on one axis so far.
struct SnapCandidate {
    bool found = false;
    float offset = 0.0f;
    float edge = 0.0f;
    float score = 0.0f;

    void Offer(float candidateOffset, float candidateEdge, float closeness, float threshold)
    {
        // Written as a negated comparison so that an offset that is not a number is refused as
        // well.
        if (!(std::fabs(candidateOffset) < threshold)) {
            return;
        }
        const float candidateScore = candidateOffset * candidateOffset + closeness;
        // A later candidate has to be better in both respects. Against an offset of 3 with
        // closeness 100, score 109, an offset of 2 with closeness 50 wins with 54, but one with
        // closeness 200 scores 204 and loses although its edge is nearer.
        if (!found || (std::fabs(candidateOffset) < std::fabs(offset) && candidateScore < score)) {
            found = true;
            offset = candidateOffset;
            edge = candidateEdge;
            score = candidateScore;
        }
    }
};

// Needs a positive spacing. With a spacing of 50 and a threshold of 4, 97 lies 3 below 100 and
// becomes 100, while 90 is 10 away and stays.
float SnapToLine(float c, float spacing, float threshold)
{
    const float lower = std::floor(c / spacing) * spacing;
    const float upper = lower + spacing;
    // A value exactly between two lines goes to the upper one.
    const float nearest = std::fabs(c - upper) <= std::fabs(c - lower) ? upper : lower;
    return std::fabs(c - nearest) < threshold ? nearest : c;
}

} // namespace

// Hears the root's scene switches.
class SelectionManager::SceneChangedEventReceiver : public EventManager::EventReceiver {
public:
    uint64_t GetEventIdentifier() const override { return SceneChangedEvent::kIdentifier; }
    void ReceiveEvent(const Handle<Event>& event) override
    {
        Handle<SceneChangedEvent> changed = HandleCast<SceneChangedEvent>(event);
        if (mManager.Valid() && changed.Valid()) {
            mManager->SceneChanged(changed->GetScene());
        }
    }
    void SetManager(const Handle<SelectionManager>& manager) { mManager = manager; }
    void Shutdown() override { mManager.Clear(); }

private:
    Handle<SelectionManager> mManager;
};

void SelectionManager::Init()
{
    mDragging = false;
    mPendingOffset = Vector2::ZERO;
    mReceiver = Handle<SceneChangedEventReceiver>(
        ObjectTracker::GetInstance()->CreateObject<SceneChangedEventReceiver>(GetPool()));
    // Without a receiver the manager still selects and drags but does not hear of scene changes.
    if (!mReceiver.Valid()) {
        return;
    }
    mReceiver->SetManager(Handle<SelectionManager>(this));
    if (Handle<EventManager> events = RootServices(GetPool()).Get<EventManager>(); events.Valid()) {
        events->Subscribe(mReceiver);
    }
}

void SelectionManager::Shutdown()
{
    // Unsubscribing needs the receiver's handle, so it comes before the handle is cleared.
    if (mReceiver.Valid()) {
        if (Handle<EventManager> events = RootServices(GetPool()).Get<EventManager>(); events.Valid()) {
            events->Unsubscribe(mReceiver);
        }
        // The receiver holds this manager: the cycle ends here.
        mReceiver->SetManager(Handle<SelectionManager>());
        mReceiver.Clear();
    }
    // The scene holds the guidelines as objects of its own, so they are taken out of it before
    // ReleaseGuidelines drops the handles needed to name them.
    if (Handle<Scene> scene = CurrentScene(); scene.Valid()) {
        for (const Handle<GameObject>* guideline : {&mHorizontalGuideline, &mVerticalGuideline}) {
            if (guideline->Valid()) {
                scene->RemoveObject(*guideline);
            }
        }
    }
    ReleaseGuidelines();
    ClearSelectedObjects();
    mControl.Clear();
    mDragRecords.clear();
}

// Two leading underscores in the name mark a helper, as in the guidelines made below. An object
// without a name is not one.
bool SelectionManager::IsEditorHelper(const GameObject& object)
{
    const Handle<StringObject>& name = object.GetName();
    return name.Valid() && std::strncmp(name->CString(), "__", 2) == 0;
}

float SelectionManager::Zoom() const
{
    Handle<CameraManager> camera = RootServices(GetPool()).Get<CameraManager>();
    // Without a camera, 1 makes screen and stage distances equal and keeps the divisions by the
    // zoom defined.
    return camera.Valid() ? camera->GetZoom() : 1.0f;
}

Handle<Scene> SelectionManager::CurrentScene() const
{
    return SceneManager::GetCurrentSceneOfRoot(RootServices(GetPool()));
}

bool SelectionManager::IsKeyHeld(int32_t key) const
{
    Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    return input.Valid() && input->GetKey(Keycode(key));
}

// Picking ---------------------------------------------------------------------

Handle<GameObject> SelectionManager::FindControlAtPoint(const Vector2& point, const Handle<Scene>& scene) const
{
    const float zoom = Zoom();
    // The pick margin is constant on screen: 8 pixels are 4 stage units at zoom 2 and 16 at zoom
    // 0.5.
    const float inflation = zoom > 0.0f ? kPickDistance / zoom : 0.0f;
    // A zoom of 0 or less leaves no margin, and then no helper is found at all.
    if (!(inflation > 0.0f) || !scene.Valid()) {
        return Handle<GameObject>();
    }
    Handle<GameObject> best;
    float bestDistance = 0.0f;
    // In index order; GetObject walks the set, so the set is walked once here.
    for (const Handle<GameObject>& object : scene->GetObjects()) {
        // Disabled helpers cannot be picked, which includes guidelines while they are hidden.
        if (!object.Valid() || !object->GetEnabled() || !IsEditorHelper(*object) ||
            object->GetBounds().points.empty()) {
            continue;
        }
        const Region world = object->LocalToWorldSpace(object->GetBounds());
        if (!world.Inflate(inflation).PointInRegion(point)) {
            continue;
        }
        const float distance = (world.GetCentroid() - point).LengthSquared();
        // Where several helpers overlap, the one whose centroid is nearest to the point wins, and
        // the earlier one on a tie.
        if (!best.Valid() || distance < bestDistance) {
            best = object;
            bestDistance = distance;
        }
    }
    return best;
}

Handle<GameObject> SelectionManager::FindObjectAtPoint(const Vector2& point) const
{
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid()) {
        return Handle<GameObject>();
    }
    // Helpers come first and with a margin around them, so a small handle can be grabbed even when
    // it lies over another object.
    if (Handle<GameObject> control = FindControlAtPoint(point, scene); control.Valid()) {
        return control;
    }
    std::vector<Handle<GameObject>> found;
    scene->FindObjectsByPoint(point, found);
    // A helper at the front is taken without asking whether it is locked.
    if (!found.empty() && found.front().Valid() && IsEditorHelper(*found.front())) {
        return found.front();
    }
    for (const Handle<GameObject>& object : found) {
        // Locked objects are passed over, so a click reaches the first unlocked one behind them.
        if (object.Valid() && !object->GetLocked()) {
            return object;
        }
    }
    return Handle<GameObject>();
}

bool SelectionManager::IsObjectAtPointSelected(const Vector2& point) const
{
    // A helper at the point would receive the click, so the selected object beneath it does not
    // count as hit.
    if (FindControlAtPoint(point, CurrentScene()).Valid()) {
        return false;
    }
    return std::any_of(mSelection.begin(), mSelection.end(), [&point](const Handle<GameObject>& object) {
        return object.Valid() && object->PointInBounds(point);
    });
}

// Selection -------------------------------------------------------------------

Handle<GameObject> SelectionManager::SetSelection(const Vector2& point)
{
    Handle<GameObject> object = FindObjectAtPoint(point);
    if (object.Valid() && IsEditorHelper(*object)) {
        // The list stays as it is, so a helper can be grabbed without losing the selected objects.
        mControl = object;
    } else if (object.Valid()) {
        AssignSelection({object});
        mControl.Clear();
    } else {
        ClearSelection();
    }
    // A new click starts a new drag, so movement gathered earlier must not count towards its
    // threshold.
    mDragging = false;
    mPendingOffset = Vector2::ZERO;
    return object;
}

// An empty handle leaves nothing selected.
void SelectionManager::SetSelection(const Handle<GameObject>& object)
{
    mControl.Clear();
    ClearSelectedObjects();
    if (object.Valid()) {
        AddSelection(object);
    }
    ResetDrag();
    HideGuidelines();
}

Handle<GameObject> SelectionManager::AddSelection(const Vector2& point)
{
    Handle<GameObject> object = FindObjectAtPoint(point);
    if (!object.Valid()) {
        return object;
    }
    if (IsEditorHelper(*object)) {
        mControl = object;
        return object;
    }
    // Insert fails for an object already selected. The empty handle returned tells the caller that
    // nothing was added, and mControl keeps its value.
    if (!mSelectedIDs.Insert(object.GetUniqueID())) {
        return Handle<GameObject>();
    }
    mSelection.push_back(object);
    ++mEdits;
    mControl.Clear();
    return object;
}

void SelectionManager::AddSelection(const Handle<GameObject>& object)
{
    // Copies the handle and lets the moving overload do the work, so the set, the list and mEdits
    // are updated in one place.
    AddSelection(Handle<GameObject>(object));
}

void SelectionManager::AddSelection(Handle<GameObject>&& object)
{
    // The id is read before the handle is moved from. An object already in the set is left out,
    // which keeps the list free of duplicates.
    if (object.Valid() && mSelectedIDs.Insert(object.GetUniqueID())) {
        mSelection.push_back(std::move(object));
        ++mEdits;
    }
}

// The count is in addition to what is already selected.
void SelectionManager::ReserveSelection(size_t count)
{
    mSelection.reserve(mSelection.size() + count);
    mSelectedIDs.Reserve(mSelectedIDs.Size() + count);
}

void SelectionManager::RemoveSelection(const Handle<GameObject>& object)
{
    // The set settles the common case of an object that is not selected without searching the
    // list.
    if (!object.Valid() || !mSelectedIDs.Erase(object.GetUniqueID())) {
        return;
    }
    auto found = std::find_if(mSelection.begin(), mSelection.end(),
                              [&object](const Handle<GameObject>& selected) { return selected.Equal(object); });
    if (found != mSelection.end()) {
        mSelection.erase(found);
        ++mEdits;
    }
}

void SelectionManager::RemoveSelectionByIndex(int32_t index)
{
    if (index >= 0 && index < GetSelectedCount()) {
        // The id has to be erased first, while the list still holds the entry it is read from.
        mSelectedIDs.Erase(mSelection[size_t(index)].GetUniqueID());
        mSelection.erase(mSelection.begin() + index);
        ++mEdits;
    }
}

void SelectionManager::RemoveSelections(const uint64_t* uniqueIDs, size_t count)
{
    size_t removed = 0;
    // A null array is treated as an empty one.
    for (size_t i = 0; uniqueIDs != nullptr && i < count; ++i) {
        // Counts ids that really were selected: an unknown id, or the second of two equal ones,
        // adds nothing.
        removed += mSelectedIDs.Erase(uniqueIDs[i]) ? 1 : 0;
    }
    // Returning here leaves mEdits alone, so those who watch it see no change.
    if (removed == 0) {
        return;
    }
    // What the set no longer holds leaves the list in one pass.
    mSelection.erase(std::remove_if(mSelection.begin(), mSelection.end(),
                                    [this](const Handle<GameObject>& object) {
                                        return !mSelectedIDs.Contains(object.GetUniqueID());
                                    }),
                     mSelection.end());
    ++mEdits;
}

void SelectionManager::SelectAll()
{
    ClearSelection();
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid()) {
        return;
    }
    mSelectedIDs.Reserve(scene->GetObjects().size());
    for (const Handle<GameObject>& object : scene->GetObjects()) {
        // Unsaved objects and helpers are left out, while locked objects are taken in, unlike when
        // picking by a point.
        if (object.Valid() && object->GetSaved() && !IsEditorHelper(*object)) {
            AddSelection(object);
        }
    }
}

void SelectionManager::ClearSelectedObjects()
{
    mSelection.clear();
    mSelectedIDs.Clear();
    // Raised even if the list was already empty; GetRevision compares the contents before it
    // reports a change.
    ++mEdits;
}

// Beyond the list this drops the held helper, the pending movement and the visible guidelines,
// which ClearSelectedObjects leaves alone.
void SelectionManager::ClearSelection()
{
    ClearSelectedObjects();
    mControl.Clear();
    ResetDrag();
    HideGuidelines();
}

// Lets go of the helper but keeps the selected objects.
void SelectionManager::ClearSelectedControl()
{
    mControl.Clear();
    ResetDrag();
}

// The records of the single objects stay in mDragRecords; StopDraggingSelection removes them.
void SelectionManager::ResetDrag()
{
    mDragging = false;
    mPendingOffset = Vector2::ZERO;
}

bool SelectionManager::IsSelected(const Handle<GameObject>& object) const
{
    return object.Valid() && mSelectedIDs.Contains(object.GetUniqueID());
}

// Feeds the objects' identifiers into one running hash in list order. An empty selection yields
// the starting value itself.
uint64_t SelectionManager::GetSelectionSignature() const
{
    uint64_t hash = kSignatureBasis;
    for (const Handle<GameObject>& object : mSelection) {
        if (object.Valid()) {
            const uint64_t identifier = object->GetIdentifier();
            // Split by shifts, lowest byte first, so the result does not depend on the machine's
            // byte order.
            const uint8_t bytes[8] = {uint8_t(identifier),       uint8_t(identifier >> 8),
                                      uint8_t(identifier >> 16), uint8_t(identifier >> 24),
                                      uint8_t(identifier >> 32), uint8_t(identifier >> 40),
                                      uint8_t(identifier >> 48), uint8_t(identifier >> 56)};
            hash = AccumulateHash(hash, bytes, sizeof bytes);
        }
    }
    return hash;
}

Handle<GameObject> SelectionManager::GetSelected(int32_t index) const
{
    return index >= 0 && index < GetSelectedCount() ? mSelection[size_t(index)] : Handle<GameObject>();
}

// Dragging --------------------------------------------------------------------

void SelectionManager::DragSelection(const Vector2& delta, const Vector2& position)
{
    (void)position;
    // Gathers the movement while the drag has not started. At zoom 1, steps of 10 and 8 along one
    // axis do nothing at first, since 10 is within 15, and then move the object by the full 18.
    mPendingOffset = mPendingOffset + delta;
    if (mControl.Valid()) {
        DragIndividualObject(mControl, delta, true);
    } else {
        // A copy: moving an object never changes the list, but stay safe.
        const std::vector<Handle<GameObject>> selection = mSelection;
        for (const Handle<GameObject>& object : selection) {
            DragIndividualObject(object, delta, true);
        }
    }
    // Cleared after the loop and not inside it, because each object that starts in this call has
    // to move by the whole gathered offset.
    if (mDragging) {
        mPendingOffset = Vector2::ZERO;
    }
}

void SelectionManager::DragIndividualObject(const Handle<GameObject>& object, const Vector2& delta, bool threshold)
{
    if (!object.Valid()) {
        mDragging = false;
        HideGuidelines();
        return;
    }
    // The first access creates the record, which then lives until the drag is stopped.
    DragData& record = mDragRecords[object->GetIdentifier()];
    const Vector2 position = object->LocalToWorldSpace(Vector2::ZERO);
    const float zoom = Zoom();
    Vector2 move = delta;
    if (!record.started) {
        const float start = kDragStartDistance / zoom;
        // Both sides are squared, which spares a root. The distance shrinks in stage units as the
        // zoom grows, so it stays the same on screen.
        if (threshold && mPendingOffset.LengthSquared() <= start * start) {
            return;
        }
        record.startPosition = position;
        record.freePosition = position;
        // The first move makes up for the steps held back by the threshold, so the object does not
        // lag behind the pointer.
        move = mPendingOffset;
        record.started = true;
        record.constrained = false;
        mDragging = true;
    }
    Vector2 target = position + move;
    const bool shift = IsKeyHeld(kKeyShift);
    const bool option = IsKeyHeld(kKeyOption);
    // Unsaved objects, such as guidelines, skip locking and snapping and follow the pointer
    // directly.
    if (object->GetSaved()) {
        if (shift) {
            // The axis is chosen once and then kept until both keys are released, so a wavering
            // pointer does not switch it.
            if (record.lockedAxis == kNoAxis) {
                const Vector2 d = target - record.startPosition;
                const float lock = kLockDistance / zoom;
                if (d.LengthSquared() > lock * lock) {
                    record.freePosition = target;
                    // Names the axis that is held, not the one that moves: a movement of (10, 3)
                    // is mostly horizontal, so y is fixed at its starting value.
                    record.lockedAxis = std::fabs(d.x) > std::fabs(d.y) ? kAxisY : kAxisX;
                    record.lockedValue = record.lockedAxis == kAxisY ? record.startPosition.y : record.startPosition.x;
                }
            }
            if (record.lockedAxis != kNoAxis) {
                record.constrained = true;
                (record.lockedAxis == kAxisX ? target.x : target.y) = record.lockedValue;
            }
        }
        if (option && move.LengthSquared() > 0.0f) {
            // Noted before SnapToEdges alters the target, so the position without the snap is
            // known when the keys are released.
            record.freePosition = target;
            record.constrained = true;
            SnapToEdges(object, move, target);
        }
        SnapToGrid(target);
        // Once both keys are up, the object goes to the free position noted last, and the lock and
        // the guidelines end.
        if (record.constrained && !shift && !option) {
            target = record.freePosition;
            record.constrained = false;
            record.lockedAxis = kNoAxis;
            HideGuidelines();
        }
    }
    object->SetLocalPosition(object->WorldToLocalSpace(target));
}

void SelectionManager::SnapToEdges(const Handle<GameObject>& object, const Vector2& delta, Vector2& target)
{
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid() || scene->GetObjectCount() == 0 || object->GetBounds().points.empty()) {
        return;
    }
    // The object has not been moved for this step yet, so the edge offsets found below are
    // measured from its old place.
    const Region world = object->LocalToWorldSpace(object->GetBounds());
    Vector2 leftmost, rightmost, highest, lowest;
    FindBoundingPoints(world, leftmost, rightmost, highest, lowest);
    const Vector2 position = object->LocalToWorldSpace(Vector2::ZERO);
    const float threshold = kPickDistance / Zoom();
    SnapCandidate bestX, bestY;
    GameObjectTransformCache& cache = scene->GetTransformCache();
    for (const Handle<GameObject>& other : scene->GetObjects()) {
        // Descendants are skipped because they move along with the object, so their edges are no
        // fixed target. Unsaved objects, which include the guidelines, are no target either.
        if (!other.Valid() || other.Get() == object.Get() || !other->GetSaved() || other->GetBoundsPointCount() == 0 ||
            !other->GetEnabled() || other->IsDescendantOf(object)) {
            continue;
        }
        const GameObjectTransformCache::CachedTransformRecord* bounds = cache.GetCachedTransform(other);
        if (bounds == nullptr) {
            continue;
        }
        const float closeness = (bounds->position - position).LengthSquared();
        float edge = 0.0f;
        float offset = 0.0f;
        // An axis without movement is not snapped, so a purely horizontal drag cannot shift the
        // object vertically.
        if (delta.x != 0.0f) {
            FindShortestDistance(bounds->boxMin.x, bounds->boxMax.x, leftmost.x, rightmost.x, edge, offset);
            bestX.Offer(offset, edge, closeness, threshold);
        }
        if (delta.y != 0.0f) {
            FindShortestDistance(bounds->boxMin.y, bounds->boxMax.y, lowest.y, highest.y, edge, offset);
            bestY.Offer(offset, edge, closeness, threshold);
        }
    }
    if (bestX.found) {
        // The offset replaces this step's movement on the axis: from 100 with a step of 3 the
        // target is 103, and an offset of 5 turns it into 103 - 3 + 5 = 105.
        target.x = target.x - delta.x + bestX.offset;
        // An edge on x is shown by a vertical line, hence false; an edge on y takes the horizontal
        // one.
        SetGuideline(false, bestX.edge);
    }
    if (bestY.found) {
        target.y = target.y - delta.y + bestY.offset;
        SetGuideline(true, bestY.edge);
    }
}

void SelectionManager::SnapToGrid(Vector2& target) const
{
    Handle<Project> project = RootServices(GetPool()).Get<Project>();
    // Grid units of 0 or less draw no grid to snap to.
    if (!project.Valid() || !project->mGridVisible || project->mGridUnits <= 0) {
        return;
    }
    // Above 0 by the check before, as SnapToLine divides by it.
    const float spacing = float(project->mGridUnits);
    const float threshold = kGridSnapDistance / Zoom();
    // The axes are treated apart, so a point may catch a line on one of them alone.
    target.x = SnapToLine(target.x, spacing, threshold);
    target.y = SnapToLine(target.y, spacing, threshold);
}

void SelectionManager::StopDraggingSelection()
{
    // Without the records, the next drag has to pass the threshold again and notes a new starting
    // position for its axis lock.
    mDragRecords.clear();
    ResetDrag();
    HideGuidelines();
}

void SelectionManager::FindBoundingPoints(const Region& region, Vector2& leftmost, Vector2& rightmost,
                                          Vector2& highest, Vector2& lowest)
{
    // The outputs keep whatever they held, so callers test for an empty region first, as
    // SnapToEdges does.
    if (region.points.empty()) {
        return;
    }
    leftmost = rightmost = highest = lowest = region.points.front();
    for (const Vector2& point : region.points) {
        if (point.x < leftmost.x) {
            leftmost = point;
        }
        if (point.x > rightmost.x) {
            rightmost = point;
        }
        if (point.y < lowest.y) {
            lowest = point;
        }
        if (point.y > highest.y) {
            highest = point;
        }
    }
}

// Here a and b are the low and high edge of the other object, c and d those of the dragged one.
// The first pair sets opposite edges together, the second lines up equal sides, and the smaller
// distance wins. For 100, 200, 40 and 97 the first pair gives 100 - 97 = 3 and the second 100 - 40
// = 60, so the offset is 3 and the edge 100. Adding the offset to the dragged object brings its
// edge onto the other's.
void SelectionManager::FindShortestDistance(float a, float b, float c, float d, float& edge, float& offset)
{
    const bool firstFromA = std::fabs(a - d) < std::fabs(b - c);
    const float first = firstFromA ? a - d : b - c;
    const bool secondFromA = std::fabs(a - c) < std::fabs(b - d);
    const float second = secondFromA ? a - c : b - d;
    const bool takeFirst = std::fabs(first) <= std::fabs(second);
    offset = takeFirst ? first : second;
    edge = (takeFirst ? firstFromA : secondFromA) ? a : b;
}

// Guidelines ------------------------------------------------------------------

void SelectionManager::SetGuideline(bool horizontal, float value)
{
    Handle<Scene> scene = CurrentScene();
    // Both lines are made the first time either is needed, and again after a scene change has
    // released them.
    for (Handle<GameObject>* guideline : {&mHorizontalGuideline, &mVerticalGuideline}) {
        if (!guideline->Valid()) {
            *guideline = MakeGuidelineObject();
            if (guideline->Valid() && scene.Valid()) {
                scene->AddObject(*guideline);
            }
        }
    }
    Handle<GameObject>& guideline = horizontal ? mHorizontalGuideline : mVerticalGuideline;
    if (!guideline.Valid()) {
        return;
    }
    Handle<Device> device = RootServices(GetPool()).Get<Device>();
    const Vector2 bottomLeft = device.Valid() ? device->GetWindowBottomLeft() : Vector2::ZERO;
    const Vector2 topRight = device.Valid() ? device->GetWindowTopRight() : Vector2::ZERO;
    Region line;
    // The line crosses the whole window at the given value.
    if (horizontal) {
        line.points = {{bottomLeft.x, value}, {topRight.x, value}};
    } else {
        line.points = {{value, bottomLeft.y}, {value, topRight.y}};
    }
    guideline->SetPosition(Vector2::ZERO);
    guideline->SetBounds(line);
    guideline->SetEnabledFlag(true);
}

// The objects are disabled but stay in the scene, ready for SetGuideline to use again.
void SelectionManager::HideGuidelines()
{
    for (const Handle<GameObject>* guideline : {&mHorizontalGuideline, &mVerticalGuideline}) {
        if (guideline->Valid()) {
            (*guideline)->SetEnabledFlag(false);
        }
    }
}

Handle<GameObject> SelectionManager::MakeGuidelineObject() const
{
    Handle<GameObject> guideline(ObjectTracker::GetInstance()->CreateObject<GameObject>(GetPool()));
    if (!guideline.Valid()) {
        return guideline;
    }
    // The leading underscores make it a helper, which SelectAll leaves out.
    guideline->GetName()->Set("__Guideline");
    guideline->SetSaved(false);
    // Stays disabled until SetGuideline has given it a line to show.
    guideline->SetEnabledFlag(false);
    if (Handle<RenderBoundsComponent> outline = guideline->AddComponent<RenderBoundsComponent>(); outline.Valid()) {
        outline->SetLineColor(kGuidelineColor);
        outline->SetSelectedOnly(false);
    }
    return guideline;
}

// Drops the handles alone; taking the objects out of a scene is left to the caller, as Shutdown
// does.
void SelectionManager::ReleaseGuidelines()
{
    mHorizontalGuideline.Clear();
    mVerticalGuideline.Clear();
}

// Scene changes ---------------------------------------------------------------

void SelectionManager::SceneChanged(const Handle<Scene>& scene)
{
    // They belonged to the old scene.
    ReleaseGuidelines();
    // Looks the selected objects up by identifier in the new scene and keeps those it finds.
    KeepObjectsOf(scene);
    mControl.Clear();
}

void SelectionManager::DropObjectsOutsideScene()
{
    // Asked every frame: when no object came or went and the list did not
    // change since the last look, every selected object is still in the scene.
    const Handle<Scene> scene = CurrentScene();
    const uint64_t membership = scene.Valid() ? scene->GetMembershipRevision() : 0;
    if (mChecked == SceneCheck{scene.GetUniqueID(), membership, mEdits}) {
        return;
    }
    KeepObjectsOf(scene);
    // Taken after KeepObjectsOf, which may raise mEdits by setting the list anew. A count read
    // before it would differ at the next call and cause the search again.
    mChecked = {scene.GetUniqueID(), membership, mEdits};
}

uint64_t SelectionManager::GetRevision() const
{
    // With no edit since the last call, the contents need not be compared.
    if (mNotedEdits == mEdits) {
        return mRevision;
    }
    mNotedEdits = mEdits;
    // Counted by content: several roads set the same selection again every frame.
    bool same = mNotedIds.size() == mSelection.size();
    for (size_t i = 0; same && i < mSelection.size(); ++i) {
        same = mNotedIds[i] == mSelection[i].GetUniqueID();
    }
    // Selecting the same single object again raises mEdits twice, for the clearing and the adding,
    // but leaves the revision as it is. A different order of the same objects counts as a change.
    if (!same) {
        mNotedIds.clear();
        for (const Handle<GameObject>& object : mSelection) {
            mNotedIds.push_back(object.GetUniqueID());
        }
        ++mRevision;
    }
    return mRevision;
}

void SelectionManager::KeepObjectsOf(const Handle<Scene>& scene)
{
    if (mSelection.empty()) {
        return;
    }
    // Stays empty without a valid scene, so the selection is then emptied.
    std::vector<Handle<GameObject>> kept;
    if (scene.Valid()) {
        for (const Handle<GameObject>& object : mSelection) {
            if (object.Valid()) {
                if (Handle<GameObject> found = scene->FindObjectByIdentifier(object->GetIdentifier()); found.Valid()) {
                    // Keeps the handle the scene returned and not the old one, as another object
                    // may carry the same identifier there.
                    kept.push_back(found);
                }
            }
        }
    }
    AssignSelection(std::move(kept));
}

// Takes the list by value, so it does not depend on mSelection, which is cleared first.
void SelectionManager::AssignSelection(std::vector<Handle<GameObject>> objects)
{
    ClearSelectedObjects();
    mSelectedIDs.Reserve(objects.size());
    for (Handle<GameObject>& object : objects) {
        AddSelection(std::move(object));
    }
}

void SelectionManager::FollowReplacedObject(const Handle<GameObject>& oldObject, const Handle<GameObject>& newObject)
{
    if (!oldObject.Valid()) {
        return;
    }
    // The manager is found through the old object's pool, so the caller needs no manager at hand.
    Handle<SelectionManager> selection = RootServices::Of<SelectionManager>(oldObject->GetPool());
    if (selection.Valid() && selection->IsSelected(oldObject)) {
        // The new object becomes the whole selection; an empty handle leaves it empty.
        selection->SetSelection(newObject);
    }
}

} // namespace KS
