/*
 * Tests a first object for overlap and starts one sequence according to the outcome. Run picks the
 * candidates by mCompareTo, then starts the passed branch, the failed branch or, in the list form,
 * the sequence of the first test that overlaps. Complete watches the branch pair alone, while Stop
 * reaches the list's sequences too. Deserialize chooses between tagged children and a fixed-size
 * record, and the inspector works through cells, where ResizeTests keeps mTests in step with the
 * list cells before ApplyFields writes the object references.
 */
#include "actions/CheckObjectIntersectionAction.h"

#include <algorithm>
#include <cstring>

#include "actions/ActionArchive.h"
#include "actions/ActionFields.h"
#include "actions/ActionSequence.h"
#include "actions/NestedSequence.h"
#include "actions/ObjectChannel.h"
#include "actions/ObjectOverlap.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/EngineUtilities.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

using Action_ = CheckObjectIntersectionAction;

// Indexed by CompareTo, so the order must follow that enum.
const char* const kCompareNames[] = {"A Specific Object", "Any Object with a Tag", "Multiple Objects"};
const int32_t kSpecific[] = {Action_::kSpecificObject};
const int32_t kTagged[] = {Action_::kAnyTaggedObject};
const int32_t kMultiple[] = {Action_::kMultipleObjects};
// The modes in which the inspector shows the action's own two branches; the list form shows a
// sequence per object instead.
const int32_t kSingle[] = {Action_::kSpecificObject, Action_::kAnyTaggedObject};

// Must stay in the order of kFields, since FillFields and ApplyFields index the cells with these
// values.
enum Cell {
    kWaitCell, kFirstCell, kCompareCell, kSecondCell, kTagCell, kObjectsCell, kActionsCell,
    kChannelCell, kLayerOrderCell, kOverlapCell, kNotOverlapCell,
};

const FieldInfo kFields[] = {
    {.id = 'WAIT', .label = nullptr, .type = FieldType::kBoolean},
    {.id = 'COI1', .label = "First object", .type = FieldType::kObjectReference},
    {.id = 'COTY', .label = "Compare To", .type = FieldType::kStringList, .options = kCompareNames, .optionCount = 3},
    ShownIf({.id = 'COI2', .label = "Second object", .type = FieldType::kObjectReference}, 'COTY', kSpecific),
    ShownIf({.id = 'COTG', .label = "Tag", .type = FieldType::kString}, 'COTY', kTagged),
    ShownIf({.id = 'COMO', .label = "Objects", .type = FieldType::kObjectReference,
             .maxElementCount = Action_::kMaxShownTests},
            'COTY', kMultiple),
    ShownIf({.id = 'COMA', .label = "Actions", .type = FieldType::kActionObject,
             .maxElementCount = Action_::kMaxShownTests},
            'COTY', kMultiple),
    {.id = 'CHAN', .label = "Assign overlapping object to channel", .type = FieldType::kChannelList},
    ShownIf({.id = 'COUL', .label = "Respect layer order", .type = FieldType::kBoolean}, 'COTY', kTagged),
    ShownIf({.id = 'COAT', .label = "Action if overlapping", .type = FieldType::kActionObject}, 'COTY', kSingle),
    ShownIf({.id = 'COAF', .label = "Action if not overlapping:", .type = FieldType::kActionObject}, 'COTY', kSingle),
};

constexpr int32_t kTestsTag = 'COMO';
constexpr int32_t kTestTag = 'CAVR';

// Elements a list cell holds, within its capacity.
size_t ElementsIn(const FieldInstance& cell)
{
    // A count of 300 in a cell with room for 256 gives 256, a count of -1 gives 0, and so does a
    // cell without an element array. Callers can index up to the result without further checks.
    return cell.value.elements != nullptr ? size_t(std::clamp(cell.elementCount, 0, cell.elementCapacity)) : 0;
}

} // namespace

const ActionDescription CheckObjectIntersectionAction::sDescription(
    'ATCO', "Checks if the bounding regions of two objects overlap.", kFields);

void CheckObjectIntersectionAction::Init()
{
    // Both references are created up front with the value 0, naming no object, so that ReadRecord
    // can set their values without testing the handles.
    mFirst = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mSecond = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mBranches.Create(GetPool());
    mTests.clear();
    mChannel = 0;
    mRespectLayerOrder = false;
    mCompareTo = kSpecificObject;
}

void CheckObjectIntersectionAction::Shutdown()
{
    mBranches.Clear();
    mTests.clear();
    Action::Shutdown();
}

