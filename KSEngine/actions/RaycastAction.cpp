/*
 * Traces a segment between the origins of two objects and starts one of two nested sequences
 * depending on what it meets. Run resolves both references, lets Trace do the bounds or the
 * physics test, stores the hit object and point, and only then starts a branch, so that the
 * branch's actions can already read them. The action is complete once both branches are idle. The
 * editor cells and the archive children carry the same settings under partly different tags, so a
 * new setting needs a place in both.
 */
#include "actions/RaycastAction.h"

#include "actions/ActionArchive.h"
#include "actions/ActionFields.h"
#include "actions/BoundsRaycast.h"
#include "actions/NestedSequence.h"
#include "actions/ObjectChannel.h"
#include "components/ComponentArchive.h"
#include "components/PhysicsManager.h"
#include "core/Archive.h"
#include "core/EngineUtilities.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// Listed in the order of the Mode values, because the cell's number goes into mMode unchanged: 0
// is bounds, 1 is physics shapes.
const char* const kModeNames[] = {"Collide with object bounds", "Collide with physics shapes"};
const int32_t kBoundsOnly[] = {RaycastAction::kObjectBounds};

// Positions in kFields and in the cell arrays given to FillFields and ApplyFields. The two orders
// must match: kHitXCell is 6 and kFields[6] is 'HITX'. A field inserted in just one of them would
// shift the cells after it.
enum Cell { kModeCell, kFromCell, kTargetCell, kRequireCell, kIgnoreCell, kChannelCell, kHitXCell, kHitYCell,
            kHitTargetCell, kHitElseCell };

// These ids are not all archive tags: 'COI1' is saved as 'OBJ1' and 'COTG' as 'CTAG'. The tag
// fields depend on bounds mode because Trace passes the tags on in that mode only.
const FieldInfo kFields[] = {
    {.id = 'MODE', .label = "Mode", .type = FieldType::kStringList, .options = kModeNames, .optionCount = 2},
    {.id = 'COI1', .label = "From Object", .type = FieldType::kObjectReference},
    {.id = 'COI2', .label = "Target Object", .type = FieldType::kObjectReference},
    ShownIf({.id = 'COTG', .label = "Require Tag", .type = FieldType::kString}, 'MODE', kBoundsOnly),
    ShownIf({.id = 'CITG', .label = "Ignore Tag", .type = FieldType::kString}, 'MODE', kBoundsOnly),
    {.id = 'CHAN', .label = "Assign hit object to channel", .type = FieldType::kChannelList},
    {.id = 'HITX', .label = "Store hit point X in variable", .type = FieldType::kFloat},
    {.id = 'HITY', .label = "Store hit point Y in variable", .type = FieldType::kFloat},
    {.id = 'COAT', .label = "Action if hit target", .type = FieldType::kActionObject},
    {.id = 'COAF', .label = "Action if hit something else", .type = FieldType::kActionObject},
};

} // namespace

const ActionDescription RaycastAction::sDescription(
    'ATRC', "Checks to see if a line can be traced between two objects without hitting something in between.",
    kFields);

void RaycastAction::Init()
{
    mFrom = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mBranches.Create(GetPool());
    mMode = kObjectBounds;
    mChannel = 0;
}

void RaycastAction::Shutdown()
{
    mBranches.Clear();
    Action::Shutdown();
}

// The caller may use hit and point only when this returns true. Any mode other than kObjectBounds
// takes the physics path, and without a physics manager that path reports no hit.
bool RaycastAction::Trace(const Handle<GameObject>& from, const Vector2& p0, const Vector2& p1,
                          Handle<GameObject>& hit, Vector2& point) const
{
    if (mMode == kObjectBounds) {
        return BoundsRaycast::Cast(GetPool(), from, p0, p1, BoundsRaycast::TagFilter{&mRequire, &mIgnore}, hit,
                                   point);
    }
    const Handle<PhysicsManager> physics = RootServices(GetPool()).Get<PhysicsManager>();
    if (!physics.Valid()) {
        return false;
    }
    Vector2 reported;
    const PhysicsShapeId shape = physics->Raycast(p0, p1, reported);
    if (shape.index1 == 0) {
        return false;
    }
    // A shape no object owns counts as no hit.
    hit = physics->GetGameObjectFromShape(shape);
    if (!hit.Valid()) {
        return false;
    }
    // Written only once an owner is known, so a physics trace that fails leaves the caller's point
    // as it was.
    point = reported;
    return true;
}

// The passed branch starts in three cases: the target is hit, nothing is hit, or one of the
// objects does not resolve. In the last two the channel and the hit variables keep their earlier
// values. With a wall in between, the channel gets the wall, the variables get the point on it,
// and the early return keeps the passed branch from starting after the failed one.
void RaycastAction::Run()
{
    const Handle<GameObject> from = ResolveGameObjectReference(mFrom);
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    Handle<GameObject> hit;
    Vector2 point;
    // The local zero vector is an object's own origin, so the segment runs from origin to origin
    // in world space, whatever the size of the objects.
    if (from.Valid() && target.Valid() &&
        Trace(from, from->LocalToWorldSpace(Vector2::ZERO), target->LocalToWorldSpace(Vector2::ZERO), hit, point)) {
        ObjectChannel::Assign(GetPool(), mChannel, hit);
        mHitX.Set(double(point.x), GetPool());
        mHitY.Set(double(point.y), GetPool());
        if (!hit.Equal(target)) {
            NestedSequence::StartInCurrentContext(GetPool(), mBranches.failed, "Ray Hit Something Else");
            return;
        }
    }
    NestedSequence::StartInCurrentContext(GetPool(), mBranches.passed, "Ray Hit Target");
}

