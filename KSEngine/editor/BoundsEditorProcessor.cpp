/*
 * Each frame Process hides the handles, applies a pivot drag, then for each selected object with
 * an edit mode applies a vertex drag and puts the handles back. The handles are both input and
 * output: a drag reads the place of the dragged handle, and PlaceHandles overwrites it, so the
 * edit has to come first. DragVertex picks the kind of edit from the mode, the vertex count and
 * the control key. Box and image edits work in the object's unrotated, unscaled frame and keep the
 * vertex opposite the dragged one as the fixed point.
 */
#include "editor/BoundsEditorProcessor.h"

#include <algorithm>
#include <cmath>

#include "components/RenderBoundsComponent.h"
#include "components/RenderImageComponent.h"
#include "editor/EditorHandle.h"
#include "core/Color.h"
#include "core/RootServices.h"
#include "editor/Editor.h"
#include "editor/EditorOverlay.h"
#include "editor/SelectionManager.h"
#include "input/CameraManager.h"
#include "input/InputCodes.h"
#include "input/InputManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// Limits both a ratio's distance from 1 and a squared move; as a squared length it stands for a
// move of about 0.003 units.
constexpr float kUnchanged = 0.00001f;
constexpr size_t kBoxVertices = 4;

// Per axis a / b, or a where either is zero.
Vector2 Ratio(const Vector2& a, const Vector2& b)
{
    // The zero test keeps a flat box from dividing by zero: a (6, 5) with b (3, 0) gives (2, 5).
    return {a.x != 0.0f && b.x != 0.0f ? a.x / b.x : a.x, a.y != 0.0f && b.y != 0.0f ? a.y / b.y : a.y};
}

bool IsUnchanged(const Vector2& ratio)
{
    return std::fabs(ratio.x - 1.0f) < kUnchanged && std::fabs(ratio.y - 1.0f) < kUnchanged;
}

// The point p, taken relative to fixed, scaled by ratio in the object's unrotated frame.
Vector2 ScaleAbout(const Vector2& p, const Vector2& fixed, const Vector2& ratio, float rotation)
{
    // Rotating back first makes the ratio act along the object's own axes instead of the world's.
    // Unrotated, p (4, 1) about fixed (1, 1) with ratio (2, 1) becomes (3, 0), then (6, 0), and
    // ends at (7, 1).
    return (p - fixed).Rotated(-rotation).Scaled(ratio).Rotated(rotation) + fixed;
}

// The vertex moves alone: the position follows the centroid, the other vertices keep their places.
void FreeVertexEdit(GameObject& object, const Region& world, const Vector2& centre)
{
    // The position is set before the bounds, because WorldToLocalSpace measures the vertices
    // against the object's current place; in the other order the whole polygon would shift along
    // with the position.
    object.SetPosition(object.LocalToWorldSpace(Vector2::ZERO) + (world.GetCentroid() - centre));
    object.SetBounds(object.WorldToLocalSpace(world));
}

} // namespace

const char* BoundsEditorProcessor::GetName() const
{
    return "BoundsEditorProcessor";
}

Region BoundsEditorProcessor::WorldToLocalSpaceWithCentroid(const GameObject& object, const Region& region,
                                                            const Vector2& centre)
{
    // Undoes offset, rotation and scale in that order, the reverse of
    // LocalToWorldSpaceWithCentroid, so the two cancel out. A rotation of 90 is undone by turning
    // 270. Both scale components must be non-zero, as they are divided by directly.
    const Vector2 scale = object.GetScale();
    return region.ApplyOffset(Vector2::ZERO - centre)
        .ApplyRotationWithCentroid(360.0f - object.GetRotation(), Vector2::ZERO)
        .ApplyScale({1.0f / scale.x, 1.0f / scale.y});
}

Region BoundsEditorProcessor::LocalToWorldSpaceWithCentroid(const GameObject& object, const Region& region,
                                                            const Vector2& centre)
{
    return region.ApplyScale(object.GetScale())
        .ApplyRotationWithCentroid(object.GetRotation(), Vector2::ZERO)
        .ApplyOffset(centre);
}

