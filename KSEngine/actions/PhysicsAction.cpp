/*
 * Carries out one of nine physics commands, picked by mCommand, on the physics component of a
 * target object, or on the physics world in the case of gravity. Run reads the numbers at the
 * moment it acts: some commands take the pair X and Y, subject to the axis switches, the others
 * take mAmount. The command numbers also index the name table, fill the lists that show inspector
 * rows and go into the archive, so all of these must stay in step with the enum.
 */
#include "actions/PhysicsAction.h"

#include "actions/ActionArchive.h"
#include "actions/ActionFields.h"
#include "components/PhysicsComponent.h"
#include "components/PhysicsManager.h"
#include "core/Archive.h"
#include "core/EngineUtilities.h"
#include "core/RootServices.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// Indexed by Command: the row picked in the inspector is stored as the command itself, so the
// order must match the enum.
const char* const kCommandNames[PhysicsAction::kCommandCount] = {
    "Apply Impulse", "Apply Angular Impulse", "Apply Force", "Apply Torque", "Set Velocity",
    "Set Angular Velocity", "Set World Gravity", "Store Velocity in Variables", "Set Gravity Modifier",
};

// The command numbers under which a row shows. Every command except 6, world gravity, acts on a
// target.
const int32_t kTargetCommands[] = {0, 1, 2, 3, 4, 5, 7, 8};
// Each command is in exactly one of this list and the next. Storing the velocity, 7, belongs here
// because X and Y name the variables it fills.
const int32_t kPairCommands[] = {0, 2, 4, 6, 7};
const int32_t kAmountCommands[] = {1, 3, 5, 8};

// Positions in kFields and in the cell array. The two line cells carry no value, and FillFields
// and ApplyFields pass over them, but they hold their places: without kLine1Cell, kYCell would be
// 4 instead of 5 and point at the wrong row.
enum Cell { kCommandCell, kTargetCell, kXCell, kLine1Cell, kUseXCell, kYCell, kLine2Cell, kUseYCell, kAmountCell };

const FieldInfo kFields[] = {
    {.id = 'PCMD', .label = "Command", .type = FieldType::kStringList, .options = kCommandNames,
     .optionCount = PhysicsAction::kCommandCount},
    ShownIf({.id = 'TARG', .label = "Target object", .type = FieldType::kObjectReference}, 'PCMD', kTargetCommands),
    ShownIf({.id = 'FORX', .label = "X", .type = FieldType::kFloat}, 'PCMD', kPairCommands),
    ShownIf({.id = 'LIN1', .label = "", .type = FieldType::kSameLine}, 'PCMD', kPairCommands),
    ShownIf({.id = 'APLX', .label = "", .type = FieldType::kBoolean}, 'PCMD', kPairCommands),
    ShownIf({.id = 'FORY', .label = "Y", .type = FieldType::kFloat}, 'PCMD', kPairCommands),
    ShownIf({.id = 'LIN2', .label = "", .type = FieldType::kSameLine}, 'PCMD', kPairCommands),
    ShownIf({.id = 'APLY', .label = "", .type = FieldType::kBoolean}, 'PCMD', kPairCommands),
    ShownIf({.id = 'ANGL', .label = "Amount", .type = FieldType::kFloat}, 'PCMD', kAmountCommands),
};

const char* VariableName(const ValueReference& number, int32_t pool)
{
    const char* name = number.GetName(pool);
    return name != nullptr ? name : "????";
}

} // namespace

const ActionDescription PhysicsAction::sDescription('ATPH', "Apply forces and change physics settings.", kFields);

void PhysicsAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mUseX = true;
    mUseY = true;
}

// The number behind a switched-off axis is not read at all. With X = 5 switched off and Y = 10
// switched on, an impulse is (0, 10).
float PhysicsAction::EvaluateX() const
{
    return mUseX ? float(mX.Get(GetPool())) : 0.0f;
}

float PhysicsAction::EvaluateY() const
{
    return mUseY ? float(mY.Get(GetPool())) : 0.0f;
}

void PhysicsAction::Run()
{
    // Resolved for every command, so a dangling target is reported even where it is not used.
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    // Handled before the body is looked up, since world gravity needs no target. For the other
    // commands a missing target or physics component ends the run without effect.
    if (mCommand == kSetWorldGravity) {
        const Handle<PhysicsManager> physics = RootServices(GetPool()).Get<PhysicsManager>();
        if (physics.Valid()) {
            physics->SetGravity(EvaluateX(), EvaluateY());
        }
        return;
    }
    const Handle<PhysicsComponent> body =
        target.Valid() ? target->GetComponent<PhysicsComponent>() : Handle<PhysicsComponent>();
    if (!body.Valid()) {
        return;
    }
    const int32_t pool = GetPool();
    switch (mCommand) {
    case kApplyImpulse: body->ApplyImpulse(EvaluateX(), EvaluateY()); break;
    case kApplyAngularImpulse: body->ApplyAngularImpulse(float(mAmount.Get(pool))); break;
    case kApplyForce: body->ApplyForce(EvaluateX(), EvaluateY()); break;
    case kApplyTorque: body->ApplyTorque(float(mAmount.Get(pool))); break;
    case kSetVelocity: {
        // A switched-off axis keeps the velocity it has.
        const Vector2 now = body->GetVelocity();
        // With a current velocity of (3, -2), X = 5 switched on and Y = 10 switched off, the body
        // gets (5, -2). EvaluateY alone would give 0 and stop the vertical movement.
        body->SetVelocity(mUseX ? EvaluateX() : now.x, mUseY ? EvaluateY() : now.y);
        break;
    }
    case kSetAngularVelocity: body->SetAngularVelocity(float(mAmount.Get(pool))); break;
    case kStoreVelocity: {
        const Vector2 velocity = body->GetVelocity();
        // Here the references are written, not read; a switched-off axis leaves its variable
        // alone.
        if (mUseX) {
            mX.Set(double(velocity.x), pool);
        }
        if (mUseY) {
            mY.Set(double(velocity.y), pool);
        }
        break;
    }
    case kSetGravityModifier: body->SetGravityModifier(float(mAmount.Get(pool))); break;
    // mCommand is a plain integer from the archive, the inspector or SetCommand, so a number
    // outside the enum can arrive here; it does nothing.
    default: break;
    }
}

