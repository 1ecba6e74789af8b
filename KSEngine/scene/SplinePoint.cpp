/*
 * Ties a path's control point to a scene object through a reference that stores only the object's
 * identifier. Position calls resolve that reference in the pool's current scene and then read or
 * move the object found. Serialize and Deserialize carry just the identifier, so the position
 * itself is never saved here.
 */
#include "scene/SplinePoint.h"

#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/Log.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

constexpr size_t kAnchorSize = 8;

} // namespace

void SplinePoint::Init()
{
    // Identifier 0 stands for no object yet, but the reference must exist already: Deserialize
    // writes into it and creates none.
    mAnchor = GameObjectReference::CreateMonitoredReference(0, GetPool());
}

void SplinePoint::Shutdown()
{
    mAnchor.Clear();
}

void SplinePoint::SetPositionGameObject(uint64_t identifier)
{
    // This makes a new reference object instead of changing the old one, so a handle taken earlier
    // from GetAnchor no longer follows this point.
    mAnchor = GameObjectReference::CreateMonitoredReference(identifier, GetPool());
}

Handle<GameObject> SplinePoint::FindAnchorObject() const
{
    // Nothing is cached: scene and object are looked up on each call, so a changed identifier or
    // current scene takes effect at the next one.
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    return scene.Valid() ? scene->FindObjectByReference(mAnchor) : Handle<GameObject>();
}

Vector2 SplinePoint::GetLocalPosition() const
{
    Handle<GameObject> object = FindAnchorObject();
    return object.Valid() ? object->GetLocalPosition() : Vector2::ZERO;
}

void SplinePoint::SetLocalPosition(const Vector2& position)
{
    Handle<GameObject> object = FindAnchorObject();
    if (object.Valid()) {
        object->SetLocalPosition(position);
    }
}

Vector2 SplinePoint::GetPosition() const
{
    Handle<GameObject> object = FindAnchorObject();
    return object.Valid() ? object->GetPosition() : Vector2::ZERO;
}

void SplinePoint::SetPosition(const Vector2& position)
{
    Handle<GameObject> object = FindAnchorObject();
    if (object.Valid()) {
        object->SetLocalPosition(object->WorldToLocalSpace(position));
    }
}

void SplinePoint::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    if (!archive.Valid()) {
        KS_ERROR("Spline point not written: no archive");
        return;
    }
    uint8_t payload[kAnchorSize];
    // Without an anchor the entry is still written, holding 0.
    StoreLittleEndian64(payload, mAnchor.Valid() ? mAnchor->GetValue() : 0);
    if (archive->Add(kAnchorEntry, parent, payload, sizeof(payload), true) < 0) {
        KS_ERROR("Spline point not written: entry %d is not in the archive", parent);
    }
}

void SplinePoint::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        KS_ERROR("Spline point not read: no archive");
        return;
    }
    // Starts at 0 so that a missing child clears an identifier set earlier. That case is silent;
    // only a child whose payload can't be read is logged.
    uint64_t identifier = 0;
    int32_t anchorEntry = archive->FindChildIDByType(kAnchorEntry, entry);
    if (anchorEntry >= 0) {
        const uint8_t* payload = GetArchivePayload(*archive, anchorEntry, kAnchorSize);
        if (payload != nullptr) {
            identifier = LoadLittleEndian64(payload);
        } else {
            KS_ERROR("Spline point entry %d holds %zu bytes, not %zu: no object", anchorEntry,
                     archive->GetLength(anchorEntry), kAnchorSize);
        }
    }
    if (mAnchor.Valid()) {
        mAnchor->SetValue(identifier);
    }
}

} // namespace KS
