/*
 * Checks scene snapshots: how they record the position, rotation, scale, layer and enabled flag of
 * saved objects, how showing one changes the scene, and how they pass through archives and scene
 * files. Most tests place objects, capture or record a snapshot, scramble the live objects, then
 * restore, select or update and compare with the recorded values. Selecting through the scene sets
 * the authored arrangement aside until ClearSnapshot brings it back, whereas Restore on a snapshot
 * alone keeps no such base. Archive tests go through the encoded bytes or build damaged entries by
 * hand to pin down what is skipped, defaulted or refused. Thumbnail tests at the end use editor
 * and player roots of their own, since the mode decides whether thumbnails are loaded.
 */
#include "scene/Snapshot.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "assets/ImageAsset.h"
#include "core/Archive.h"
#include "core/ArchiveTestSupport.h"
#include "core/ByteOrder.h"
#include "scene/SceneFile.h"
#include "scene/SceneTestSupport.h"

using namespace SceneTest;

namespace {

using KS::Archive;
using KS::SceneFile;
using KS::Snapshot;
using KS::Vector2;
using Record = Snapshot::GameObjectSnapshot;

// Wide enough for the rounding left by sine, cosine and division in parent transforms, yet far
// below the 0.01 steps that count as a change.
constexpr float kTolerance = 1e-4f;

// Compares each axis by itself, so a failure names the axis that is off; the text in what tells
// apart several checks made in one test.
void ExpectNear(const Vector2& actual, const Vector2& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty scene and an
// empty snapshot list.
class SnapshotTest : public ::testing::Test {
protected:
    // The object has no parent when it is placed, so its local position is its world position too,
    // and tests can compare GetPosition with the value passed here.
    Handle<GameObject> Place(const Vector2& position)
    {
        Handle<GameObject> object = mRoot.AddObject(*mScene);
        object->SetLocalPosition(position);
        return object;
    }

    // Belongs to no scene: a snapshot made here joins the scene's list only if a test inserts it.
    Handle<Snapshot> NewSnapshot() const { return mRoot.Make<Snapshot>(); }

    // Recorded with every saved object of the scene.
    Handle<Snapshot> RecordScene() const
    {
        // Calls Record directly with a null template, so the scene's list stays empty and nothing
        // counts as shown.
        Handle<Snapshot> snapshot = NewSnapshot();
        snapshot->Record(mScene, Handle<Snapshot>());
        return snapshot;
    }

    // Must stay declared before mScene, whose initializer calls mRoot.Make; members are
    // initialized in order of declaration.
    SceneTestRoot mRoot{KS::AppRoot::kModePlayer};
    Handle<Scene> mScene = mRoot.Make<Scene>();
};

// Recording ---------------------------------------------------------------------

TEST_F(SnapshotTest, CaptureRecordsTheSavedObjectsOrOnlyThoseOfTheTemplate)
{
    // Three objects are placed but the last is marked as not saved, so a full capture must hold
    // two records, in the order in which the objects were added.
    Handle<GameObject> first = Place({1.0f, 2.0f});
    Handle<GameObject> second = Place({3.0f, 4.0f});
    Place({5.0f, 6.0f})->SetSaved(false);

    // The argument is the index of a template snapshot in the scene's list, not an identifier; -1
    // means no template. The return value is the new snapshot's identifier.
    const uint64_t all = mScene->CaptureSnapshot(-1);
    ASSERT_EQ(mScene->FindSnapshotIndex(all), 0);
    Handle<Snapshot> snapshot = mScene->GetSnapshot(0);
    ASSERT_EQ(snapshot->GetRecords().size(), 2u);
    EXPECT_EQ(snapshot->GetRecords()[0].object->GetValue(), first->GetIdentifier());
    EXPECT_EQ(snapshot->GetRecords()[1].object->GetValue(), second->GetIdentifier());
    EXPECT_TRUE(snapshot->GetName()->Equals("Untitled Snapshot"));
    EXPECT_EQ(mScene->GetSnapshotIdentifier(0), all);

    // A template of one object records that object alone, in its current state.
    snapshot->RemoveObject(first->GetIdentifier());
    // A saved object the template does not hold; were the template ignored, it would show up as an
    // extra record.
    Place({7.0f, 8.0f});
    // Moved after the first capture, so the check below can tell a fresh reading (30, 40) from a
    // copy of the template's old values (3, 4).
    second->SetLocalPosition({30.0f, 40.0f});
    mScene->CaptureSnapshot(0);
    Handle<Snapshot> templated = mScene->GetSnapshot(1);
    ASSERT_EQ(templated->GetRecords().size(), 1u);
    EXPECT_EQ(templated->GetRecords()[0].object->GetValue(), second->GetIdentifier());
    ExpectNear(templated->GetRecords()[0].position, {30.0f, 40.0f}, "templated capture");

    // An index outside the list is no template.
    mScene->CaptureSnapshot(9);
    // Three records: first, second and the object at (7, 8). The unsaved object is still left out.
    EXPECT_EQ(mScene->GetSnapshot(2)->GetRecords().size(), 3u);
}

// AddObject fills gaps in a snapshot and never refreshes a record that exists; Update is the call
// that takes new values.
TEST_F(SnapshotTest, AddObjectAppendsOnlyNewSavedObjects)
{
    Handle<GameObject> recorded = Place({1.0f, 1.0f});
    Handle<Snapshot> snapshot = RecordScene();
    // Moves the object away from its record, so a refresh by AddObject would show as (50, 50)
    // instead of (1, 1).
    recorded->SetLocalPosition({50.0f, 50.0f});
    snapshot->AddObject(recorded);
    ASSERT_EQ(snapshot->GetRecords().size(), 1u);
    ExpectNear(snapshot->GetRecords()[0].position, {1.0f, 1.0f}, "an existing record is not refreshed");

    Handle<GameObject> guide = Place({2.0f, 2.0f});
    guide->SetSaved(false);
    snapshot->AddObject(guide);
    // A null handle is ignored just like the unsaved object above, so the count stays at 1.
    snapshot->AddObject(Handle<GameObject>());
    EXPECT_EQ(snapshot->GetRecords().size(), 1u);

    Handle<GameObject> later = Place({3.0f, 3.0f});
    snapshot->AddObject(later);
    // New records go to the end: index 1, after the one from the first recording.
    EXPECT_EQ(snapshot->FindRecordIndex(later->GetIdentifier()), 1);
    ExpectNear(snapshot->GetObjectRecord(later->GetIdentifier()).position, {3.0f, 3.0f}, "appended record");

    // A lookup that finds nothing returns a zeroed record with a null object reference. Its scale
    // of 0 and enabled of 0 differ from the defaults a loaded record gets (scale 1, enabled 1), so
    // callers must test the reference before using the values.
    const Record missing = snapshot->GetObjectRecord(guide->GetIdentifier());
    EXPECT_FALSE(missing.object.Valid());
    EXPECT_EQ(missing.scale.x, 0.0f);
    EXPECT_EQ(missing.enabled, 0);
    EXPECT_EQ(snapshot->FindRecordIndex(guide->GetIdentifier()), -1);
}

// Showing snapshots -------------------------------------------------------------

TEST_F(SnapshotTest, ClearingAfterSeveralSelectionsRestoresTheAuthoredArrangement)
{
    // Authored state: a at (0, 0) on its own layer, b at (10, 0) and enabled. The end of the test
    // must come back to exactly this.
    Handle<GameObject> a = Place({0.0f, 0.0f});
    Handle<GameObject> b = Place({10.0f, 0.0f});
    const int32_t authoredLayerA = a->GetLayer();

    // Snapshot 0 will hold a at (100, 0) on layer 7 and b disabled at (10, 0).
    a->SetLocalPosition({100.0f, 0.0f});
    a->SetLayer(7);
    b->SetEnabledFlag(false);
    mScene->CaptureSnapshot(-1);
    b->SetLocalPosition({0.0f, 50.0f});
    mScene->CaptureSnapshot(-1);
    // Snapshot 1 then holds b alone, at (0, 50), so selecting it says nothing about a.
    mScene->GetSnapshot(1)->RemoveObject(a->GetIdentifier());
    // Back to the authored arrangement before anything is shown.
    a->SetLocalPosition({0.0f, 0.0f});
    a->SetLayer(authoredLayerA);
    b->SetLocalPosition({10.0f, 0.0f});
    b->SetEnabledFlag(true);

    // The first selection is the moment the authored arrangement is set aside; a base taken at any
    // later selection would contain snapshot values.
    mScene->SelectSnapshot(0);
    ExpectNear(a->GetPosition(), {100.0f, 0.0f}, "a shown by snapshot 0");
    EXPECT_EQ(a->GetLayer(), 7);
    EXPECT_FALSE(b->GetEnabledFlag());
    // A move made by hand while a snapshot is shown. It must survive the switch to snapshot 1,
    // which has no record of a, but must not leak into the base.
    a->SetLocalPosition({-5.0f, -5.0f});

    mScene->SelectSnapshot(1);
    ExpectNear(b->GetPosition(), {0.0f, 50.0f}, "b shown by snapshot 1");
    ExpectNear(a->GetPosition(), {-5.0f, -5.0f}, "a, which snapshot 1 does not hold, keeps its state");

    // Restores a although the snapshot now shown does not hold it: the base covers the objects
    // touched by the earlier selection too. A base retaken at the second selection would give (-5,
    // -5) and layer 7 here.
    mScene->ClearSnapshot();
    ExpectNear(a->GetPosition(), {0.0f, 0.0f}, "a authored");
    ExpectNear(b->GetPosition(), {10.0f, 0.0f}, "b authored");
    EXPECT_EQ(a->GetLayer(), authoredLayerA);
    EXPECT_TRUE(b->GetEnabledFlag());

    // Out of display, clearing again changes nothing.
    a->SetLocalPosition({1.0f, 1.0f});
    // The base is used up by the first clear. If it were kept, this call would pull a back from
    // (1, 1) to (0, 0).
    mScene->ClearSnapshot();
    ExpectNear(a->GetPosition(), {1.0f, 1.0f}, "a after a second clear");
}

// One way of putting the child back: what it inherits, how its parent is scaled by then, and the
// local scale that must come out.
struct ParentCase {
    const char* name;
    bool inheritRotation;
    Vector2 parentScaleAtRestore;  // the parent's local scale when the child is put back
    Vector2 expectedLocalScale;
};

// The child is recorded under a parent rotated 30 degrees and scaled 2, at
// world scale (3, 6), then scrambled and put back.
TEST_F(SnapshotTest, AChildIsRestoredToItsWorldValuesUnderATransformedParent)
{
    // World scale is local times parent: (1.5 * 2, 3 * 2) = (3, 6). Under an unchanged parent the
    // restore divides it again, giving (1.5, 3). With the parent's y scale at 0, x is still 3 / 2
    // = 1.5, but y cannot be divided and stays at 6.
    const ParentCase cases[] = {
        {"inherits rotation", true, {2.0f, 2.0f}, {1.5f, 3.0f}},
        {"own rotation", false, {2.0f, 2.0f}, {1.5f, 3.0f}},
        // A collapsed axis has no inverse: the recorded world value becomes the local one.
        {"parent collapsed on y", true, {2.0f, 0.0f}, {1.5f, 6.0f}},
    };
    for (const ParentCase& c : cases) {
        // A scene for each case, so the recording holds just this parent and child and no objects
        // left by earlier cases.
        Handle<Scene> scene = mRoot.Make<Scene>();
        Handle<GameObject> parent = mRoot.AddObject(*scene);
        Handle<GameObject> child = mRoot.AddObject(*scene);
        parent->SetLocalPosition({50.0f, 20.0f});
        parent->SetLocalRotation(30.0f);
        parent->SetLocalScale({2.0f, 2.0f});
        ASSERT_TRUE(scene->ChangeParent(child, parent, 0));
        child->SetInheritRotation(c.inheritRotation);
        child->SetLocalPosition({10.0f, 5.0f});
        child->SetLocalRotation(15.0f);
        child->SetLocalScale({1.5f, 3.0f});
        // Read from the child instead of worked out here, so the same checks serve with and
        // without inherited rotation.
        const Vector2 worldPosition = child->GetPosition();
        const float worldRotation = child->GetRotation();

        Handle<Snapshot> snapshot = mRoot.Make<Snapshot>();
        snapshot->Record(scene, Handle<Snapshot>());
        // Without this the restore would put the parent's scale back to (2, 2) as well and undo
        // the scale the case sets below.
        snapshot->RemoveObject(parent->GetIdentifier());
        child->SetLocalPosition({-1.0f, 80.0f});
        child->SetLocalRotation(-70.0f);
        child->SetLocalScale({9.0f, 9.0f});
        parent->SetLocalScale(c.parentScaleAtRestore);
        snapshot->Restore(scene);

        ExpectNear(child->GetLocalScale(), c.expectedLocalScale, c.name);
        EXPECT_NEAR(child->GetRotation(), worldRotation, kTolerance) << c.name;
        // Under a parent with a y scale of 0 all children fall onto one line, so the recorded
        // world position cannot be reached in general; scale and rotation are still checked.
        if (c.parentScaleAtRestore.y != 0.0f) {
            ExpectNear(child->GetPosition(), worldPosition, c.name);
        }
    }
}

// Records follow the scene's order, in which a child made before its parent
// comes first; the parent must still be put back before it.
TEST_F(SnapshotTest, AChildMadeBeforeItsParentIsRestoredAfterIt)
{
    Handle<GameObject> child = Place({5.0f, 5.0f});
    Handle<GameObject> parent = Place({100.0f, 0.0f});
    ASSERT_TRUE(mScene->ChangeParent(child, parent, 0));
    // Taken after ChangeParent, so the expected value holds whichever of the local or world
    // position that call keeps.
    const Vector2 childWorld = child->GetPosition();
    Handle<Snapshot> snapshot = RecordScene();

    // Both objects are moved, so order matters. If the child were placed first, against the parent
    // at (300, 40), the parent's return to (100, 0) would then drag it off by (-200, -40).
    parent->SetLocalPosition({300.0f, 40.0f});
    child->SetLocalPosition({0.0f, 7.0f});
    snapshot->Restore(mScene);

    ExpectNear(parent->GetPosition(), {100.0f, 0.0f}, "parent");
    ExpectNear(child->GetPosition(), childWorld, "child");
}

// Changes -----------------------------------------------------------------------

struct ChangeCase {
    // Appended to each check, since all the changes run through the same lines of one loop.
    const char* name;
    std::function<void(GameObject&)> change;
};

// Each change is left in place and taken into the snapshot by Update, so the next case starts from
// a clean snapshot and a failure points to the one property just changed.
TEST_F(SnapshotTest, ASnapshotIsDirtyAfterAChangeAndCleanAfterUpdate)
{
    // The steps of 0.01 lie just above what must be noticed; together with the 0.001 move at the
    // end they bracket the threshold for position.
    const ChangeCase cases[] = {
        {"moved by 0.01", [](GameObject& o) { o.SetLocalPosition(o.GetLocalPosition() + Vector2{0.01f, 0.0f}); }},
        {"turned by 0.01", [](GameObject& o) { o.SetLocalRotation(o.GetLocalRotation() + 0.01f); }},
        {"scaled by 0.01", [](GameObject& o) { o.SetLocalScale(o.GetLocalScale() + Vector2{0.0f, 0.01f}); }},
        {"other layer", [](GameObject& o) { o.SetLayer(o.GetLayer() + 1); }},
        {"disabled", [](GameObject& o) { o.SetEnabledFlag(!o.GetEnabledFlag()); }},
    };
    Handle<GameObject> object = Place({20.0f, 30.0f});
    Place({0.0f, 0.0f});
    mScene->CaptureSnapshot(-1);
    EXPECT_FALSE(mScene->IsSnapshotDirty(0));
    for (const ChangeCase& c : cases) {
        c.change(*object);
        EXPECT_TRUE(mScene->IsSnapshotDirty(0)) << c.name;
        mScene->GetSnapshot(0)->Update(mScene);
        EXPECT_FALSE(mScene->IsSnapshotDirty(0)) << c.name;
        // Update re-reads the records without dropping the untouched second object or adding
        // duplicates.
        EXPECT_EQ(mScene->GetSnapshot(0)->GetRecords().size(), 2u) << c.name;
    }
    // A move well under the threshold is no change.
    object->SetLocalPosition(object->GetLocalPosition() + Vector2{0.001f, 0.0f});
    EXPECT_FALSE(mScene->IsSnapshotDirty(0));
    // There is just one snapshot, so index 1 is outside the list and reports no change instead of
    // failing.
    EXPECT_FALSE(mScene->IsSnapshotDirty(1));
    // A snapshot without records has nothing to compare, so it is never dirty, however many
    // objects the scene holds.
    EXPECT_FALSE(NewSnapshot()->CheckForChanges(mScene));
}

TEST_F(SnapshotTest, ObjectsThatLeftTheSceneArePassedOverAndDroppedByUpdate)
{
    Handle<GameObject> gone = Place({1.0f, 1.0f});
    Handle<GameObject> kept = Place({2.0f, 2.0f});
    Handle<Snapshot> snapshot = RecordScene();
    // Moved before it leaves the scene, so its state differs from its record at (1, 1); a
    // comparison that still reached the object would report a change.
    gone->SetLocalPosition({40.0f, 40.0f});
    mScene->RemoveObject(gone);
    EXPECT_FALSE(snapshot->CheckForChanges(mScene));

    kept->SetLocalPosition({9.0f, 9.0f});
    // Starts with a stray record: a size of 1 afterwards shows that BuildDeltaList replaces the
    // list's contents and does not append to them.
    std::vector<Record> delta{Record()};
    snapshot->BuildDeltaList(mScene, delta);
    ASSERT_EQ(delta.size(), 1u);
    EXPECT_EQ(delta[0].object->GetValue(), kept->GetIdentifier());
    // Restoring needs the values to go to, so the delta carries the recorded (2, 2) and not the
    // live (9, 9).
    ExpectNear(delta[0].position, {2.0f, 2.0f}, "the delta holds the recorded target");

    snapshot->Restore(mScene);
    ExpectNear(gone->GetPosition(), {40.0f, 40.0f}, "an object out of the scene is not touched");
    // After the restore the kept object matches its record, and the list filled earlier must come
    // back empty.
    snapshot->BuildDeltaList(mScene, delta);
    EXPECT_TRUE(delta.empty());

    // Being passed over does not remove a record; Update is where records of departed objects are
    // dropped.
    snapshot->Update(mScene);
    ASSERT_EQ(snapshot->GetRecords().size(), 1u);
    EXPECT_EQ(snapshot->GetRecords()[0].object->GetValue(), kept->GetIdentifier());
}

// The list ----------------------------------------------------------------------

TEST_F(SnapshotTest, TheListRefusesIndicesOutsideItAndDuplicateIdentifiers)
{
    Place({0.0f, 0.0f});
    const uint64_t first = mScene->CaptureSnapshot(-1);
    const uint64_t second = mScene->CaptureSnapshot(-1);
    // This handle keeps the snapshot alive after DeleteSnapshot, so the very same object can be
    // inserted again below.
    Handle<Snapshot> removed = mScene->GetSnapshot(0);

    // One index below and one just past a list of two. Lookups give a null handle or identifier 0,
    // and deleting or renaming changes nothing.
    for (int32_t outside : {-1, 2}) {
        EXPECT_FALSE(mScene->GetSnapshot(outside).Valid());
        EXPECT_EQ(mScene->GetSnapshotIdentifier(outside), 0u);
        mScene->DeleteSnapshot(outside);
        mScene->SetSnapshotName(outside, "Nowhere");
    }
    EXPECT_EQ(mScene->GetSnapshotCount(), 2);
    EXPECT_EQ(mScene->FindSnapshotIndex(12345), -1);

    mScene->SetSnapshotName(1, "Night");
    EXPECT_TRUE(mScene->GetSnapshot(1)->GetName()->Equals("Night"));
    mScene->DeleteSnapshot(0);
    // Deleting closes the gap: the second snapshot moves from index 1 to 0. Identifiers stay valid
    // across such shifts, while indices do not.
    EXPECT_EQ(mScene->FindSnapshotIndex(second), 0);

    // Only one snapshot is left, so index 2 is past the end and the insertion is refused; so is
    // the null handle after it.
    mScene->InsertSnapshot(removed, 2);
    mScene->InsertSnapshot(Handle<Snapshot>(), 0);
    EXPECT_EQ(mScene->GetSnapshotCount(), 1);
    mScene->InsertSnapshot(removed, 0);
    EXPECT_EQ(mScene->FindSnapshotIndex(first), 0);
    EXPECT_EQ(mScene->FindSnapshotIndex(second), 1);

    // The same identifier again, even in another snapshot object, is refused.
    Handle<Snapshot> copy = NewSnapshot();
    // CopyFrom takes over the identifier along with the contents, which is what makes the copy a
    // duplicate for the list.
    copy->CopyFrom(removed);
    mScene->InsertSnapshot(copy, 1);
    EXPECT_EQ(mScene->GetSnapshotCount(), 2);
    // The list still holds the original object at index 0, not the copy.
    EXPECT_TRUE(mScene->GetSnapshot(0).Equal(removed));
}

// Archive -----------------------------------------------------------------------

TEST_F(SnapshotTest, TheArchiveHoldsTheTabledEntriesAndReadsBack)
{
    // The numbers are ones binary floats hold exactly, so the values read back can be compared
    // with EXPECT_EQ. The negative layer checks that the sign survives storage.
    Handle<GameObject> object = Place({12.5f, -3.0f});
    object->SetLocalRotation(45.0f);
    object->SetLocalScale({2.0f, 0.5f});
    object->SetLayer(-4);
    object->SetEnabledFlag(false);
    Handle<Snapshot> snapshot = RecordScene();
    snapshot->SetName("Dusk");

    Handle<Archive> archive = mRoot.Make<Archive>();
    // Parent -1 puts the entry at the top level; the result is the index of the new 'SNAP' entry,
    // 0 in an empty archive.
    const int32_t entry = snapshot->Serialize(archive, -1);
    ASSERT_EQ(entry, 0);
    // The dashes give the depth, and the numbers the entry index and payload size. Identifiers
    // take 8 bytes, a vector 2 * 4, rotation and layer 4 each and the flag 1; "Dusk" takes 5
    // because its closing NUL is stored. A change in this layout changes the file format.
    EXPECT_EQ(std::string(KS::DumpArchive(archive)->CString()),
              "SNAP (0, size: 8)\n"
              "- SNGM (1, size: 8)\n"
              "-- POSN (2, size: 8)\n"
              "-- ROTN (3, size: 4)\n"
              "-- SCAL (4, size: 8)\n"
              "-- LAYR (5, size: 4)\n"
              "-- ENBL (6, size: 1)\n"
              "- SNNM (7, size: 5)\n");
    const uint8_t* head = static_cast<const uint8_t*>(archive->Get(0));
    EXPECT_EQ(KS::LoadLittleEndian64(head), snapshot->GetIdentifier());

    KS::ByteBuffer bytes;
    ASSERT_TRUE(archive->EncodeBuffer(bytes));
    // Decoded from encoded bytes and not read from the archive in memory, so the stored form is
    // tested as well.
    Handle<Archive> decoded = SceneFile::Decode(bytes.Data(), bytes.Size(), mRoot.Pool());
    ASSERT_TRUE(decoded.Valid());
    Handle<Snapshot> loaded = NewSnapshot();
    ASSERT_TRUE(loaded->Deserialize(decoded, 0));

    EXPECT_EQ(loaded->GetIdentifier(), snapshot->GetIdentifier());
    EXPECT_TRUE(loaded->GetName()->Equals("Dusk"));
    ASSERT_EQ(loaded->GetRecords().size(), 1u);
    const Record& record = loaded->GetRecords()[0];
    EXPECT_EQ(record.object->GetValue(), object->GetIdentifier());
    EXPECT_EQ(record.position, (Vector2{12.5f, -3.0f}));
    EXPECT_EQ(record.rotation, 45.0f);
    EXPECT_EQ(record.scale, (Vector2{2.0f, 0.5f}));
    EXPECT_EQ(record.layer, -4);
    EXPECT_EQ(record.enabled, 0);
}

// Three states of a name: empty in a new snapshot, null after loading an entry without a name, and
// valid but empty again after CopyFrom.
TEST_F(SnapshotTest, AnEmptyNameIsNotWrittenAndCopiesAsEmpty)
{
    Handle<Snapshot> snapshot = NewSnapshot();
    snapshot->SetName("");
    // Neither an empty string nor a null pointer leaves the name handle null.
    snapshot->SetName(nullptr);
    ASSERT_TRUE(snapshot->GetName().Valid());
    Handle<Archive> archive = mRoot.Make<Archive>();
    ASSERT_EQ(snapshot->Serialize(archive, -1), 0);
    // The 'SNAP' entry alone: no records and no 'SNNM' child for the empty name.
    EXPECT_EQ(archive->GetEntryCount(), 1);

    Handle<Snapshot> loaded = NewSnapshot();
    ASSERT_TRUE(loaded->Deserialize(archive, 0));
    // Callers that load snapshots must be ready for a null name handle.
    EXPECT_FALSE(loaded->GetName().Valid());
    Handle<Snapshot> copy = NewSnapshot();
    copy->CopyFrom(loaded);
    ASSERT_TRUE(copy->GetName().Valid());
    EXPECT_EQ(copy->GetName()->Length(), 0u);
    EXPECT_EQ(copy->GetIdentifier(), snapshot->GetIdentifier());
}

// Hand-made entries ---------------------------------------------------------------

struct EntryCase {
    // A damaged or unusual 'SNAP' entry and what reading it must give.
    const char* name;
    std::function<void(Archive&, int32_t snap)> build;  // children of the 'SNAP'
    size_t records;
    Record first;    // compared when there is a record; its reference is not
    const char* label;  // null: no name
};

// The length is passed apart from the values so that a payload can be cut short: two floats with
// length 4 store x alone. It must not exceed four bytes per value.
void AddFloats(Archive& archive, int32_t type, int32_t parent, std::vector<float> values, size_t length)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i) {
        KS::StoreLittleEndian32(bytes.data() + i * 4, std::bit_cast<uint32_t>(values[i]));
    }
    archive.Add(type, parent, bytes.data(), length, true);
}

