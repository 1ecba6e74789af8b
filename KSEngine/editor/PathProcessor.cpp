/*
 * Keeps each path's spline points and bounds in step with its child objects, and lets the user
 * edit selected paths with the selection tool. Each Process call hides the handles, synchronises
 * the paths, and for a selected, enabled path handles double-click insertion, dragging, handle
 * placement and bounds, in that order. Undo code can take the bounds with CaptureBounds and
 * restore them with PutBackBounds, which also holds off the next refit. Settle does the
 * synchronising and fills in missing bounds without any input.
 */
#include "editor/PathProcessor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "components/PathComponent.h"
#include "core/Region.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "editor/Editor.h"
#include "editor/EditorHandle.h"
#include "editor/EditorOverlay.h"
#include "editor/SelectionManager.h"
#include "editor/UndoChangeTransform.h"
#include "editor/UndoCreateDeleteObject.h"
#include "editor/UndoManager.h"
#include "input/CameraManager.h"
#include "input/InputManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/SplinePoint.h"

namespace KS {

namespace {

constexpr int32_t kPathSamples = 100;  // t = 0, 0.01, ... 0.99

} // namespace

const char* PathProcessor::GetName() const
{
    return "PathProcessor";
}

void PathProcessor::Process()
{
    const RootServices root(GetPool());
    Handle<SelectionManager> selection = root.Get<SelectionManager>();
    Handle<Editor> editor = root.Get<Editor>();
    Handle<InputManager> input = root.Get<InputManager>();
    Handle<CameraManager> camera = root.Get<CameraManager>();
    Handle<TimeManager> time = root.Get<TimeManager>();
    // Taken and cleared before the early return below, so the request to keep bounds lasts for
    // exactly one call, even one that does no editing.
    const bool kept = std::exchange(mBoundsKept, false);
    // Hidden first and shown again by PlaceHandles where needed, so handles do not linger after a
    // deselection, a change of tool or the loss of a point.
    for (const Handle<GameObject>& handle : mHandles) {
        if (handle.Valid()) {
            handle->SetEnabledFlag(false);
        }
    }
    if (!selection.Valid() || !editor.Valid() || !input.Valid() || editor->GetCurrentTool() != Editor::kSelectionTool ||
        GetEntries().empty()) {
        return;
    }
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(root);
    const float zoom = EditorOverlay::ZoomOf(camera);
    const int32_t frame = time.Valid() ? time->GetFrameNumber() : 0;
    // A copy: an insertion adds a child and may register components.
    const std::vector<Entry> entries = GetEntries();
    for (const Entry& entry : entries) {
        if (!entry.object.Valid() || !entry.component.Valid()) {
            continue;
        }
        auto& path = static_cast<PathComponent&>(*entry.component.Get());
        // The handles carry a path component of their own for their outline; treated as paths,
        // they would be given points and bounds like the user's.
        if (path.IsControlPointHandle()) {
            continue;
        }
        // Done before the selection test, so unselected and disabled paths follow their children
        // too.
        SynchronisePoints(*entry.object, path, frame);
        if (!entry.object->GetEnabled() || !selection->IsSelected(entry.object)) {
            continue;
        }
        InsertOnDoubleClick(entry.object, path, *input, *selection);
        // The drag has to be read before the handles are placed: PlaceHandles puts each handle
        // back on its point, which would wipe out the movement if the point had not taken it over
        // first.
        const bool dragged = DragPoint(path, *selection);
        PlaceHandles(path, scene, zoom);
        // The bounds follow the points whenever they changed: a handle's drag,
        // or a point child moved, which the synchronisation flags, unless an
        // undo or redo moved it and gave back the bounds that went with it.
        if (path.GetPointCount() > 0 &&
            (dragged || (!kept && path.GetSplineChanged()) || entry.object->GetBoundsPointCount() == 0)) {
            FitBounds(*entry.object, path);
        }
    }
}

void PathProcessor::SynchronisePoints(const GameObject& object, PathComponent& path, int32_t frame)
{
    // A change between frames carries the number of the frame before, which
    // is the one the path last synchronised in: it counts too.
    const int32_t synced = path.GetEditorSyncFrame();
    for (const Handle<GameObject>& child : object.GetChildren()) {
        // Equal frame numbers count. After a synchronisation in frame 41, a child moved before
        // frame 42 is stamped 41 and is still caught. A move already seen in frame 41 is flagged
        // once more in 42, which costs only a repeated update.
        if (child.Valid() && (child->GetPositionChangeFrame() >= synced || child->GetRotationChangeFrame() >= synced ||
                              child->GetScaleChangeFrame() >= synced)) {
            path.SetSplineChanged(true);
            break;
        }
    }
    path.SetEditorSyncFrame(frame);
    // Run even when no child has moved, because children may have been added, removed or
    // reordered.
    FollowChildren(object, path);
}

// Hands the path the identifiers of its valid children in child order, from which it updates its
// points. A child that is no longer valid is left out rather than passed as an empty entry.
void PathProcessor::FollowChildren(const GameObject& object, PathComponent& path)
{
    std::vector<uint64_t> ids;
    ids.reserve(size_t(object.GetChildCount()));
    for (const Handle<GameObject>& child : object.GetChildren()) {
        if (child.Valid()) {
            ids.push_back(child->GetIdentifier());
        }
    }
    path.UpdatePoints(ids);
}

// Brings points up to date outside the editing pass. It neither flags the spline as changed nor
// touches the synchronisation frame, so the next Process call still notices children that moved.
void PathProcessor::Settle(const Scene& scene)
{
    const Scene::ProcessorList* processors = scene.GetProcessorsForType(kTypeIdentifier);
    if (processors == nullptr || processors->empty() || !processors->front().Valid()) {
        return;
    }
    for (const Entry& entry : processors->front()->GetEntries()) {
        if (entry.object.Valid() && entry.component.Valid()) {
            auto& path = static_cast<PathComponent&>(*entry.component.Get());
            if (path.IsControlPointHandle()) {
                continue;
            }
            FollowChildren(*entry.object, path);
            // Only missing bounds are fitted here; a path that already has bounds keeps them
            // exactly.
            if (path.GetPointCount() > 0 && entry.object->GetBoundsPointCount() == 0) {
                FitBounds(*entry.object, path);
            }
        }
    }
}

namespace {

// The scene's path processor, among the processors of paths (the path
// renderer is one too); null without one.
PathProcessor* PathsOf(const Scene& scene)
{
    const Scene::ProcessorList* processors = scene.GetProcessorsForType(PathProcessor::kTypeIdentifier);
    if (processors == nullptr) {
        return nullptr;
    }
    for (const Handle<ComponentProcessor>& processor : *processors) {
        if (auto* paths = dynamic_cast<PathProcessor*>(processor.Get()); paths != nullptr) {
            return paths;
        }
    }
    return nullptr;
}

// The result points into the given list and is valid only while that list is unchanged. Null means
// the object was not captured, for instance because it did not exist then.
const Region* FindKept(const std::vector<KeptPathBounds>& kept, uint64_t object)
{
    const auto found = std::find_if(kept.begin(), kept.end(),
                                    [object](const KeptPathBounds& entry) { return entry.object == object; });
    return found != kept.end() ? &found->bounds : nullptr;
}

} // namespace

// Records the bounds of every path except the editor's handles, keyed by the object's unique id so
// that PutBackBounds can match them later. Without a path processor the list is empty.
std::vector<KeptPathBounds> PathProcessor::CaptureBounds(const Scene& scene)
{
    std::vector<KeptPathBounds> bounds;
    if (const PathProcessor* paths = PathsOf(scene); paths != nullptr) {
        for (const Entry& entry : paths->GetEntries()) {
            if (entry.object.Valid() && entry.component.Valid() &&
                !static_cast<const PathComponent&>(*entry.component.Get()).IsControlPointHandle()) {
                bounds.push_back({entry.object->GetUniqueID(), entry.object->GetBounds()});
            }
        }
    }
    return bounds;
}

// Expects in shown the bounds from just before an undo or redo, and in kept those to return to. A
// path missing from either list is left alone.
void PathProcessor::PutBackBounds(const Scene& scene, const std::vector<KeptPathBounds>& shown,
                                  const std::vector<KeptPathBounds>& kept)
{
    PathProcessor* paths = PathsOf(scene);
    if (paths == nullptr) {
        return;
    }
    for (const Entry& entry : paths->GetEntries()) {
        if (!entry.object.Valid()) {
            continue;
        }
        const uint64_t id = entry.object->GetUniqueID();
        const Region* before = FindKept(shown, id);
        const Region* back = FindKept(kept, id);
        // A step that set the bounds itself put back its own.
        if (before != nullptr && back != nullptr && *before == entry.object->GetBounds() &&
            !(*back == entry.object->GetBounds())) {
            entry.object->SetBounds(*back);
        }
    }
    // Set even if no bounds were replaced: the points may have moved all the same, and the next
    // Process call would otherwise refit over the restored bounds.
    paths->mBoundsKept = true;
}

// Finds the sampled place on the curve nearest the position and turns it into a child index. With
// up to one child, or no valid first point, there is no curve to search and the new point goes
// last.
int32_t PathProcessor::InsertionIndex(const GameObject& object, const PathComponent& path, const Vector2& position)
{
    const int32_t children = object.GetChildCount();
    Handle<SplinePoint> start = path.GetPoint(0);
    if (children <= 1 || !start.Valid()) {
        return children;
    }
    float best = (start->GetPosition() - position).LengthSquared();
    float bestT = 0.0f;
    for (int32_t sample = 0; sample < kPathSamples; ++sample) {
        const float t = float(sample) / float(kPathSamples);
        const float distance = (path.GetPositionOnPath(t) - position).LengthSquared();
        // Squared distances compare the same as real ones without a square root, and on a tie the
        // earlier place on the path wins.
        if (distance < best) {
            best = distance;
            bestT = t;
        }
    }
    // Rounding up picks the child after the nearest place. With 4 children and t = 0.4, 3 * 0.4 =
    // 1.2 becomes 2, so the point goes between children 1 and 2; t = 0 gives 0, ahead of the
    // first.
    return int32_t(std::ceil(float(children - 1) * bestT));
}

void PathProcessor::InsertOnDoubleClick(const Handle<GameObject>& object, PathComponent& path,
                                        const InputManager& input, SelectionManager& selection)
{
    // The latch ties each insertion to a press. Once a double click is used up, another needs the
    // button reported down again, so a double click still reported in a later call does not insert
    // twice.
    if (!mPressLatch && input.GetMouseButtonDown(0)) {
        mPressLatch = true;
    }
    if (!mPressLatch || !input.DoubleClick(0)) {
        return;
    }
    mPressLatch = false;
    const Vector2 mouse = input.GetMousePosition();
    if (!object->PointInBounds(mouse)) {
        return;
    }
    // Taken before the insertion, because the refit below changes the bounds that undo must return
    // to.
    UndoChangeTransform::Transform before;
    before.InitWithObject(object);
    const Handle<UndoManager> undo = RootServices(GetPool()).Get<UndoManager>();
    const auto current = [&undo] {
        return undo.Valid() ? undo->GetCheckpoint(undo->GetCurrentIndex()) : Handle<UndoManager::Checkpoint>();
    };
    // Remembered so that the step recorded by the insertion can be told from one that was already
    // on the stack.
    const Handle<UndoManager::Checkpoint> previous = current();
    path.InsertPoint(object, InsertionIndex(*object, path, mouse), mouse);
    path.SetSplineChanged(true);
    // The fit must come before the placement is captured again below, or redo would bring back the
    // old bounds.
    FitBounds(*object, path);
    // The insertion's step puts the bounds back with the point.
    const Handle<UndoManager::Checkpoint> step = current();
    // Only a new step of the creation type may receive the path's placement. If the insertion
    // recorded nothing, the current step belongs to an earlier action and must stay as it is.
    if (step.Valid() && !step.Equal(previous) && step->GetTypeIdentifier() == UndoCreateDeleteObject::kTypeIdentifier) {
        UndoChangeTransform::Transform after;
        after.InitWithObject(object);
        Handle<UndoCreateDeleteObject> creation = HandleCast<UndoCreateDeleteObject>(step);
        creation->SetOwnerPlacement(object, before, after);
        // The new point's object joins the scene after this frame, which
        // renumbers the layers: undo gives them back as they are now.
        if (Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(RootServices(GetPool())); scene.Valid()) {
            creation->CaptureLayersBeforeCreation(*scene);
        }
    }
    // Handles are placed only for selected paths, so selecting the path keeps its points editable
    // after the insertion.
    selection.SetSelection(object);
}

bool PathProcessor::DragPoint(PathComponent& path, const SelectionManager& selection) const
{
    const Handle<GameObject>& control = selection.GetSelectedControl();
    // Handle k stands for point k. The two counts can differ, since handles are made only in
    // PlaceHandles and surplus ones are kept, so the search stops at the shorter.
    const size_t count = std::min(mHandles.size(), size_t(path.GetPointCount()));
    if (!control.Valid() || !selection.IsDraggingSelection()) {
        return false;
    }
    for (size_t k = 0; k < count; ++k) {
        if (mHandles[k].GetUniqueID() != control.GetUniqueID()) {
            continue;
        }
        Handle<SplinePoint> point = path.GetPoint(int32_t(k));
        if (!point.Valid()) {
            return false;
        }
        // The handle's origin in world space is its position whether or not it has a parent.
        point->SetPosition(control->LocalToWorldSpace(Vector2::ZERO));
        path.SetSplineChanged(true);
        return true;
    }
    return false;
}

void PathProcessor::PlaceHandles(const PathComponent& path, const Handle<Scene>& scene, float zoom)
{
    const size_t count = size_t(path.GetPointCount());
    // The list only grows here: handles are reused from call to call, and those beyond the point
    // count stay hidden.
    while (mHandles.size() < count) {
        Handle<GameObject> handle = EditorHandle::Make(GetPool(), "__Spline Point");
        if (!handle.Valid()) {
            // Leaves before any handle is placed, so all of them stay hidden for this call.
            return;
        }
        if (Handle<PathComponent> outline = handle->AddComponent<PathComponent>(); outline.Valid()) {
            // This mark is what makes Process, Settle and CaptureBounds pass over the handle.
            outline->SetControlPointHandle(true);
        }
        if (scene.Valid()) {
            scene->AddObject(handle);
        }
        mHandles.push_back(handle);
    }
    for (size_t k = 0; k < count; ++k) {
        Handle<SplinePoint> point = path.GetPoint(int32_t(k));
        if (GameObject* handle = mHandles[k].Get(); handle != nullptr && point.Valid()) {
            // Scaled on every call, because the zoom may have changed since the handle was last
            // shown.
            EditorHandle::SetScale(*handle, zoom);
            handle->SetPosition(point->GetPosition());
            handle->SetEnabledFlag(true);
        }
    }
}

// Sets the bounds to the box around the path's points, widened by the margin on all sides. Only
// the points count, not the curve between them.
void PathProcessor::FitBounds(GameObject& object, const PathComponent& path)
{
    Vector2 low;
    Vector2 high;
    bool seeded = false;  // by the first valid point, which need not be point 0
    for (int32_t k = 0; k < path.GetPointCount(); ++k) {
        Handle<SplinePoint> point = path.GetPoint(k);
        if (!point.Valid()) {
            continue;
        }
        // The points are the path's children: their own positions are in the
        // path's space, as its bounds are, with no world placement between
        // that a bound or moving parent may not have brought up to date.
        const Vector2 local = point->GetLocalPosition();
        low = !seeded ? local : Vector2{std::min(low.x, local.x), std::min(low.y, local.y)};
        high = !seeded ? local : Vector2{std::max(high.x, local.x), std::max(high.y, local.y)};
        seeded = true;
    }
    // Without a valid point there is no box, and the present bounds are kept.
    if (!seeded) {
        return;
    }
    const float m = kBoundsMargin;
    Region bounds;
    // Points (0, 0) and (10, 4) with margin m give corners from (-m, -m) to (10 + m, 4 + m). The
    // margin also gives a single point or a level line an area, 2m high, that a mouse position can
    // fall inside.
    bounds.points = {{low.x - m, low.y - m}, {low.x - m, high.y + m}, {high.x + m, high.y + m}, {high.x + m, low.y - m}};
    object.SetBounds(bounds);
}

} // namespace KS