void BoundsEditorProcessor::ConstrainRegionToRectangle(int32_t i, Region& region)
{
    // Relies on the vertex order in which 0 and 1 share x, 1 and 2 share y, 2 and 3 share x, and 3
    // and 0 share y. For (0, 0), (0, 10), (10, 10), (10, 0) with vertex 0 moved to (-2, -3),
    // vertex 1 becomes (-2, 10), vertex 3 becomes (10, -3) and vertex 2 stays.
    std::vector<Vector2>& v = region.points;
    if (v.size() < kBoxVertices) {
        return;
    }
    switch (i) {
    case 0: v[1].x = v[0].x; v[3].y = v[0].y; break;
    case 1: v[0].x = v[1].x; v[2].y = v[1].y; break;
    case 2: v[3].x = v[2].x; v[1].y = v[2].y; break;
    case 3: v[0].y = v[3].y; v[2].x = v[3].x; break;
    default: break;
    }
}

bool BoundsEditorProcessor::ConstrainToAspectRatio(int32_t i, const GameObject& object, const Vector2& delta,
                                                   Region& region)
{
    float aspect = 1.0f;
    if (Handle<RenderImageComponent> image = object.GetComponent<RenderImageComponent>(); image.Valid()) {
        const Vector2 size = image->GetSize();
        aspect = size.y != 0.0f ? size.x / size.y : 0.0f;
    }
    std::vector<Vector2>& v = region.points;
    // Written as a negated comparison so that a NaN aspect is refused too; an image of zero height
    // arrives here as 0.
    if (!(aspect > 0.0f) || v.size() < kBoxVertices) {
        return false;
    }
    // The width decides and delta.y is ignored: an aspect of 2 and a delta of (10, 3) give e (10,
    // 5). Vertices 1 and 3 subtract e.y because x and y run in opposite directions along their
    // diagonal.
    const Vector2 e{delta.x, delta.x / aspect};
    switch (i) {
    case 0: v[0] = v[2] + e; break;
    case 1: v[1] = {v[3].x + e.x, v[3].y - e.y}; break;
    case 2: v[2] = v[0] + e; break;
    case 3: v[3] = {v[1].x + e.x, v[1].y - e.y}; break;
    default: break;
    }
    return true;
}

Handle<GameObject> BoundsEditorProcessor::MakeBoundsPoint(const Handle<Scene>& scene) const
{
    Handle<GameObject> handle = EditorHandle::Make(GetPool(), "__Bounds Point");
    if (!handle.Valid()) {
        return handle;
    }
    if (Handle<RenderBoundsComponent> outline = handle->AddComponent<RenderBoundsComponent>(); outline.Valid()) {
        outline->SetLineWidth(0.5f);
        outline->SetLineColor(Color::BLACK);
        outline->SetSelectedOnly(false);
    }
    EditorHandle::SetScale(*handle, mZoom);
    if (scene.Valid()) {
        scene->AddObject(handle);
    }
    return handle;
}

void BoundsEditorProcessor::Process()
{
    const RootServices root(GetPool());
    Handle<SelectionManager> selection = root.Get<SelectionManager>();
    Handle<Editor> editor = root.Get<Editor>();
    Handle<InputManager> input = root.Get<InputManager>();
    Handle<CameraManager> camera = root.Get<CameraManager>();
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(root);
    if (!selection.Valid() || !editor.Valid()) {
        return;
    }
    mZoom = EditorOverlay::ZoomOf(camera);
    const Modifiers keys{input.Valid() && input->GetKey(kKeyShift), input.Valid() && input->GetKey(kKeyControl)};
    // Everything is hidden first and PlaceHandles shows what this frame needs, so handles left
    // from a deselected object or from one with more vertices disappear, also on the early return
    // for another tool.
    for (const Handle<GameObject>& point : mBoundsPoints) {
        if (point.Valid()) {
            point->SetEnabledFlag(false);
        }
    }
    if (mPivot.Valid()) {
        // Has to read the pivot handle before PlaceHandles moves it back onto the object's
        // position.
        DragPivot(*selection, keys);
        mPivot->SetEnabledFlag(false);
    }
    if (editor->GetCurrentTool() != Editor::kSelectionTool) {
        return;
    }
    const Handle<GameObject>& control = selection->GetSelectedControl();
    const bool dragging = control.Valid() && selection->IsDraggingSelection();
    for (const Entry& entry : GetEntries()) {
        if (!entry.object.Valid() || !entry.component.Valid() || !entry.object->GetEnabled() ||
            !selection->IsSelected(entry.object)) {
            continue;
        }
        GameObject& object = *entry.object.Get();
        // The cast relies on this processor's entries holding RenderBoundsComponent objects.
        const int32_t mode = static_cast<RenderBoundsComponent&>(*entry.component.Get()).GetEditMode();
        if (mode == RenderBoundsComponent::kNotEdited) {
            continue;
        }
        // Edit first, then place: the handles land on the edited vertices, whereas placing first
        // would put the dragged handle back and lose the drag.
        if (dragging && object.GetBoundsPointCount() > 0) {
            DragVertex(object, mode, control, keys);
        }
        PlaceHandles(object, scene, keys.control);
    }
}