// An old-form payload of the given length: identifier 77, position (1, 2),
// rotation 3, scale (4, 5), layer 6, disabled.
void AddLegacyRecord(Archive& archive, int32_t parent, size_t length)
{
    // Offsets: identifier 0 to 7, five floats 8 to 27, layer 28 to 31, enabled 32. That makes 33
    // bytes, so a length of 32 loses just the last flag.
    uint8_t bytes[33] = {};
    KS::StoreLittleEndian64(bytes, 77);
    const float values[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    for (size_t i = 0; i < 5; ++i) {
        KS::StoreLittleEndian32(bytes + 8 + i * 4, std::bit_cast<uint32_t>(values[i]));
    }
    KS::StoreLittleEndian32(bytes + 28, 6);
    bytes[32] = 0;
    archive.Add('GOSP', parent, bytes, length, true);
}

// What a record takes for values that are absent or too short: unit scale and enabled, unlike the
// zeroed record returned for an unknown object.
const Record kDefaults{{}, {0.0f, 0.0f}, 0.0f, {1.0f, 1.0f}, 0, 1};
// Must match the numbers AddLegacyRecord writes.
const Record kLegacy{{}, {1.0f, 2.0f}, 3.0f, {4.0f, 5.0f}, 6, 0};

TEST_F(SnapshotTest, ShortAndDamagedEntriesAreSkippedOrTakeDefaults)
{
    // Damage is contained at the smallest level: a short value falls back to its default, a short
    // record is dropped, and in each case the snapshot itself still loads.
    const EntryCase cases[] = {
        {"record without values", [](Archive& a, int32_t s) { AddUInt64Entry(a, 'SNGM', s, 77); }, 1, kDefaults,
         nullptr},
        {"short values keep defaults",
         [](Archive& a, int32_t s) {
             // Every payload here is shorter than its type needs. The 4 bytes of 'POSN' hold a
             // whole x of 9, yet the position must stay (0, 0): a value is taken complete or not
             // at all. Any 9 in the result would give away a partial read.
             const int32_t r = AddUInt64Entry(a, 'SNGM', s, 77);
             AddFloats(a, 'POSN', r, {9.0f, 9.0f}, 4);
             AddFloats(a, 'ROTN', r, {9.0f}, 3);
             AddFloats(a, 'SCAL', r, {9.0f, 9.0f}, 7);
             AddUInt64Entry(a, 'LAYR', r, 9, 2);
             a.Add('ENBL', r, nullptr, 0, true);
         },
         1, kDefaults, nullptr},
        {"short record skipped",
         [](Archive& a, int32_t s) {
             // The short record carries identifier 5 and comes first, so finding 77 at index 0
             // shows that it was skipped and that reading went on to the next one.
             AddUInt64Entry(a, 'SNGM', s, 5, 7);
             AddUInt64Entry(a, 'SNGM', s, 77);
         },
         1, kDefaults, nullptr},
        {"old form", [](Archive& a, int32_t s) { AddLegacyRecord(a, s, 33); }, 1, kLegacy, nullptr},
        {"short old form skipped", [](Archive& a, int32_t s) { AddLegacyRecord(a, s, 32); }, 0, kDefaults, nullptr},
        {"name without NUL", [](Archive& a, int32_t s) { a.Add('SNNM', s, "Dawn", 4, true); }, 0, kDefaults,
         "Dawn"},
        {"name up to its first NUL", [](Archive& a, int32_t s) { a.Add('SNNM', s, "Day\0Night", 9, true); }, 0,
         kDefaults, "Day"},
        {"unknown children ignored", [](Archive& a, int32_t s) { AddUInt64Entry(a, 'XTRA', s, 1); }, 0, kDefaults,
         nullptr},
    };
    for (const EntryCase& c : cases) {
        Handle<Archive> archive = mRoot.Make<Archive>();
        const int32_t snap = AddUInt64Entry(*archive, 'SNAP', -1, 4242);
        c.build(*archive, snap);
        Handle<Snapshot> snapshot = NewSnapshot();
        ASSERT_TRUE(snapshot->Deserialize(archive, snap)) << c.name;
        EXPECT_EQ(snapshot->GetIdentifier(), 4242u) << c.name;
        ASSERT_EQ(snapshot->GetRecords().size(), c.records) << c.name;
        if (c.records > 0) {
            const Record& record = snapshot->GetRecords()[0];
            EXPECT_EQ(record.object->GetValue(), 77u) << c.name;
            EXPECT_EQ(record.position, c.first.position) << c.name;
            EXPECT_EQ(record.rotation, c.first.rotation) << c.name;
            EXPECT_EQ(record.scale, c.first.scale) << c.name;
            EXPECT_EQ(record.layer, c.first.layer) << c.name;
            EXPECT_EQ(record.enabled, c.first.enabled) << c.name;
        }
        if (c.label == nullptr) {
            EXPECT_FALSE(snapshot->GetName().Valid()) << c.name;
        } else {
            // Stops here on a null name, since the next line dereferences it.
            ASSERT_TRUE(snapshot->GetName().Valid()) << c.name;
            EXPECT_STREQ(snapshot->GetName()->CString(), c.label) << c.name;
        }
    }
}

TEST_F(SnapshotTest, ASnapshotEntryWithoutAWholeIdentifierIsRefused)
{
    Handle<Archive> archive = mRoot.Make<Archive>();
    const int32_t shortEntry = AddUInt64Entry(*archive, 'SNAP', -1, 1, 7);
    // A well-formed child under the refused entry; it must not end up in the snapshot's records.
    AddUInt64Entry(*archive, 'SNGM', shortEntry, 77);
    const int32_t empty = archive->Add('SNAP', -1, nullptr, 0, true);
    AddUInt64Entry(*archive, 'SNAP', -1, 99);

    Handle<Snapshot> snapshot = NewSnapshot();
    // Gives the snapshot a record beforehand, so the empty list after the first refusal shows that
    // a failed Deserialize clears the records while keeping the old identifier.
    snapshot->AddObject(Place({0.0f, 0.0f}));
    const uint64_t identifier = snapshot->GetIdentifier();
    // Index 50 is past the four entries of the archive and is refused like the damaged ones.
    for (int32_t entry : {shortEntry, empty, 50}) {
        EXPECT_FALSE(snapshot->Deserialize(archive, entry)) << entry;
        EXPECT_TRUE(snapshot->GetRecords().empty()) << entry;
        EXPECT_EQ(snapshot->GetIdentifier(), identifier) << entry;
    }
    // A scene file keeps only the snapshots it can read.
    std::vector<Handle<Snapshot>> read = SceneFile::ReadSnapshots(archive, mRoot.Pool());
    // Of three 'SNAP' entries, the one with the whole identifier remains.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->GetIdentifier(), 99u);
}

// Scene files -------------------------------------------------------------------

TEST_F(SnapshotTest, SavingWhileASnapshotIsShownWritesTheAuthoredArrangement)
{
    Handle<GameObject> object = Place({0.0f, 0.0f});
    object->GetName()->Set("Mover");
    object->SetLocalPosition({100.0f, 0.0f});
    const uint64_t identifier = mScene->CaptureSnapshot(-1);
    mScene->SetSnapshotName(0, "Far");
    object->SetLocalPosition({0.0f, 0.0f});
    // From here the object stands at (100, 0) on screen while its authored position, (0, 0), lives
    // only in the scene's base.
    mScene->SelectSnapshot(0);

    Handle<Scene> loaded = mRoot.Make<Scene>();
    // Serialize must write from that base without ending the display; writing the live positions
    // would turn the snapshot into the authored arrangement on the next load.
    loaded->Deserialize(mScene->Serialize(false));

    ExpectNear(object->GetPosition(), {100.0f, 0.0f}, "the scene still shows the snapshot");
    ASSERT_EQ(loaded->GetObjectCount(), 1);
    ExpectNear(loaded->GetObject(0)->GetPosition(), {0.0f, 0.0f}, "the file holds the authored position");
    ASSERT_EQ(loaded->GetSnapshotCount(), 1);
    EXPECT_EQ(loaded->GetSnapshotIdentifier(0), identifier);
    EXPECT_TRUE(loaded->GetSnapshot(0)->GetName()->Equals("Far"));
    // The snapshot's record must find the loaded object by its identifier, so this also shows that
    // identifiers survive the round trip.
    loaded->SelectSnapshot(0);
    ExpectNear(loaded->GetObject(0)->GetPosition(), {100.0f, 0.0f}, "the loaded snapshot");

    mScene->ClearSnapshot();
    // Had the save consumed or overwritten the base, the object would stay at (100, 0).
    ExpectNear(object->GetPosition(), {0.0f, 0.0f}, "the base survived the save");
}

TEST_F(SnapshotTest, SnapshotsMoveWithTheObjectsWhenTheOriginChanges)
{
    // One project serves both scenes below; its origin setting is changed halfway through, after
    // the first scene has been saved.
    KS::Project& project = *mRoot.Root().Get<KS::Project>();
    project.mStageWidth = 1000;
    project.mStageHeight = 600;
    project.mOriginLocation = KS::Project::kOriginBottomLeft;
    Handle<Scene> scene = mRoot.Make<Scene>();
    Handle<GameObject> object = mRoot.AddObject(*scene);
    object->SetLocalPosition({100.0f, 50.0f});
    // Layers as a load numbers them, so the loaded snapshot differs in position only.
    scene->RecomputeAllSceneLayers();
    scene->CaptureSnapshot(-1);
    Handle<KS::Archive> archive = scene->Serialize(false);

    // Loaded in a centred project: minus half the stage.
    project.mOriginLocation = KS::Project::kOriginCenter;
    Handle<Scene> loaded = mRoot.Make<Scene>();
    loaded->Deserialize(archive);
    ASSERT_EQ(loaded->GetSnapshotCount(), 1);
    // Half of the 1000 x 600 stage is (500, 300), so (100, 50) becomes (100 - 500, 50 - 300) =
    // (-400, -250).
    ExpectNear(loaded->GetSnapshot(0)->GetRecords()[0].position, {-400.0f, -250.0f}, "loaded snapshot");
    // Clean only if objects and records were shifted by the same amount; moving one of them alone
    // would make the snapshot dirty right after loading.
    EXPECT_FALSE(loaded->IsSnapshotDirty(0));

    // While a snapshot is shown, the authored arrangement moves too.
    object->SetLocalPosition({0.0f, 0.0f});
    scene->SelectSnapshot(0);
    // The project is centred already, yet this scene still shifts: it goes by the origin it was
    // made with, not by the project's current one.
    scene->SetOrigin(KS::Project::kOriginCenter);
    ExpectNear(object->GetPosition(), {-400.0f, -250.0f}, "shown object");
    EXPECT_FALSE(scene->IsSnapshotDirty(0));
    scene->ClearSnapshot();
    // The base held (0, 0), so after the shift it is (0 - 500, 0 - 300). Without moving the base,
    // clearing would return to the old coordinates.
    ExpectNear(object->GetPosition(), {-500.0f, -300.0f}, "authored object");
}

} // namespace

