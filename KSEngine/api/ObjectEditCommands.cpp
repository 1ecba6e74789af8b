#include "api/ObjectEditCommands.h"

#include <string>
#include <vector>

#include "api/CommandContext.h"
#include "assets/RegionAlpha.h"
#include "components/RenderBoundsComponent.h"
#include "components/RenderImageComponent.h"
#include "core/Region.h"
#include "core/Utf8Cursor.h"
#include "editor/UndoChangeFields.h"
#include "editor/UndoChangeTransform.h"
#include "editor/UndoEnableDisableObject.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::UndoChangeTransform;
using KS::UndoEnableDisableObject;

// Step names hold 255 bytes; a longer object name is cut where a character starts.
constexpr size_t kStepNameBytes = 255;

std::string StepName(const char* verb, const GameObject& object)
{
    std::string name = std::string(verb) + ' ';
    const Handle<KS::StringObject>& own = object.GetName();
    if (own.Valid()) {
        name += own->CString();
    }
    if (name.size() <= kStepNameBytes) {
        return name;
    }
    KS::Utf8Cursor cursor(name.data(), name.size());
    size_t end = 0;
    uint32_t codePoint = 0;
    while (cursor.Next(codePoint) && cursor.Position() <= kStepNameBytes) {
        end = cursor.Position();
    }
    name.resize(end);
    return name;
}

// The flag change as a step of one pair; the other pair stays equal.
void RecordFlag(const Handle<GameObject>& object, const char* verb, bool before, bool after, bool enabledPair)
{
    Handle<KS::UndoManager> undo = KS::Command::UndoStack();
    if (before == after || !undo.Valid()) {
        return;
    }
    const std::string name = StepName(verb, *object);
    Handle<UndoEnableDisableObject> step =
        KS::UndoManager::CreateCheckpoint<UndoEnableDisableObject>(name.c_str(), undo->GetPool());
    if (!step.Valid()) {
        return;
    }
    step->SetObject(object);
    if (enabledPair) {
        step->SetEnabled(before, after);
    } else {
        step->SetLocked(before, after);
    }
    undo->SetUndoCheckpoint(step);
}

// A change of the object's placement, outline or pivot as one transform
// step. With children, their transforms are held too: a pivot move puts
// them back where they were, which changes their local placement.
template <typename Change>
void RecordTransform(const Handle<GameObject>& object, const char* name, bool withChildren, Change change)
{
    std::vector<Handle<GameObject>> objects{object};
    if (withChildren) {
        for (const Handle<GameObject>& child : object->GetChildren()) {
            if (child.Valid()) {
                objects.push_back(child);
            }
        }
    }
    std::vector<UndoChangeTransform::Transform> before(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        before[i].InitWithObject(objects[i]);
    }
    // The bounds a frame would still fit to a new image's size are fitted
    // as part of the step: fitted in a frame after it, they would overwrite
    // its change with none of their own.
    for (const Handle<GameObject>& captured : objects) {
        KS::UndoChangeFields::DeriveFromFields(*captured);
    }
    change();
    std::vector<UndoChangeTransform::Transform> after(objects.size());
    bool changed = false;
    for (size_t i = 0; i < objects.size(); ++i) {
        after[i].InitWithObject(objects[i]);
        changed = changed || !(after[i] == before[i]);
    }
    Handle<KS::UndoManager> undo = KS::Command::UndoStack();
    // Only a change is a step: a pivot already centred, bounds already reset.
    if (!undo.Valid() || !changed) {
        return;
    }
    Handle<UndoChangeTransform> step = KS::UndoManager::CreateCheckpoint<UndoChangeTransform>(name, undo->GetPool());
    if (!step.Valid()) {
        return;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        step->Add(before[i], after[i], objects[i]);
    }
    undo->SetUndoCheckpoint(step);
}