int32_t PhysicsAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    // The base class makes the entry. A negative index means there is none to hang children on,
    // and it goes back to the caller as it is.
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    ActionArchive::WriteObject(out, 'TARG', entry, mTarget);
    ActionArchive::WriteChoice(out, 'PCMD', entry, mCommand);
    ActionArchive::WriteNumber(out, 'FORX', entry, mX);
    ActionArchive::WriteNumber(out, 'FORY', entry, mY);
    ActionArchive::WriteNumber(out, 'ANGL', entry, mAmount);
    ActionArchive::WriteFlag(out, 'APLX', entry, mUseX);
    ActionArchive::WriteFlag(out, 'APLY', entry, mUseY);
    return entry;
}

void PhysicsAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& in = *archive;
    if (mTarget.Valid()) {
        mTarget->SetValue(0);  // a missing child names no object
    }
    ActionArchive::ReadObject(in, 'TARG', entry, GetPool(), mTarget);
    // An entry without a command child loads as an impulse.
    mCommand = ActionArchive::ReadChoice(in, 'PCMD', entry, kApplyImpulse);
    ActionArchive::ReadNumber(in, 'FORX', entry, GetPool(), mX);
    ActionArchive::ReadNumber(in, 'FORY', entry, GetPool(), mY);
    ActionArchive::ReadNumber(in, 'ANGL', entry, GetPool(), mAmount);
    mUseX = ActionArchive::ReadFlag(in, 'APLX', entry, true);
    mUseY = ActionArchive::ReadFlag(in, 'APLY', entry, true);
}

Handle<StringObject> PhysicsAction::GetSummary()
{
    const char* name = GetGameObjectReferenceName(mTarget);
    const int32_t pool = GetPool();
    switch (mCommand) {
    case kApplyImpulse: return FormatSummary("Apply Impuse to %s (%g, %g)", name, EvaluateX(), EvaluateY());
    case kApplyAngularImpulse: return FormatSummary("Apply Angular Impuse to %s (%g)", name, mAmount.Get(pool));
    case kApplyForce: return FormatSummary("Apply Force to %s (%g, %g)", name, EvaluateX(), EvaluateY());
    case kApplyTorque: return FormatSummary("Apply Torque to %s (%g)", name, mAmount.Get(pool));
    case kSetVelocity: return FormatSummary("Set Velocity of %s (%g, %g)", name, EvaluateX(), EvaluateY());
    case kSetAngularVelocity: return FormatSummary("Set Angular Velocity of %s (%g)", name, mAmount.Get(pool));
    case kSetWorldGravity: return FormatSummary("Set World Gravity to (%g, %g)", EvaluateX(), EvaluateY());
    case kStoreVelocity:
        return FormatSummary("Store %s velocity in %s, %s", name, VariableName(mX, pool), VariableName(mY, pool));
    case kSetGravityModifier: return FormatSummary("Set gravity multiplier on %s to %g", name, mAmount.Get(pool));
    default: return KeepSummary();
    }
}

void PhysicsAction::FillFields(FieldInstance* cells)
{
    cells[kCommandCell].value.intValue = mCommand;
    cells[kTargetCell].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    // Each number is set up with the kFields row of its own cell, and ApplyFields must read it
    // back with that same row.
    mX.InitFieldInstance(cells[kXCell], kFields[kXCell]);
    cells[kUseXCell].value.boolValue = mUseX ? 1 : 0;
    mY.InitFieldInstance(cells[kYCell], kFields[kYCell]);
    cells[kUseYCell].value.boolValue = mUseY ? 1 : 0;
    mAmount.InitFieldInstance(cells[kAmountCell], kFields[kAmountCell]);
}

void PhysicsAction::ApplyFields(const FieldInstance* cells)
{
    mCommand = cells[kCommandCell].value.intValue;
    SetGameObjectReferenceFromObjectID(mTarget, cells[kTargetCell].value.objectID);
    mX.UpdateByFieldInstance(cells[kXCell], kFields[kXCell], GetPool());
    mUseX = cells[kUseXCell].value.boolValue != 0;
    mY.UpdateByFieldInstance(cells[kYCell], kFields[kYCell], GetPool());
    mUseY = cells[kUseYCell].value.boolValue != 0;
    mAmount.UpdateByFieldInstance(cells[kAmountCell], kFields[kAmountCell], GetPool());
}

} // namespace KS
