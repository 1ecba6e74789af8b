#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Object.h"
#include "core/Vector2.h"
#include "data/GameObjectReference.h"

namespace KS {

class Archive;
class GameObject;

// One control point of a path: a monitored reference to the scene object
// that is the point, so the link survives saving, copying and snippets. The
// point has no position of its own; every position call goes through the
// object in the pool's current scene, and without that object reads (0, 0)
// and ignores writes.
class SplinePoint : public Object {
public:
    static constexpr int32_t kAnchorEntry = 'SPGO';

    void Init() override;
    void Shutdown() override;

    // Anchors to a new monitored reference holding identifier.
    void SetPositionGameObject(uint64_t identifier);
    const Handle<GameObjectReference>& GetAnchor() const { return mAnchor; }

    Vector2 GetLocalPosition() const;
    void SetLocalPosition(const Vector2& position);
    Vector2 GetPosition() const;
    // Moves the object so that it lands on the world point.
    void SetPosition(const Vector2& position);

    // One 'SPGO' entry under parent holding the anchor's identifier; the
    // export flag changes nothing.
    void Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const;
    // The identifier of entry's first 'SPGO' child, 0 when missing or short.
    // The anchor is rewritten in place, so the monitor it was created under
    // still remaps it together with the copied objects.
    void Deserialize(const Handle<Archive>& archive, int32_t entry);

private:
    // The anchor's object in the current scene of the pool's root; null without one.
    Handle<GameObject> FindAnchorObject() const;

    Handle<GameObjectReference> mAnchor;  // valid from Init to Shutdown
};

} // namespace KS