bool RaycastAction::Complete() const
{
    // Each run starts one branch, but asking for both to be idle saves remembering which one it
    // was.
    return mBranches.BothIdle();
}

void RaycastAction::Stop()
{
    mBranches.Stop();
}

int32_t RaycastAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    // A negative entry means the base class has written no entry, so there is nothing to attach
    // the children to.
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    ActionArchive::WriteObject(out, 'OBJ1', entry, mFrom);
    ActionArchive::WriteObject(out, 'OBJ2', entry, mTarget);
    ActionArchive::WriteChoice(out, 'CHAN', entry, mChannel);
    ActionArchive::WriteChoice(out, 'MODE', entry, mMode);
    ActionArchive::WriteNumber(out, 'HITX', entry, mHitX);
    ActionArchive::WriteNumber(out, 'HITY', entry, mHitY);
    mRequire.Write(out, 'CTAG', entry);
    mIgnore.Write(out, 'ITAG', entry);
    mBranches.Write(archive, entry, exportFlag);
    return entry;
}

void RaycastAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& in = *archive;
    mMode = ActionArchive::ReadChoice(in, 'MODE', entry, kObjectBounds);
    ReadChildObjectReference(in, 'OBJ1', entry, mFrom);
    ReadChildObjectReference(in, 'OBJ2', entry, mTarget);
    ActionArchive::ReadNumber(in, 'HITX', entry, GetPool(), mHitX);
    ActionArchive::ReadNumber(in, 'HITY', entry, GetPool(), mHitY);
    mRequire.Read(in, 'CTAG', entry, GetPool());
    mIgnore.Read(in, 'ITAG', entry, GetPool());
    mBranches.Read(archive, entry);
    mChannel = ActionArchive::ReadChoice(in, 'CHAN', entry, 0);
}

Handle<StringObject> RaycastAction::GetSummary()
{
    const char* from = GetGameObjectReferenceName(mFrom);
    const char* to = GetGameObjectReferenceName(mTarget);
    // An empty tag is put into words: with only an ignore tag the summary says "everything" is
    // hit, with only a require tag it says "nothing" is ignored. With neither, the short form
    // below is used.
    if (!mIgnore.IsEmpty()) {
        return FormatSummary("Raycast from %s to %s, hitting tag %s and ignoring %s...", from, to,
                             mRequire.IsEmpty() ? "everything" : mRequire.CString(), mIgnore.CString());
    }
    if (!mRequire.IsEmpty()) {
        return FormatSummary("Raycast from %s to %s, hitting tag %s and ignoring %s...", from, to, mRequire.CString(),
                             "nothing");
    }
    return FormatSummary("Raycast from %s to %s...", from, to);
}

void RaycastAction::FillFields(FieldInstance* cells)
{
    cells[kModeCell].value.intValue = mMode;
    cells[kFromCell].value.objectID = GetObjectIDFromReference(mFrom, GetPool());
    cells[kTargetCell].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    cells[kRequireCell].value.text = mRequire.CString();
    cells[kIgnoreCell].value.text = mIgnore.CString();
    cells[kChannelCell].value.objectID = IndirectReferenceToObjectID(mChannel);
    FillVariableOnlyCell(mHitX, cells[kHitXCell], kFields[kHitXCell]);
    FillVariableOnlyCell(mHitY, cells[kHitYCell], kFields[kHitYCell]);
    cells[kHitTargetCell].value.id = mBranches.passed.GetUniqueID();
    cells[kHitElseCell].value.id = mBranches.failed.GetUniqueID();
}

// The two sequence cells are filled with IDs above but not read back here; the sequences stay the
// ones mBranches holds.
void RaycastAction::ApplyFields(const FieldInstance* cells)
{
    mMode = cells[kModeCell].value.intValue;
    SetGameObjectReferenceFromObjectID(mFrom, cells[kFromCell].value.objectID);
    SetGameObjectReferenceFromObjectID(mTarget, cells[kTargetCell].value.objectID);
    mRequire.SetFromEditor(cells[kRequireCell].value.text, GetPool());
    mIgnore.SetFromEditor(cells[kIgnoreCell].value.text, GetPool());
    mChannel = ObjectIDToIndirectReference(cells[kChannelCell].value.objectID);
    mHitX.UpdateByFieldInstance(cells[kHitXCell], kFields[kHitXCell], GetPool());
    mHitY.UpdateByFieldInstance(cells[kHitYCell], kFields[kHitYCell], GetPool());
}

} // namespace KS