// The world scale mirrored on one axis, written back as a local scale.
void Flip(uint64_t objectID, bool horizontal)
{
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    if (!object.Valid()) {
        return;
    }
    KS::Vector2 scale = object->GetScale();
    float& axis = horizontal ? scale.x : scale.y;
    axis = -axis;  // 0 becomes -0, so flipping twice gives the same bits back
    const KS::Vector2 parent = object->GetParent().Valid() ? object->GetParent()->GetScale() : KS::Vector2{1.0f, 1.0f};
    const KS::Vector2 local{scale.x != 0.0f && parent.x != 0.0f ? scale.x / parent.x : scale.x,
                            scale.y != 0.0f && parent.y != 0.0f ? scale.y / parent.y : scale.y};
    object->SetLocalScale(local);
}

} // namespace

extern "C" {

void SetObjectEnabled(uint64_t objectID, int enabled)
{
    KS::Command::Event(enabled != 0 ? "Object_setEnabled" : "Object_setDisabled");
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    if (!object.Valid()) {
        return;
    }
    const bool before = object->GetEnabledFlag();
    // A disabled object is not drawn: the bounds the next frame would fit
    // to what it shows are fitted with the step, or only a later enable's
    // frame would fit them, a change no step holds.
    const KS::Region shown = object->GetBounds();
    if (before && enabled == 0) {
        KS::UndoChangeFields::DeriveFromFields(*object);
    }
    object->SetEnabledFlag(enabled != 0);
    RecordFlag(object, enabled != 0 ? "Enable" : "Disable", before, enabled != 0, true);
    if (Handle<KS::UndoManager> undo = KS::Command::UndoStack(); undo.Valid() && !(object->GetBounds() == shown)) {
        undo->AttachDerivedChange([object, shown, fitted = object->GetBounds()](bool redo) {
            if (object.Valid()) {
                object->SetBounds(redo ? fitted : shown);
            }
        });
    }
}

void SetObjectLocked(uint64_t objectID, int locked)
{
    KS::Command::Event(locked != 0 ? "Object_setLocked" : "Object_setUnlocked");
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    if (!object.Valid()) {
        return;
    }
    const bool before = object->GetLocked();
    object->SetLocked(locked != 0);
    RecordFlag(object, locked != 0 ? "Lock" : "Unlock", before, locked != 0, false);
}

uint64_t GetObjectFlags(uint64_t objectID)
{
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    return object.Valid() ? object->GetFlags() : 0;
}

void SetObjectFlags(uint64_t objectID, uint64_t flags)
{
    if (Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID); object.Valid()) {
        object->SetFlags(flags);
    }
}

void CenterPivot(uint64_t objectID)
{
    KS::Command::Event("Object_pivot_center");
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    if (!object.Valid()) {
        return;
    }
    // The world point the pivot offset is drawn at, taken the way drawing takes it.
    const KS::Region pivot = object->LocalToWorldSpace(KS::Region{{KS::Vector2{0.0f, 0.0f}}});
    RecordTransform(object, "Center Pivot", true, [&object, &pivot] { object->MovePivot(pivot.points.front()); });
}

void ResetBounds(uint64_t objectID)
{
    KS::Command::Event("Object_reset_bounds");
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    if (!object.Valid()) {
        return;
    }
    RecordTransform(object, "Reset Bounds", false, [&object] { object->SetBounds(KS::Region{}); });
}

void FlipHorizontal(uint64_t objectID)
{
    KS::Command::Event("Object_flip_horizontal");
    Flip(objectID, true);
}

void FlipVertical(uint64_t objectID)
{
    KS::Command::Event("Object_flip_vertical");
    Flip(objectID, false);
}

void FitBounds(uint64_t objectID)
{
    KS::Command::Event("Object_fit_bounds");
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    if (!object.Valid()) {
        return;
    }
    Handle<KS::RenderImageComponent> image = object->GetComponent<KS::RenderImageComponent>();
    if (!image.Valid() || !image->GetImage().Valid()) {
        return;
    }
    KS::Region region;
    KS::GenerateRegionAlpha(image->GetImage(), region);
    if (region.points.empty()) {
        return;
    }
    RecordTransform(object, "Fit To Bounds", false, [&object, &region] {
        object->SetBounds(region);
        if (Handle<KS::RenderBoundsComponent> bounds = object->GetComponent<KS::RenderBoundsComponent>();
            bounds.Valid()) {
            bounds->SetEditMode(KS::RenderBoundsComponent::kFreePolygon);
        }
    });
}

} // extern "C"