bool CheckObjectIntersectionAction::CheckOverlap(const Handle<GameObject>& a, const Handle<GameObject>& b)
{
    return ObjectOverlap::Check(a, b);
}

Handle<ActionSequence> CheckObjectIntersectionAction::AddTest(uint64_t objectReference)
{
    // The test and its sequence are made together, which lets ReadTests use the returned sequence
    // directly. Adding may move the vector's storage, so references into GetTests() do not survive
    // this call; the returned handle does.
    mTests.push_back(ObjectTest{NestedSequence::Create(GetPool()),
                                GameObjectReference::CreateMonitoredReference(objectReference, GetPool())});
    return mTests.back().sequence;
}

Handle<GameObject> CheckObjectIntersectionAction::FindTagged(const Handle<GameObject>& first) const
{
    // With layer order respected, the top-most tagged object below the first one is the answer;
    // otherwise it is the first tagged match of the search.
    if (mRespectLayerOrder) {
        return ObjectOverlap::FindTopmostTaggedBelow(GetPool(), first, &mTag);
    }
    return ObjectOverlap::FindFirstTagged(GetPool(), first, mTag);
}

void CheckObjectIntersectionAction::Run()
{
    const Handle<GameObject> first = ResolveGameObjectReference(mFirst);
    // The passed branch is the default. Only the list form replaces it, with the sequence of the
    // matching test.
    Handle<ActionSequence> onOverlap = mBranches.passed;
    Handle<GameObject> overlapping;
    if (first.Valid()) {
        // A tagged comparison with an empty tag matches none of the three cases, so nothing
        // overlaps and the failed branch is taken.
        if (mCompareTo == kAnyTaggedObject && !mTag.IsEmpty()) {
            overlapping = FindTagged(first);
        } else if (mCompareTo == kMultipleObjects) {
            // List order decides. If the second and third objects both overlap, the second one's
            // sequence runs and the third is not tested.
            for (const ObjectTest& test : mTests) {
                const Handle<GameObject> object = ResolveGameObjectReference(test.object);
                if (CheckOverlap(first, object)) {
                    overlapping = object;
                    onOverlap = test.sequence;
                    break;
                }
            }
        } else if (mCompareTo == kSpecificObject) {
            const Handle<GameObject> second = ResolveGameObjectReference(mSecond);
            if (CheckOverlap(first, second)) {
                overlapping = second;
            }
        }
    }
    if (overlapping.Valid()) {
        // A branch still running from an earlier start is left alone, channel included.
        if (onOverlap.Valid() && onOverlap->IsIdle()) {
            // Assigned before the start, so that the sequence already finds the overlapping object
            // in the channel.
            ObjectChannel::Assign(GetPool(), mChannel, overlapping);
            NestedSequence::StartInCurrentContext(GetPool(), onOverlap, "Objects Overlapped");
        }
        // Returns even when the branch was busy and nothing was started: an overlap must not fall
        // through to the failed branch.
        return;
    }
    // Reached in each mode when nothing overlaps, and also when the first object cannot be
    // resolved. A failed branch that is still running is not started again.
    if (NestedSequence::IsIdle(mBranches.failed)) {
        NestedSequence::StartInCurrentContext(GetPool(), mBranches.failed, "Objects Not Overlapped");
    }
}

bool CheckObjectIntersectionAction::Complete() const
{
    // Sequences of the list form are not counted, so a matching test's sequence may still be
    // running when this turns true.
    return mBranches.BothIdle();
}

void CheckObjectIntersectionAction::Stop()
{
    mBranches.Stop();
    // Run may have started one of these, and the branch pair knows nothing of them.
    for (const ObjectTest& test : mTests) {
        NestedSequence::Stop(test.sequence);
    }
}

int32_t CheckObjectIntersectionAction::Serialize(const Handle<Archive>& archive, int32_t parent,
                                                 bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    ActionArchive::WriteFlag(out, 'WAIT', entry, mWait);
    // The archive tags differ from the inspector's field ids for the same settings: 'OBJ1' here is
    // 'COI1' there. Deserialize also uses this child to recognise the tagged form.
    ActionArchive::WriteObject(out, 'OBJ1', entry, mFirst);
    ActionArchive::WriteObject(out, 'OBJ2', entry, mSecond);
    ActionArchive::WriteChoice(out, 'CHAN', entry, mChannel);
    ActionArchive::WriteFlag(out, 'COUL', entry, mRespectLayerOrder);
    ActionArchive::WriteChoice(out, 'COTY', entry, mCompareTo);
    mTag.Write(out, 'CTAG', entry);
    mBranches.Write(archive, entry, exportFlag);
    // Two tests give one 'COMO' marker with two 'CAVR' children, each holding a 64-bit reference
    // as its value and the sequence nested below it. If the marker cannot be added, the loop is
    // skipped.
    const int32_t tests = out.AddMarker(kTestsTag, entry);
    for (size_t i = 0; tests >= 0 && i < mTests.size(); ++i) {
        const ObjectTest& test = mTests[i];
        // A test without an object is written as 0 and not left out, so its sequence is kept and
        // the list order holds.
        const int32_t child = AddChildValue(out, kTestTag, tests, test.object.Valid() ? test.object->GetValue() : 0);
        if (child >= 0 && test.sequence.Valid()) {
            test.sequence->Serialize(archive, child, exportFlag);
        }
    }
    return entry;
}

