#pragma once

#include <cstdint>

#include "actions/TypedAction.h"
#include "data/ValueReference.h"

namespace KS {

class GameObjectReference;

// Pushes a target's physics body around (impulses, forces, torques), sets
// its velocities or gravity multiplier, reads its velocity into variables,
// or sets the gravity of the whole physics world. Acts at once as it runs.
class PhysicsAction : public TypedAction<PhysicsAction, 'ATPH'> {
public:
    enum Command : int32_t {
        kApplyImpulse = 0,
        kApplyAngularImpulse = 1,
        kApplyForce = 2,
        kApplyTorque = 3,
        kSetVelocity = 4,
        kSetAngularVelocity = 5,
        kSetWorldGravity = 6,
        kStoreVelocity = 7,
        kSetGravityModifier = 8,
        kCommandCount = 9,
    };

    static const ActionDescription sDescription;

    void Init() override;
    void Run() override;

    // Children 'TARG', 'PCMD', 'FORX', 'FORY', 'ANGL', 'APLX', 'APLY'.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // Entries older than the axis switches load with both axes on.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    Handle<StringObject> GetSummary() override;

    int32_t GetCommand() const { return mCommand; }
    void SetCommand(int32_t command) { mCommand = command; }
    ValueReference& GetX() { return mX; }
    ValueReference& GetY() { return mY; }
    ValueReference& GetAmount() { return mAmount; }
    bool GetUseX() const { return mUseX; }
    void SetUseX(bool use) { mUseX = use; }
    bool GetUseY() const { return mUseY; }
    void SetUseY(bool use) { mUseY = use; }
    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // X and Y as the switches allow: 0 for a switched-off axis.
    float EvaluateX() const;
    float EvaluateY() const;

    int32_t mCommand = kApplyImpulse;
    ValueReference mX;
    ValueReference mY;
    ValueReference mAmount;
    bool mUseX = true;
    bool mUseY = true;
    Handle<GameObjectReference> mTarget;
};

} // namespace KS
