#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Vector2.h"
#include "data/GameObjectReference.h"
#include "data/ValueReference.h"
#include "physics/PhysicsIds.h"
#include "scene/TypedComponent.h"

namespace KS {

class GameObject;

// Joins two physics bodies: a distance joint (a rod, or with a soft spring a
// spring) or a hinge with an optional angle limit. The two body references
// are resolved from the component's own object, so "(this object)" and
// "(parent object)" work. The constraint processor makes the joint once both
// bodies exist; it is never rebuilt after edits.
class PhysicsConstraintComponent : public TypedComponent<'PSCN'> {
public:
    enum JointType : int32_t { kDistance = 0, kHinge = 1 };
    // The number settings; pins in world units in the unrotated space of
    // their body's object, lengths in world units, angles in degrees.
    enum Setting : int32_t {
        kPinAX,
        kPinAY,
        kPinBX,
        kPinBY,
        kSpringFrequency,  // hertz
        kDamping,          // ratio, 0 to 1
        kMinLength,
        kMaxLength,
        kMinAngle,
        kMaxAngle,
        kSettingCount
    };

    static Object* Factory(int32_t pool);

    void Init() override;
    // Destroys the joint if it is still there.
    void Shutdown() override;
    const StructDescription* Describe() const override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // Makes the joint when both referenced objects carry bodies that exist;
    // otherwise nothing, and a later frame tries again. A joint of a body to
    // itself is never made.
    void CreateJoint(const Handle<GameObject>& object, const PhysicsWorldId& world);
    bool JointValid() const;
    // A made joint keeps its settings.
    void SyncJoint() {}
    // Stamps the frame of the last inspector edit.
    void MarkAsChanged();

    const PhysicsJointId& GetJoint() const { return mJoint; }
    int32_t GetJointType() const { return mJointType; }
    void SetJointType(int32_t type) { mJointType = type; }
    const Handle<GameObjectReference>& GetBodyA() const { return mBodyA; }
    const Handle<GameObjectReference>& GetBodyB() const { return mBodyB; }
    bool GetAllowCollisions() const { return mAllowCollisions; }
    void SetAllowCollisions(bool on) { mAllowCollisions = on; }
    bool GetSoftSpring() const { return mSoftSpring; }
    void SetSoftSpring(bool on) { mSoftSpring = on; }
    bool GetLimitAngle() const { return mLimitAngle; }
    void SetLimitAngle(bool on) { mLimitAngle = on; }
    const ValueReference& GetSetting(Setting setting) const { return mSettings[setting]; }
    void SetSetting(Setting setting, const ValueReference& value) { mSettings[setting] = value; }
    int32_t GetLastChangeFrame() const { return mLastChangeFrame; }
    // The editor's last build of the line between the pins, and its ends' sum then.
    int32_t GetLineBuiltFrame() const { return mLineBuiltFrame; }
    const Vector2& GetLineEndpointSum() const { return mLineEndpointSum; }
    void SetLineBuilt(int32_t frame, const Vector2& endpointSum)
    {
        mLineBuiltFrame = frame;
        mLineEndpointSum = endpointSum;
    }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    float Read(Setting setting) const { return float(mSettings[setting].Get(GetPool())); }

    Handle<GameObjectReference> mBodyA;  // monitored
    Handle<GameObjectReference> mBodyB;
    int32_t mJointType = kDistance;
    PhysicsJointId mJoint;  // null while there is none
    ValueReference mSettings[kSettingCount];
    bool mAllowCollisions = false;
    bool mSoftSpring = false;
    bool mLimitAngle = true;
    int32_t mLastChangeFrame = 0;
    int32_t mLineBuiltFrame = 0;
    Vector2 mLineEndpointSum;
};

} // namespace KS