void CheckObjectIntersectionAction::ReadRecord(const Handle<Archive>& archive, int32_t entry)
{
    // Only a whole record is read; a shorter payload leaves the action as it was.
    const uint8_t* record = GetArchivePayload(*archive, entry, kRecordSize);
    if (record == nullptr) {
        return;
    }
    // First reference in bytes 0 to 7, second in 8 to 15, wait in byte 16, together the 17 of
    // kRecordSize.
    mFirst->SetValue(LoadLittleEndian64(record));
    mSecond->SetValue(LoadLittleEndian64(record + 8));
    mWait = record[16] != 0;
    if (mTag.Exists()) {
        mTag.SetFromArchive("", GetPool());
    }
    mBranches.ReadChildren(archive, entry);
    // The record has no place for these settings, so they return to the defaults and are not
    // carried over from an earlier state.
    mChannel = 0;
    mRespectLayerOrder = false;
    mCompareTo = kSpecificObject;
}

void CheckObjectIntersectionAction::ReadTests(const Archive& archive, const Handle<Archive>& handle, int32_t entry)
{
    // Emptied first, so reading replaces the list and does not append to it. An entry without the
    // marker leaves no tests.
    mTests.clear();
    const int32_t tests = archive.FindChildIDByType(kTestsTag, entry);
    const int32_t count = tests >= 0 ? archive.GetChildCount(tests) : 0;
    // Without the clamp, a negative count would turn into a huge size_t and make the reservation
    // fail.
    mTests.reserve(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t child = archive.GetChildID(tests, i);
        // A child without a whole reference value names no object.
        const uint8_t* payload = GetArchivePayload(archive, child, sizeof(uint64_t));
        const Handle<ActionSequence> sequence = AddTest(payload != nullptr ? LoadLittleEndian64(payload) : 0);
        // Serialize puts the sequence directly below the test, so the first child is the one to
        // read. A test without children keeps the empty sequence from AddTest.
        if (archive.GetChildCount(child) > 0) {
            sequence->Deserialize(handle, archive.GetChildID(child, 0));
        }
    }
}

void CheckObjectIntersectionAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& in = *archive;
    // Without an 'OBJ1' child the entry is taken for the earlier record.
    if (in.FindChildIDByType('OBJ1', entry) < 0) {
        ReadRecord(archive, entry);
        return;
    }
    mWait = ActionArchive::ReadFlag(in, 'WAIT', entry, false);
    ReadChildObjectReference(in, 'OBJ1', entry, mFirst);
    ReadChildObjectReference(in, 'OBJ2', entry, mSecond);
    mTag.Read(in, 'CTAG', entry, GetPool());
    mBranches.Read(archive, entry);
    mChannel = ActionArchive::ReadChoice(in, 'CHAN', entry, 0);
    mRespectLayerOrder = ActionArchive::ReadFlag(in, 'COUL', entry, false);
    // The fallback depends on the tag, so the tag has to be read first. An entry that has a tag
    // but no 'COTY' child becomes a tagged comparison.
    mCompareTo = ActionArchive::ReadChoice(in, 'COTY', entry, mTag.Exists() ? kAnyTaggedObject : kSpecificObject);
    ReadTests(in, archive, entry);
}

Handle<StringObject> CheckObjectIntersectionAction::GetSummary()
{
    const char* first = GetGameObjectReferenceName(mFirst);
    if (mCompareTo == kSpecificObject) {
        return FormatSummary("If %s overlaps with %s...", first, GetGameObjectReferenceName(mSecond));
    }
    if (mCompareTo == kAnyTaggedObject && !mTag.IsEmpty()) {
        return FormatSummary("If %s overlaps with any object with the tag '%s'...", first, mTag.CString());
    }
    if (mCompareTo == kMultipleObjects) {
        return FormatSummary("If %s overlaps with any of %d objects...", first, int32_t(mTests.size()));
    }
    // Reached by a tagged comparison without a tag and by an unknown mode.
    return KeepSummary();
}

