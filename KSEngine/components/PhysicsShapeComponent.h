#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Region.h"
#include "data/ValueReference.h"
#include "physics/PhysicsIds.h"
#include "scene/TypedComponent.h"

namespace KS {

class GameObject;

// The collision geometry a physics body takes from its own object and every
// descendant: a sphere, rectangle, rounded rectangle or capsule with a
// weight, a friction and a bounciness, sized by hand or to the object's
// bounds. It has no processor; the body makes its shape and refreshes it.
class PhysicsShapeComponent : public TypedComponent<'PSHP'> {
public:
    enum ShapeKind : int32_t { kSphere = 0, kRectangle = 1, kRoundedRectangle = 2, kCapsule = 3 };
    // The number settings, in the inspector's order; each may follow a variable.
    enum Setting : int32_t {
        kWeight,      // kilograms
        kFriction,
        kBounciness,  // restitution
        kSizeX,       // world units, full width
        kSizeY,
        kRadius,      // world units
        kSettingCount
    };

    static Object* Factory(int32_t pool);

    void Init() override;
    // Destroys the shape if it is still there (a destroyed body took it already).
    void Shutdown() override;
    const StructDescription* Describe() const override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // Makes the shape on body from this component's object (shapeObject) as
    // it stands relative to the body's object. A size or radius below the
    // least extent (zero, negative or not a number) is raised to it; a weight
    // that is not above 0 weighs nothing.
    void CreateShape(const PhysicsBodyId& body, const Handle<GameObject>& shapeObject,
                     const Handle<GameObject>& bodyObject);
    // Friction and bounciness again, and the shape's collision and weight
    // follow its object's enabled state.
    void SyncShape(const Handle<GameObject>& shapeObject, const PhysicsBodyId& body);
    // Sizes and radius from the object's bounds at its world scale; nothing without bounds.
    void SetSizeToBounds(const Handle<GameObject>& shapeObject);
    bool ShapeValid() const;
    // The outline in world units about (0, 0), for drawing.
    Region GetShapeAsRegion(const Handle<GameObject>& shapeObject);

    const PhysicsShapeId& GetShape() const { return mShape; }
    // Physics units, as computed when the shape was made.
    float GetDensity() const { return mDensity; }
    int32_t GetShapeKind() const { return mShapeKind; }
    void SetShapeKind(int32_t kind) { mShapeKind = kind; }
    bool GetSizeToBounds() const { return mSizeToBounds; }
    void SetSizeToBoundsFlag(bool on) { mSizeToBounds = on; }
    const ValueReference& GetSetting(Setting setting) const { return mSettings[setting]; }
    void SetSetting(Setting setting, const ValueReference& value) { mSettings[setting] = value; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    float Read(Setting setting) const { return float(mSettings[setting].Get(GetPool())); }

    ValueReference mSettings[kSettingCount];
    int32_t mShapeKind = kSphere;
    bool mSizeToBounds = true;
    PhysicsShapeId mShape;  // null while there is none
    float mDensity = 0.0f;
};

} // namespace KS