void BoundsEditorProcessor::DragPivot(const SelectionManager& selection, const Modifiers& keys) const
{
    // Nothing moves unless the dragged control is the pivot handle itself and exactly one object
    // is selected.
    if (selection.GetSelectedControl().GetUniqueID() != mPivot.GetUniqueID() || !selection.IsDraggingSelection() ||
        selection.GetSelectedCount() != 1) {
        return;
    }
    Handle<GameObject> object = selection.GetSelected(0);
    if (!object.Valid()) {
        return;
    }
    const Vector2 target = mPivot->LocalToWorldSpace(Vector2::ZERO);
    // With control down the pivot goes to the handle. Without it the handle carries the object
    // only when there are no bounds points; these are the same two cases in which PlaceHandles
    // shows the pivot.
    if (keys.control) {
        object->MovePivot(target);
    } else if (object->GetBoundsPointCount() == 0) {
        object->SetPosition(target);
    }
}

void BoundsEditorProcessor::DragVertex(GameObject& object, int32_t mode, const Handle<GameObject>& control,
                                       const Modifiers& keys) const
{
    Region world = object.LocalToWorldSpace(object.GetBounds());
    // Taken before the dragged vertex is written, so the edits below can measure how far the
    // centroid moved and convert about the old centre.
    const Vector2 centre = world.GetCentroid();
    const size_t count = std::min(mBoundsPoints.size(), world.points.size());
    for (size_t i = 0; i < count; ++i) {
        if (mBoundsPoints[i].GetUniqueID() != control.GetUniqueID()) {
            continue;
        }
        world.points[i] = control->LocalToWorldSpace(Vector2::ZERO);
        const bool box = world.points.size() == kBoxVertices;
        if (box && (mode == RenderBoundsComponent::kTextBox || mode == RenderBoundsComponent::kRectangle)) {
            DragBoxVertex(object, mode, int32_t(i), world, centre, keys.shift);
            return;
        }
        if (box && mode == RenderBoundsComponent::kImage && !keys.control) {
            DragImageVertex(object, int32_t(i), world, centre, keys.shift);
            return;
        }
        // Reached by free polygons, by images with control held, and by modes or vertex counts
        // that fit neither box edit; the test below then decides whether the vertex moves alone.
        break;
    }
    const bool free = mode == RenderBoundsComponent::kFreePolygon || mode == RenderBoundsComponent::kImage;
    // If the control matched no vertex handle, the polygon is unchanged here and the centroid
    // shift is zero.
    if (free && (mode != RenderBoundsComponent::kImage || keys.control)) {
        FreeVertexEdit(object, world, centre);
    }
}

