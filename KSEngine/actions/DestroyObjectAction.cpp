/*
 * Asks the current scene to remove the object a monitored reference points at, and stores, shows
 * and edits that one reference.
 */
#include "actions/DestroyObjectAction.h"

#include "actions/ActionArchive.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// The cells follow this order, so FillFields and ApplyFields use cells[0] for the target.
const FieldInfo kFields[] = {
    {.id = 'SETO', .label = "Object to destroy", .type = FieldType::kObjectReference},
};

} // namespace

const ActionDescription DestroyObjectAction::sDescription('KILO', "Destroys an object.", kFields);

void DestroyObjectAction::Init()
{
    // Made here so that Deserialize and ApplyFields have a reference to write into.
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
}

void DestroyObjectAction::Run()
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    // A target that does not resolve, or a pool without a current scene, makes the action do
    // nothing.
    if (target.Valid() && scene.Valid()) {
        scene->RemoveObject(target);
    }
}

int32_t DestroyObjectAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    // A negative entry means the base wrote none, so there is nothing to hang the child on; it is
    // passed back to the caller.
    if (entry >= 0) {
        ActionArchive::WriteObject(*archive, 'SETO', entry, mTarget);
    }
    return entry;
}

void DestroyObjectAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (archive.Valid() && entry >= 0) {
        ReadChildObjectReference(*archive, 'SETO', entry, mTarget);
    }
}

Handle<StringObject> DestroyObjectAction::GetSummary()
{
    return FormatSummary("Destroy %s", GetGameObjectReferenceName(mTarget));
}

void DestroyObjectAction::FillFields(FieldInstance* cells)
{
    cells[0].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
}

void DestroyObjectAction::ApplyFields(const FieldInstance* cells)
{
    SetGameObjectReferenceFromObjectID(mTarget, cells[0].value.objectID);
}

} // namespace KS
