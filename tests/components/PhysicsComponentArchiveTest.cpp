/*
 * Pins down the archive layout of the physics body, shape and constraint components, and what they
 * become when data is absent or out of range. Each component is written as an entry with one child
 * per field, and the tests compare the child tags in order before reading the entry into a new
 * component. The last test leaves the archive aside and runs a simulated body whose type is not in
 * the list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "components/PhysicsComponent.h"
#include "components/PhysicsConstraintComponent.h"
#include "components/PhysicsScene.h"
#include "components/PhysicsShapeComponent.h"
#include "core/Archive.h"
#include "data/ValueReference.h"
#include "physics/PhysicsBody.h"

namespace {

using KS::Archive;
using KS::Handle;
using KS::PhysicsComponent;
using KS::PhysicsConstraintComponent;
using KS::PhysicsShapeComponent;
using KS::ValueReference;

// The child tags of an entry, in order.
std::vector<int32_t> ChildTags(const Archive& archive, int32_t entry)
{
    std::vector<int32_t> tags;
    for (int32_t i = 0; i < archive.GetChildCount(entry); ++i) {
        tags.push_back(archive.GetChildType(entry, i));
    }
    return tags;
}

TEST(PhysicsComponentArchiveTest, EachComponentWritesItsChildrenInItsOrderAndReadsThemBack)
{
    PhysicsScene scene;
    Handle<Archive> archive = scene.Make<Archive>();

    Handle<PhysicsComponent> body = scene.Make<PhysicsComponent>();
    body->SetBodyType(PhysicsComponent::kKinematic);
    // The flags stand for x, y and rotation. Only y is free, so a load that swapped it with either
    // of the others would fail the check on the copy.
    body->SetLocks({true, false, true});
    const int32_t bodyEntry = body->Serialize(archive, -1, false);
    EXPECT_EQ(ChildTags(*archive, bodyEntry), (std::vector<int32_t>{'BODY', 'LOCX', 'LOCY', 'LOCR'}));

    Handle<PhysicsShapeComponent> shape = scene.Make<PhysicsShapeComponent>();
    shape->SetShapeKind(PhysicsShapeComponent::kCapsule);
    shape->SetSizeToBoundsFlag(false);
    shape->SetSetting(PhysicsShapeComponent::kSizeY, ValueReference(42.0));
    const int32_t shapeEntry = shape->Serialize(archive, -1, false);
    EXPECT_EQ(ChildTags(*archive, shapeEntry),
              (std::vector<int32_t>{'MASS', 'SHAP', 'FRIC', 'BOUN', 'SIZX', 'SIZY', 'RADS', 'MACH'}));

    Handle<PhysicsConstraintComponent> constraint = scene.Make<PhysicsConstraintComponent>();
    constraint->SetJointType(PhysicsConstraintComponent::kHinge);
    constraint->SetSetting(PhysicsConstraintComponent::kMaxAngle, ValueReference(45.0));
    constraint->GetBodyB()->SetValue(1234);
    const int32_t constraintEntry = constraint->Serialize(archive, -1, false);
    EXPECT_EQ(ChildTags(*archive, constraintEntry),
              (std::vector<int32_t>{'JONT', 'OBJA', 'OBJB', 'PNAX', 'PNAY', 'PNBX', 'PNBY', 'COLS', 'SPRN', 'HRTZ',
                                    'DAMP', 'MINL', 'MAXL', 'LROT', 'MINR', 'MAXR'}));
    for (int32_t entry : {bodyEntry, shapeEntry, constraintEntry}) {
        // The component's own entry holds a single byte; the field values sit in the children.
        EXPECT_EQ(archive->GetLength(entry), 1u);
    }

    Handle<PhysicsComponent> bodyCopy = scene.Make<PhysicsComponent>();
    bodyCopy->Deserialize(archive, bodyEntry);
    EXPECT_EQ(bodyCopy->GetBodyType(), PhysicsComponent::kKinematic);
    EXPECT_TRUE(bodyCopy->GetLocks().linearX && !bodyCopy->GetLocks().linearY && bodyCopy->GetLocks().angular);
    Handle<PhysicsShapeComponent> shapeCopy = scene.Make<PhysicsShapeComponent>();
    shapeCopy->Deserialize(archive, shapeEntry);
    EXPECT_EQ(shapeCopy->GetShapeKind(), PhysicsShapeComponent::kCapsule);
    EXPECT_FALSE(shapeCopy->GetSizeToBounds());
    EXPECT_EQ(shapeCopy->GetSetting(PhysicsShapeComponent::kSizeY).Get(0), 42.0);
    // The test never sets friction, so 0.3 is the value a new shape starts with, and it has to
    // survive the round trip. With the child absent it would read as 1.0, as the next test shows.
    EXPECT_DOUBLE_EQ(shapeCopy->GetSetting(PhysicsShapeComponent::kFriction).Get(0), 0.3);
    Handle<PhysicsConstraintComponent> constraintCopy = scene.Make<PhysicsConstraintComponent>();
    constraintCopy->Deserialize(archive, constraintEntry);
    EXPECT_EQ(constraintCopy->GetJointType(), PhysicsConstraintComponent::kHinge);
    EXPECT_EQ(constraintCopy->GetBodyB()->GetValue(), 1234u);
    EXPECT_EQ(constraintCopy->GetSetting(PhysicsConstraintComponent::kMaxAngle).Get(0), 45.0);
    // Not set by this test either: a new constraint limits its angle, while an entry without the
    // child loads with the limit off, so this must come from the saved value.
    EXPECT_TRUE(constraintCopy->GetLimitAngle());
}

TEST(PhysicsComponentArchiveTest, MissingChildrenReadAsTheirFileDefaults)
{
    PhysicsScene scene;
    Handle<Archive> archive = scene.Make<Archive>();
    const uint8_t marker = 0;
    // One entry without children serves both components, so the values checked below come from
    // what each Deserialize falls back on when it finds no child.
    const int32_t entry = archive->Add('PSCN', -1, &marker, 1, true);

    Handle<PhysicsConstraintComponent> constraint = scene.Make<PhysicsConstraintComponent>();
    constraint->Deserialize(archive, entry);
    using C = PhysicsConstraintComponent;
    // Defaults on loading depend on the setting: pins, spring frequency and damping fall back to
    // 1, but lengths and angles to 0.
    for (C::Setting pin : {C::kPinAX, C::kPinAY, C::kPinBX, C::kPinBY, C::kSpringFrequency, C::kDamping}) {
        EXPECT_EQ(constraint->GetSetting(pin).Get(0), 1.0) << pin;
    }
    for (C::Setting zero : {C::kMinLength, C::kMaxLength, C::kMinAngle, C::kMaxAngle}) {
        EXPECT_EQ(constraint->GetSetting(zero).Get(0), 0.0) << zero;
    }
    EXPECT_FALSE(constraint->GetLimitAngle()) << "unlike a new component";
    EXPECT_EQ(constraint->GetBodyA()->GetValue(), 0u);

    Handle<PhysicsShapeComponent> shape = scene.Make<PhysicsShapeComponent>();
    shape->Deserialize(archive, entry);
    // For shapes every setting falls back to 1, even friction, which a new component starts at
    // 0.3. Changing a constructor default must therefore leave these fallbacks alone, or old
    // entries would load differently.
    for (int32_t i = 0; i < PhysicsShapeComponent::kSettingCount; ++i) {
        EXPECT_EQ(shape->GetSetting(PhysicsShapeComponent::Setting(i)).Get(0), 1.0) << i;
    }
    EXPECT_EQ(shape->GetShapeKind(), PhysicsShapeComponent::kSphere);
    EXPECT_FALSE(shape->GetSizeToBounds());
}

TEST(PhysicsComponentArchiveTest, ABodyTypeOutsideTheListMakesAStaticBodyThatIsNeverMoved)
{
    PhysicsScene scene;
    // The 7 is the body type, a number outside the list.
    Handle<KS::GameObject> odd =
        scene.AddBody(7, {0.0f, 500.0f}, PhysicsShapeComponent::kRectangle, {100.0f, 100.0f});
    // Thirty frames give a body that can move time to leave its start. The position is then
    // compared exactly, without a tolerance, so even a slight drift would fail.
    scene.Frames(30);
    EXPECT_EQ(KS::PhysicsBody::GetType(PhysicsScene::Body(odd)->GetBody()), KS::PhysicsBodyType::kStatic);
    EXPECT_EQ(odd->GetPosition(), (KS::Vector2{0.0f, 500.0f}));
}

} // namespace