namespace {

using KS::ImageAsset;

// A 4 x 3 thumbnail of one flat colour, which JPEG keeps nearly exact.
Handle<ImageAsset> MakeThumbnail(const SceneTestRoot& root, uint8_t grey)
{
    Handle<ImageAsset> image = root.Make<ImageAsset>();
    // Twelve pixels of four bytes each, 48 in all; the fourth byte is set to full below.
    uint8_t* pixels = new uint8_t[4 * 3 * 4];
    for (int i = 0; i < 12; ++i) {
        pixels[i * 4] = pixels[i * 4 + 1] = pixels[i * 4 + 2] = grey;
        pixels[i * 4 + 3] = 255;
    }
    image->SetRawData(pixels, 4, 3, 4);
    return image;
}

TEST(SnapshotThumbnailTest, SceneFilesKeepThumbnailsForTheEditorOnly)
{
    SceneTestRoot editor(KS::AppRoot::kModeEditor);
    Handle<Scene> scene = editor.Make<Scene>();
    editor.AddObject(*scene);
    const uint64_t first = scene->CaptureSnapshot(-1);
    const uint64_t second = scene->CaptureSnapshot(-1);
    // Attached in the opposite order to the captures, so a match by position instead of identifier
    // would swap the two greys.
    scene->AddSnapshotImage(MakeThumbnail(editor, 200), second);
    scene->AddSnapshotImage(MakeThumbnail(editor, 90), first);
    scene->AddSnapshotImage(MakeThumbnail(editor, 60), first);  // replaces
    scene->AddSnapshotImage(MakeThumbnail(editor, 10), 12345);  // no such snapshot: not written

    Handle<Archive> saved = scene->Serialize(false);
    // Four calls leave two entries: the second image for the first snapshot replaced the one
    // before, and identifier 12345 belongs to no snapshot.
    EXPECT_EQ(saved->GetCount(SceneFile::kSnapshotImageTag), 2);
    Handle<Scene> loaded = editor.Make<Scene>();
    loaded->Deserialize(saved);
    // The first snapshot must come back with 60, the replacement, and not with 90.
    for (const auto& [identifier, grey] : {std::pair{first, 60}, std::pair{second, 200}}) {
        Handle<ImageAsset> image = loaded->GetSnapshotImage(identifier);
        ASSERT_TRUE(image.Valid()) << identifier;
        ASSERT_EQ(image->GetWidth(), 4);
        ASSERT_EQ(image->GetHeight(), 3);
        // JPEG is lossy, so the grey may be off by a few levels; 4 is far less than the gap
        // between the greys used here.
        EXPECT_NEAR(image->GetImage().pixels[0], grey, 4);
    }
    EXPECT_FALSE(loaded->GetSnapshotImage(12345).Valid());
    // Saved again, the thumbnails are still there.
    EXPECT_EQ(loaded->Serialize(false)->GetCount(SceneFile::kSnapshotImageTag), 2);

    loaded->RemoveSnapshotImage(first);
    // Removing an identifier without an image does nothing, and the other thumbnail stays.
    loaded->RemoveSnapshotImage(999);
    EXPECT_FALSE(loaded->GetSnapshotImage(first).Valid());
    EXPECT_TRUE(loaded->GetSnapshotImage(second).Valid());

    // The argument true asks for the exported form, which leaves out both the thumbnail entries
    // and their image data.
    Handle<Archive> exported = scene->Serialize(true);
    EXPECT_EQ(exported->GetCount(SceneFile::kSnapshotImageTag), 0);
    EXPECT_EQ(exported->GetCount(SceneFile::kSnapshotImageDataTag), 0);

    SceneTestRoot player(KS::AppRoot::kModePlayer);
    Handle<Scene> played = player.Make<Scene>();
    // Reads the same archive in which the editor found both thumbnails, so their absence here
    // comes from the player mode and not from the file.
    played->Deserialize(saved);
    EXPECT_FALSE(played->GetSnapshotImage(first).Valid()) << "a game loads no thumbnails";
}

// Four broken thumbnails in one archive: a record too short, one without image data, one with
// empty data and one whose data is no JPEG. Reading must yield an empty list, not null or blank
// images.
TEST(SnapshotThumbnailTest, DamagedThumbnailEntriesArePassedOver)
{
    SceneTestRoot editor(KS::AppRoot::kModeEditor);
    Handle<Archive> archive = editor.Make<Archive>();
    // Half the size of the 16-byte records used below.
    const uint8_t shortRecord[8] = {};
    archive->Add(SceneFile::kSnapshotImageTag, -1, shortRecord, sizeof(shortRecord), true);
    uint8_t record[16] = {};
    KS::StoreLittleEndian64(record + 8, 7);
    const int32_t noData = archive->Add(SceneFile::kSnapshotImageTag, -1, record, sizeof(record), true);
    (void)noData;
    const int32_t empty = archive->Add(SceneFile::kSnapshotImageTag, -1, record, sizeof(record), true);
    archive->Add(SceneFile::kSnapshotImageDataTag, empty, nullptr, 0, true);
    KS::StoreLittleEndian64(record + 8, 8);
    // The record itself is whole and its data has a length, so this entry gets as far as image
    // decoding before it is dropped.
    const int32_t junk = archive->Add(SceneFile::kSnapshotImageTag, -1, record, sizeof(record), true);
    archive->Add(SceneFile::kSnapshotImageDataTag, junk, "not a jpeg", 10, true);
    EXPECT_TRUE(SceneFile::ReadSnapshotImages(*archive, editor.Pool()).empty());
}

} // namespace
