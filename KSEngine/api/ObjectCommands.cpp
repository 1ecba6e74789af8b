/*
 * Carries an object's name, folder, local transform, bindings and flags between the C record and
 * the engine's, and reads or sets its world transform. A write converts the record, compares it
 * with the object's present state to find the first changed property, then applies it between the
 * before and after halves of an undo step. Without an undo stack, or when no compared property
 * differs, the record is applied with no step. The world transform calls do not go through that
 * path.
 */
#include "api/ObjectCommands.h"

#include <cmath>
#include <cstring>
#include <string>

#include "api/CommandContext.h"
#include "editor/UndoChangeObjectInfo.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"

namespace {

using KS::GameObject;
using KS::Handle;
using EngineInfo = KS::ObjectInfo;
using KS::UndoChangeObjectInfo;

// The two records hold the same fields; the C one names each id on its own.
EngineInfo FromHost(const ObjectInfo& host)
{
    EngineInfo info;
    // Only the pointers are copied here and for layerPath, so the caller's texts must stay alive
    // until the record has been applied.
    info.name = host.name;
    info.layerPath = host.layerPath;
    info.x = host.x;
    info.y = host.y;
    info.scaleX = host.scaleX;
    info.scaleY = host.scaleY;
    info.rotation = host.rotation;
    info.layer = host.layer;
    info.inheritRotation = host.inheritRotation;
    info.locked = host.locked;
    // The order must match the engine's indices (kX, kY, kRotation, kScaleX, kScaleY) that Rebound
    // is called with. It differs from the value fields, where both scales come before rotation; a
    // swapped entry would bind a variable to the wrong value.
    const uint64_t variables[] = {host.xVariable, host.yVariable, host.rotationVariable, host.scaleXVariable,
                                  host.scaleYVariable};
    const uint64_t owners[] = {host.xVariableOwner, host.yVariableOwner, host.rotationVariableOwner,
                               host.scaleXVariableOwner, host.scaleYVariableOwner};
    for (int32_t i = 0; i < EngineInfo::kTransformCount; ++i) {
        info.variableIdentifiers[i] = variables[i];
        info.ownerIdentifiers[i] = owners[i];
    }
    info.componentCount = host.componentCount;
    return info;
}

void ToHost(const EngineInfo& info, ObjectInfo& host)
{
    host.name = info.name;
    host.layerPath = info.layerPath;
    host.x = info.x;
    host.y = info.y;
    host.scaleX = info.scaleX;
    host.scaleY = info.scaleY;
    host.rotation = info.rotation;
    host.layer = info.layer;
    host.inheritRotation = info.inheritRotation;
    host.locked = info.locked;
    // Addresses in the same order as FromHost's arrays, so a record read and written back
    // unchanged shows no rebinding.
    uint64_t* variables[] = {&host.xVariable, &host.yVariable, &host.rotationVariable, &host.scaleXVariable,
                             &host.scaleYVariable};
    uint64_t* owners[] = {&host.xVariableOwner, &host.yVariableOwner, &host.rotationVariableOwner,
                          &host.scaleXVariableOwner, &host.scaleYVariableOwner};
    for (int32_t i = 0; i < EngineInfo::kTransformCount; ++i) {
        *variables[i] = info.variableIdentifiers[i];
        *owners[i] = info.ownerIdentifiers[i];
    }
    host.componentCount = info.componentCount;
}

// What an object-information edit changed first, and so names its undo step.
struct Change {
    const char* property = nullptr;  // null: nothing the step records changed
    // Together with the object's id, the key under which an open step is found again.
    int32_t kind = UndoChangeObjectInfo::kTransformChange;
};

// A difference that is not a number counts as a change.
bool Moved(float next, float present)
{
    // Comparisons with NaN are false, so the negated less-than reports it as moved, where a plain
    // >= would not. From 1.0 to 1.000001 is no move, from 1.0 to 1.001 is one. From 128 upwards
    // neighbouring floats lie further apart than the limit, so there any difference counts.
    return !(std::fabs(next - present) < 0.00001f);
}

// A binding to another variable, or under another owner.
bool Rebound(const EngineInfo& next, const EngineInfo& present, int32_t index)
{
    return next.variableIdentifiers[index] != present.variableIdentifiers[index] ||
           next.ownerIdentifiers[index] != present.ownerIdentifiers[index];
}

// The order of the tests picks the step's name: a record that changes both x and rotation gives
// "Position", though the whole record is applied. The folder path and the lock are not compared,
// so an edit of those alone gives the empty Change and no step.
Change FirstChange(const EngineInfo& next, const EngineInfo& present)
{
    // A null next name means "keep" and is no change, while any name given to an unnamed object is
    // one. Both null tests must come before strcmp, which accepts no null.
    if (next.name != nullptr && (present.name == nullptr || std::strcmp(next.name, present.name) != 0)) {
        return {"Name", UndoChangeObjectInfo::kNameChange};
    }
    // A new binding counts even when the variable's value equals the old constant.
    if (Moved(next.x, present.x) || Moved(next.y, present.y) || Rebound(next, present, EngineInfo::kX) ||
        Rebound(next, present, EngineInfo::kY)) {
        return {"Position"};
    }
    if (Moved(next.scaleX, present.scaleX) || Moved(next.scaleY, present.scaleY) ||
        Rebound(next, present, EngineInfo::kScaleX) || Rebound(next, present, EngineInfo::kScaleY)) {
        return {"Scale"};
    }
    // Whether the parent's rotation is added changes the rotation the object shows.
    if (Moved(next.rotation, present.rotation) || Rebound(next, present, EngineInfo::kRotation) ||
        (next.inheritRotation != 0) != (present.inheritRotation != 0)) {
        return {"Rotation"};
    }
    return {};
}

// A string of the pool holding the text; empty text for null.
Handle<KS::StringObject> NameString(const char* text, int32_t pool)
{
    return KS::StringObject::CreateFromCString(text != nullptr ? text : "", pool);
}

// The record applied to the object, with its undo step on the editor's stack:
// an open rename of the object takes it, else a new step is pushed.
void ApplyRecorded(const Handle<GameObject>& object, const EngineInfo& next)
{
    Handle<KS::UndoManager> undo = KS::Command::UndoStack();
    // Read before any UpdateInfo call, since it is both the basis of the comparison and the state
    // that undo returns to.
    const EngineInfo present = object->GetInfo();
    const Change change = undo.Valid() ? FirstChange(next, present) : Change{};
    if (change.property == nullptr) {
        object->UpdateInfo(next);
        return;
    }
    const bool rename = change.kind == UndoChangeObjectInfo::kNameChange;
    const uint64_t key = object->GetUniqueID();
    const int32_t pool = undo->GetPool();
    // Renaming "A" to "Ab" and then "Abc" makes a step on the first call; the second finds it open
    // and replaces only its after state, so one undo brings back "A".
    Handle<UndoChangeObjectInfo> step = undo->GetOpenCheckpoint<UndoChangeObjectInfo>(key, change.kind);
    const bool merged = step.Valid();
    if (!merged) {
        step = KS::UndoManager::CreateCheckpoint<UndoChangeObjectInfo>(
            (std::string("Change ") + change.property).c_str(), pool);
        // The edit matters more than its record: when no step can be made, it is still applied.
        if (!step.Valid()) {
            object->UpdateInfo(next);
            return;
        }
        // The name is copied into a string of the undo pool now, because present.name points at
        // the object's own text and may not outlive the update below. A merged step skips this and
        // keeps its first before state.
        step->SetBefore(object, present, rename ? NameString(present.name, pool) : Handle<KS::StringObject>());
    }
    object->UpdateInfo(next);
    // On a rename next.name is never null, as FirstChange reports one only for a given name.
    step->SetAfter(next, rename ? NameString(next.name, pool) : Handle<KS::StringObject>());
    // A merged step is already the open one; only a new step has to be registered for later edits
    // to find.
    if (!merged) {
        undo->SetAccumulatingCheckpoint(step, key, change.kind);
    }
}

// Null outputs are skipped.
void WriteIf(float* out, float value)
{
    if (out != nullptr) {
        *out = value;
    }
}

} // namespace

