/*
 * Captures an object's placement, compares two captures and writes one back. A step holds pairs of
 * them: Add stores a pair with its object, Undo writes the before half of each pair and Redo the
 * after half. A record whose object is no longer valid is skipped, and the others still go back. A
 * capture keeps world and local values side by side, because the object's parent at writing time
 * decides which of them is used.
 */
#include "editor/UndoChangeTransform.h"

#include <cstring>

#include "components/RenderBoundsComponent.h"

namespace KS {

void UndoChangeTransform::Transform::InitWithObject(const Handle<GameObject>& object)
{
    // An invalid handle leaves every field as it was; in a fresh Transform that means mode -1 and
    // parent 0.
    if (!object.Valid()) {
        return;
    }
    worldPosition = object->LocalToWorldSpace(Vector2::ZERO);
    worldScale = object->GetScale();
    worldRotation = object->GetRotation();
    pivotOffset = object->GetPivotOffset();
    bounds = object->GetBounds();
    Handle<RenderBoundsComponent> renderBounds = object->GetComponent<RenderBoundsComponent>();
    renderBoundsMode = renderBounds.Valid() ? renderBounds->GetEditMode() : -1;
    local = object->GetLocalValues();
    parentID = object->GetParentID();
}

bool UndoChangeTransform::Transform::operator==(const Transform& other) const
{
    // By bits: -0 is saved apart from 0, and NaN is no change from NaN.
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
    // The sizes are compared first, so memcmp reads within both arrays, and two empty lists count
    // as equal without passing it a possibly null data pointer.
    const auto samePoints = [](const Region& a, const Region& b) {
        return a.points.size() == b.points.size() &&
               (a.points.empty() ||
                std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof(Vector2)) == 0);
    };
    return same(worldPosition, other.worldPosition) && same(worldScale, other.worldScale) &&
           same(worldRotation, other.worldRotation) && same(pivotOffset, other.pivotOffset) &&
           samePoints(bounds, other.bounds) && renderBoundsMode == other.renderBoundsMode &&
           parentID == other.parentID && same(local, other.local);
}

void UndoChangeTransform::Transform::WriteTo(GameObject& object) const
{
    // Local values only mean the same place under the same parent: x = 5 under a parent at 10
    // would land elsewhere under one at 50.
    if (object.GetParentID() == parentID) {
        object.SetLocalValues(local);
    } else {
        object.SetWorldTransform({worldPosition, worldRotation, worldScale});
    }
    object.SetOffsetFromPivot(pivotOffset);
    object.SetBounds(bounds);
    Handle<RenderBoundsComponent> renderBounds = object.GetComponent<RenderBoundsComponent>();
    // A component added since the capture keeps its own mode, and one removed since is not made
    // again.
    if (renderBoundsMode >= 0 && renderBounds.Valid()) {
        renderBounds->SetEditMode(renderBoundsMode);
    }
}

void UndoChangeTransform::Undo()
{
    for (const ChangeRecord& record : mRecords) {
        if (record.object.Valid()) {
            record.before.WriteTo(*record.object);
        }
    }
}

void UndoChangeTransform::Redo()
{
    for (const ChangeRecord& record : mRecords) {
        if (record.object.Valid()) {
            record.after.WriteTo(*record.object);
        }
    }
}

void UndoChangeTransform::Add(const Transform& before, const Transform& after, const Handle<GameObject>& object)
{
    mRecords.push_back({object, before, after});
}

} // namespace KS