void BoundsEditorProcessor::DragBoxVertex(GameObject& object, int32_t mode, int32_t i, Region world,
                                          const Vector2& centre, bool shift) const
{
    const int32_t o = RectOppositeIndex(i);
    Region local = WorldToLocalSpaceWithCentroid(object, world, centre);
    ConstrainRegionToRectangle(i, local);
    if (shift && ConstrainToAspectRatio(i, object, local.points[i] - local.points[o], local)) {
        // The aspect step moved vertex i again, so its neighbours have to be lined up a second
        // time.
        ConstrainRegionToRectangle(i, local);
    }
    const Region moved = LocalToWorldSpaceWithCentroid(object, local, centre);
    const Region& bounds = object.GetBounds();
    // The new diagonal over the old one, both in the local frame: (15, 10) over (10, 10) gives
    // (1.5, 1).
    const Vector2 ratio = Ratio(local.points[i] - local.points[o], bounds.points[i] - bounds.points[o]);
    const float rotation = object.GetRotation();
    const Vector2 position = object.LocalToWorldSpace(Vector2::ZERO);
    const Vector2 fixed = world.points[o];
    if (mode == RenderBoundsComponent::kTextBox) {
        // A text box changes its bounds and leaves its scale alone. The position follows the
        // centroid, the bounds are then taken relative to that new position, and the pivot goes
        // last to its proportional place, worked out from the position before the edit.
        const Vector2 shiftBy = moved.GetCentroid() - centre;
        if (shiftBy.LengthSquared() < kUnchanged) {
            return;
        }
        const Vector2 pivot = ScaleAbout(position, fixed, ratio, rotation);
        object.SetPosition(position + shiftBy);
        object.SetBounds(object.WorldToLocalSpace(moved));
        object.MovePivot(pivot);
        return;
    }
    if (IsUnchanged(ratio)) {
        return;
    }
    // Moving the pivot onto the opposite vertex makes that corner the one that stays put while the
    // scale changes; the last step returns the pivot to its scaled place.
    object.MovePivot(fixed);
    const Handle<GameObject>& parent = object.GetParent();
    const Vector2 parentScale = parent.Valid() ? parent->GetScale() : Vector2::ONE;
    // GetScale includes the parent's scale, which has to be divided out for a local scale: scale
    // 2, ratio 1.5 and parent scale 2 give a local scale of 1.5.
    object.SetLocalScale(object.GetScale().Scaled(ratio).DividedWhereNonZero(parentScale));
    object.MovePivot(ScaleAbout(position, fixed, ratio, rotation));
}

void BoundsEditorProcessor::DragImageVertex(GameObject& object, int32_t i, Region world, const Vector2& centre,
                                            bool shift) const
{
    const int32_t o = RectOppositeIndex(i);
    Region local = WorldToLocalSpaceWithCentroid(object, world, centre);
    ConstrainRegionToRectangle(i, local);
    const Vector2 scale = object.GetScale();
    const Region& bounds = object.GetBounds();
    // The current scale times the growth of the diagonal: scale 2 with a diagonal going from 10 to
    // 15 gives 2 x 15 / 10 = 3, and the ratio below is then 3 / 2 = 1.5.
    Vector2 newScale = Ratio(scale.Scaled(local.points[i] - local.points[o]), bounds.points[i] - bounds.points[o]);
    if (shift) {
        // Shift gives both axes the horizontal scale, so the vertical drag is ignored.
        newScale.y = newScale.x;
    }
    const Vector2 ratio = Ratio(newScale, scale);
    if (IsUnchanged(ratio)) {
        return;
    }
    const Vector2 position = object.LocalToWorldSpace(Vector2::ZERO);
    const Vector2 fixed = world.points[o];
    // Same order as for a rectangle: pivot to the fixed corner, scale, pivot back to its scaled
    // place.
    object.MovePivot(fixed);
    object.SetScale(newScale);
    object.MovePivot(ScaleAbout(position, fixed, ratio, object.GetRotation()));
}

void BoundsEditorProcessor::PlaceHandles(GameObject& object, const Handle<Scene>& scene, bool control)
{
    const Region world = object.LocalToWorldSpace(object.GetBounds());
    const size_t count = world.points.size();
    while (mBoundsPoints.size() < count) {
        // A point that could not be made is still stored as a null entry, so the loop ends and
        // entry k keeps matching vertex k; the loops over the points skip it.
        mBoundsPoints.push_back(MakeBoundsPoint(scene));
    }
    if (!mPivot.Valid()) {
        mPivot = MakeBoundsPoint(scene);
        if (mPivot.Valid()) {
            mPivot->GetName()->Set("__Pivot");
        }
    }
    if (mPivot.Valid()) {
        // Kept on the object even while hidden, so the handle is in the right place when control
        // is pressed.
        mPivot->SetPosition(object.LocalToWorldSpace(Vector2::ZERO));
        if (control || count == 0) {
            EditorHandle::SetScale(*mPivot, mZoom);
            mPivot->SetEnabledFlag(true);
        }
    }
    // Only the first count points are shown; surplus ones from a larger polygon stay hidden as
    // Process left them.
    for (size_t k = 0; k < count; ++k) {
        if (GameObject* point = mBoundsPoints[k].Get(); point != nullptr) {
            EditorHandle::SetScale(*point, mZoom);
            point->SetPosition(world.points[k]);
            point->SetEnabledFlag(true);
        }
    }
}

} // namespace KS