extern "C" {

ObjectInfo* DescribeObject(ObjectInfo* info, uint64_t objectID)
{
    if (info == nullptr) {
        return nullptr;
    }
    // A null name afterwards does not prove the id invalid, since an unnamed object gives null as
    // well.
    info->name = nullptr;
    if (Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID); object.Valid()) {
        ToHost(object->GetInfo(), *info);
    }
    return info;
}

void UpdateObjectInfo(uint64_t objectID, ObjectInfo info)
{
    // An object no file keeps is the editor's own, a handle it places every
    // frame: bound to a variable, the editor would write the project's value.
    if (Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID); object.Valid() && object->GetSaved()) {
        ApplyRecorded(object, FromHost(info));
    }
}

const char* GetObjectName(uint64_t objectID)
{
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    // The text belongs to the object, so callers that keep it past a rename need their own copy.
    return object.Valid() && object->GetName().Valid() ? object->GetName()->CString() : nullptr;
}

bool IsObjectInScene(uint64_t objectID)
{
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    return object.Valid() && object->GetScene().Valid();
}

void GetObjectWorldTransform(uint64_t objectID, float* x, float* y, float* rotation, float* scaleX, float* scaleY)
{
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    if (!object.Valid()) {
        return;
    }
    // The object's own origin, taken to world space, is its world position.
    const KS::Vector2 position = object->LocalToWorldSpace(KS::Vector2::ZERO);
    const KS::Vector2 scale = object->GetScale();
    WriteIf(x, position.x);
    WriteIf(y, position.y);
    WriteIf(rotation, object->GetRotation());
    WriteIf(scaleX, scale.x);
    WriteIf(scaleY, scale.y);
}

void SetObjectWorldTransform(uint64_t objectID, float x, float y, float rotation, float scaleX, float scaleY)
{
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    if (!object.Valid()) {
        return;
    }
    // Goes straight to the object, past ApplyRecorded and its undo step.
    object->SetWorldTransform({{x, y}, rotation, {scaleX, scaleY}});
}

void GetLocalTransformForWorld(uint64_t objectID, float x, float y, float rotation, float scaleX, float scaleY,
                               float* localX, float* localY, float* localRotation, float* localScaleX,
                               float* localScaleY)
{
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    if (!object.Valid()) {
        return;
    }
    // The type is named for world values, but the result holds local ones; the object itself is
    // not changed.
    const GameObject::WorldTransform local = object->LocalTransformForWorld({{x, y}, rotation, {scaleX, scaleY}});
    WriteIf(localX, local.position.x);
    WriteIf(localY, local.position.y);
    WriteIf(localRotation, local.rotation);
    WriteIf(localScaleX, local.scale.x);
    WriteIf(localScaleY, local.scale.y);
}

} // extern "C"