void CheckObjectIntersectionAction::FillFields(FieldInstance* cells)
{
    // The inspector always shows the check as waiting, whatever is stored.
    cells[kWaitCell].value.boolValue = 1;
    cells[kFirstCell].value.objectID = GetObjectIDFromReference(mFirst, GetPool());
    cells[kCompareCell].value.intValue = mCompareTo;
    cells[kSecondCell].value.objectID = GetObjectIDFromReference(mSecond, GetPool());
    cells[kTagCell].value.text = mTag.CString();
    // The cell takes an object id, so the channel number is converted here and converted back in
    // ApplyFields.
    cells[kChannelCell].value.objectID = IndirectReferenceToObjectID(mChannel);
    cells[kLayerOrderCell].value.boolValue = mRespectLayerOrder ? 1 : 0;
    FieldInstance& actions = cells[kActionsCell];
    FieldInstance& objects = cells[kObjectsCell];
    // One count serves both lists, so position i means the same test in each. With room for 256
    // elements, 300 tests show the first 256.
    const int32_t shown = std::min(int32_t(mTests.size()), actions.elementCapacity);
    actions.elementCount = shown;
    objects.elementCount = shown;
    for (int32_t i = 0; i < shown; ++i) {
        actions.value.elements[i].value.id = mTests[size_t(i)].sequence.GetUniqueID();
        objects.value.elements[i].value.objectID = GetObjectIDFromReference(mTests[size_t(i)].object, GetPool());
    }
    cells[kOverlapCell].value.id = mBranches.passed.GetUniqueID();
    cells[kNotOverlapCell].value.id = mBranches.failed.GetUniqueID();
}

void CheckObjectIntersectionAction::ResizeTests(const FieldInstance& actions, size_t count)
{
    // Growing appends tests that name no object and have an empty sequence. The sizes are then
    // equal and the function is done; the code below handles shrinking.
    while (mTests.size() < count) {
        AddTest(0);
    }
    if (mTests.size() == count) {
        return;
    }
    // Elements were removed: each cell names the sequence its test keeps. A
    // cell naming something that is not a live sequence gets a new empty one,
    // so no test is ever left without a sequence.
    std::vector<Handle<ActionSequence>> kept(count);
    // Say tests A, B and C lose B: the two cells name A and C. Position 0 still matches A;
    // position 1 holds B but names C, so C is looked up by its id.
    for (size_t i = 0; i < count; ++i) {
        const uint64_t named = actions.value.elements[i].value.id;
        kept[i] = mTests[i].sequence.GetUniqueID() == named ? mTests[i].sequence : NestedSequence::FromUniqueID(named);
        if (!kept[i].Valid()) {
            kept[i] = NestedSequence::Create(GetPool());
        }
    }
    // Cut only after the lookups, because a dropped test may own a sequence that is still wanted,
    // like C above; the handles in kept hold on to it. Object references do not move along with
    // the sequences; ApplyFields sets them from the object cells.
    mTests.resize(count);
    for (size_t i = 0; i < count; ++i) {
        mTests[i].sequence = kept[i];
    }
}

void CheckObjectIntersectionAction::ApplyFields(const FieldInstance* cells)
{
    mCompareTo = cells[kCompareCell].value.intValue;
    SetGameObjectReferenceFromObjectID(mFirst, cells[kFirstCell].value.objectID);
    SetGameObjectReferenceFromObjectID(mSecond, cells[kSecondCell].value.objectID);
    // The tag row is hidden in the other modes, so the stored tag is left alone there and is still
    // present after switching back.
    if (mCompareTo == kAnyTaggedObject) {
        mTag.SetFromEditor(cells[kTagCell].value.text, GetPool());
    }
    mChannel = ObjectIDToIndirectReference(cells[kChannelCell].value.objectID);
    mRespectLayerOrder = cells[kLayerOrderCell].value.boolValue != 0;
    const FieldInstance& actions = cells[kActionsCell];
    // The action list sets the number of tests. With 3 actions and 5 objects there are 3 tests,
    // and the last two objects are ignored.
    const size_t count = ElementsIn(actions);
    ResizeTests(actions, count);
    const size_t objects = std::min(count, ElementsIn(cells[kObjectsCell]));
    for (size_t i = 0; i < objects; ++i) {
        SetGameObjectReferenceFromObjectID(mTests[i].object, cells[kObjectsCell].value.elements[i].value.objectID);
    }
}

} // namespace KS
