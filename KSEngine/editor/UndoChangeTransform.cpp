#include "editor/UndoChangeTransform.h"

#include <algorithm>
#include <iterator>

#include "components/RenderBoundsComponent.h"

namespace KS {

void UndoChangeTransform::Transform::InitWithObject(const Handle<GameObject>& object)
{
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
    const auto same = [](const auto& a, const auto& b) { return std::equal(std::begin(a), std::end(a), std::begin(b)); };
    return worldPosition == other.worldPosition && worldScale == other.worldScale &&
           worldRotation == other.worldRotation && pivotOffset == other.pivotOffset && bounds == other.bounds &&
           renderBoundsMode == other.renderBoundsMode && parentID == other.parentID &&
           same(local.values, other.local.values) && same(local.variableIdentifiers, other.local.variableIdentifiers) &&
           same(local.ownerIdentifiers, other.local.ownerIdentifiers);
}

void UndoChangeTransform::Transform::WriteTo(GameObject& object) const
{
    if (object.GetParentID() == parentID) {
        object.SetLocalValues(local);
    } else {
        object.SetWorldTransform({worldPosition, worldRotation, worldScale});
    }
    object.SetOffsetFromPivot(pivotOffset);
    object.SetBounds(bounds);
    Handle<RenderBoundsComponent> renderBounds = object.GetComponent<RenderBoundsComponent>();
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
