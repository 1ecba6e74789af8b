/*
 * Checks copying object trees through an archive: a tree is written as flat records, then read
 * back as new objects whose parent links are rebuilt from the identifiers in the records. The
 * tests cover placement, objects marked as not saved, new identifiers with the references that
 * follow them, damaged records, and that the original is left untouched. Reading goes through the
 * fixture's Unarchive, which remembers the objects so that TearDown can take their hierarchies
 * apart.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/Archive.h"
#include "core/Vector2.h"
#include "data/VariableDatabase.h"
#include "scene/ObjectTreeArchive.h"
#include "scene/SceneRoot.h"

namespace {

using KS::Archive;
using KS::GameObject;
using KS::Handle;
using KS::Vector2;

constexpr uint64_t kVariable = 70000;

class ObjectTreeArchiveTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so mRoot and the handles in mRead are still
    // usable here.
    void TearDown() override
    {
        for (const Handle<GameObject>& object : mRead) {
            object->BreakFromHierarchy();
        }
    }

    // Appends to mRead and does not replace it, since a test may read several archives and
    // TearDown has to reach the objects of each one.
    std::vector<Handle<GameObject>> Unarchive(const Handle<Archive>& archive, bool individualize)
    {
        std::vector<Handle<GameObject>> out;
        KS::UnarchiveGameObject(archive, out, individualize, mRoot.Pool());
        mRead.insert(mRead.end(), out.begin(), out.end());
        return out;
    }
    Handle<GameObject> Child(const Handle<GameObject>& parent)
    {
        Handle<GameObject> child = mRoot.MakeObject();
        child->SetParent(parent, -1);
        return child;
    }
    // A record that names its identifier and its parent's, as a damaged file may.
    void AddRecord(const Handle<Archive>& archive, uint64_t identifier, uint64_t parent)
    {
        // The object is never attached to a parent; only the parent number is set. This lets a
        // record name itself, or a parent that does not exist, which a real hierarchy would not
        // produce.
        Handle<GameObject> object = mRoot.MakeObject();
        object->SetIdentifier(identifier);
        object->SetParentIdentifier(parent);
        object->Serialize(archive, -1, false);
    }

    SceneRoot mRoot;
    std::vector<Handle<GameObject>> mRead;
};

TEST_F(ObjectTreeArchiveTest, AnArchivedThirdChildPastesBackAsATopLevelCopyAndStaysThird)
{
    Handle<GameObject> parent = mRoot.MakeObject();
    parent->SetLocalPosition({100, 0});
    std::vector<Handle<GameObject>> children;
    // Four children leave one after the third. If archiving detached it and put it back at the
    // end, its index would be 3 and not 2.
    for (int i = 0; i < 4; ++i) {
        children.push_back(Child(parent));
    }
    Handle<GameObject> third = children[2];
    third->SetLocalPosition({5, 2});
    Child(third);

    Handle<Archive> archive = KS::ArchiveGameObject(third);
    ASSERT_TRUE(archive.Valid());
    // One record for the third child and one for its own child; the parent and the siblings are
    // not written.
    EXPECT_EQ(archive->GetCount('GOBJ'), 2);
    EXPECT_EQ(archive->GetChildCount(-1), 2) << "records sit at the root level";
    EXPECT_TRUE(third->GetParent().Equal(parent));
    EXPECT_EQ(parent->GetChildIndex(third), 2);
    EXPECT_EQ(third->GetLocalPosition(), (Vector2{5, 2}));

    const std::vector<Handle<GameObject>> copies = Unarchive(archive, false);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_FALSE(copies[0]->GetParent().Valid());
    EXPECT_EQ(copies[0]->GetParentIdentifier(), 0u);
    EXPECT_EQ(copies[0]->GetIdentifier(), third->GetIdentifier());
    // The parent's (100, 0) plus the local (5, 2) gives (105, 2). The copy has no parent to supply
    // the offset, so it has to carry it itself, while the original keeps (5, 2).
    EXPECT_EQ(copies[0]->GetPosition(), (Vector2{105, 2})) << "written with its world transform";
    EXPECT_TRUE(copies[1]->GetParent().Equal(copies[0]));
    EXPECT_EQ(copies[0]->GetChildCount(), 1);

    // An empty list gives no archive at all, unlike an object that is not saved, which gives a
    // valid archive without records.
    EXPECT_FALSE(KS::ArchiveGameObjects({}, mRoot.Pool()).Valid());
}

TEST_F(ObjectTreeArchiveTest, EditorOnlyObjectsAreLeftOutOfCopies)
{
    Handle<GameObject> door = mRoot.MakeObject();
    // The guide takes slot 0 and the knob slot 1. Leaving the guide out moves the knob's copy to
    // index 0.
    Handle<GameObject> guide = Child(door);
    guide->SetSaved(false);
    Handle<GameObject> knob = Child(door);

    Handle<Archive> archive = KS::ArchiveGameObject(door);
    ASSERT_TRUE(archive.Valid());
    EXPECT_EQ(archive->GetCount('GOBJ'), 2);
    const std::vector<Handle<GameObject>> copies = Unarchive(archive, true);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->GetChildCount(), 1);
    EXPECT_TRUE(copies[1]->GetParent().Equal(copies[0]));
    EXPECT_EQ(copies[0]->GetChildIndex(copies[1]), 0) << "the guide's slot is not kept";
    for (const Handle<GameObject>& copy : copies) {
        EXPECT_TRUE(copy->GetSaved());
    }

    // Asking for the unsaved object directly does not override its flag: the archive is valid but
    // holds no records.
    Handle<Archive> alone = KS::ArchiveGameObject(guide);
    ASSERT_TRUE(alone.Valid());
    EXPECT_EQ(alone->GetCount('GOBJ'), 0);
    // Serialize reports -1 in place of a record index when it writes nothing, so a caller has to
    // check the result before using it as a parent record.
    EXPECT_EQ(guide->Serialize(alone, -1, false), -1);
    EXPECT_EQ(alone->GetCount('GOBJ'), 0);
    EXPECT_TRUE(Unarchive(alone, true).empty());
}

TEST_F(ObjectTreeArchiveTest, IndividualizedCopiesTakeNewIdentifiersAndInnerReferencesFollowThem)
{
    struct Case {
        bool individualize;
    };
    // Both modes go through the same checks. Without individualizing, the copies share identifiers
    // with the originals, so comparing against doorCopy holds either way.
    for (const Case& c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.individualize);
        Handle<GameObject> outsider = mRoot.MakeObject();
        Handle<GameObject> door = mRoot.MakeObject();
        Handle<GameObject> knob = Child(door);
        // The knob's x follows a variable of the door, its y one of an object outside the copy.
        knob->GetTransformValue(KS::ObjectInfo::kX).UpdateIdentifierAndValue(kVariable, door->GetIdentifier(), 0,
                                                                              mRoot.Pool());
        knob->GetTransformValue(KS::ObjectInfo::kY).UpdateIdentifierAndValue(kVariable, outsider->GetIdentifier(), 0,
                                                                              mRoot.Pool());

        const std::vector<Handle<GameObject>> copies = Unarchive(KS::ArchiveGameObject(door), c.individualize);
        ASSERT_EQ(copies.size(), 2u);
        const Handle<GameObject>& doorCopy = copies[0];
        const Handle<GameObject>& knobCopy = copies[1];
        // Compares the inequality with the flag: the identifiers must differ when individualize is
        // true and match when it is false.
        EXPECT_EQ(doorCopy->GetIdentifier() != door->GetIdentifier(), c.individualize);
        EXPECT_EQ(knobCopy->GetIdentifier() != knob->GetIdentifier(), c.individualize);
        EXPECT_TRUE(knobCopy->GetParent().Equal(doorCopy));
        EXPECT_EQ(knobCopy->GetParentIdentifier(), doorCopy->GetIdentifier());
        // The x value named the door, which is part of the copy, so it moves to the door copy's
        // identifier. The y value named the outsider, which has no copy, and must stay as it was.
        EXPECT_EQ(knobCopy->GetTransformValue(KS::ObjectInfo::kX).GetOwnerIdentifier(), doorCopy->GetIdentifier());
        EXPECT_EQ(knobCopy->GetTransformValue(KS::ObjectInfo::kY).GetOwnerIdentifier(), outsider->GetIdentifier());
        // The copied variables must name the copy as their owner, even after its identifier has
        // changed.
        EXPECT_EQ(knobCopy->GetVariables()->GetOwnerReference()->GetValue(), knobCopy->GetIdentifier());
        // The original keeps naming the original.
        EXPECT_EQ(knob->GetTransformValue(KS::ObjectInfo::kX).GetOwnerIdentifier(), door->GetIdentifier());
    }
    EXPECT_FALSE(mRoot.Scenes().GetReferenceMonitor().Valid()) << "the reading's monitor is popped";
}

TEST_F(ObjectTreeArchiveTest, DamagedTreesGiveOneObjectPerRecordWithoutCycles)
{
    struct Record {
        uint64_t identifier;
        uint64_t parent;
    };
    struct Case {
        const char* name;
        std::vector<Record> records;
    };
    // Each row breaks the parent numbers in a different way. In the shared row two records both
    // use 11, one of them names 11 as its parent too, and 13 could belong to either. The test does
    // not fix which parent is picked, only that the result is a proper tree.
    const Case cases[] = {
        {"two records naming each other as parent", {{11, 12}, {12, 11}}},
        {"a record naming itself", {{11, 11}}},
        {"shared identifiers", {{11, 0}, {11, 11}, {13, 11}}},
        {"an unknown parent", {{11, 99}}},
        {"no identifier", {{0, 0}, {12, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<Archive> archive = mRoot.Make<Archive>();
        for (const Record& record : c.records) {
            AddRecord(archive, record.identifier, record.parent);
        }
        // A record with no readable content, and one nested where records never are.
        const uint8_t junk[3] = {1, 2, 3};
        // Add returns the new record's index, which the next line uses as the parent to nest a
        // second record.
        const int32_t bare = archive->Add('GOBJ', -1, junk, sizeof(junk), true);
        archive->Add('GOBJ', bare, junk, sizeof(junk), true);

        const std::vector<Handle<GameObject>> copies = Unarchive(archive, true);
        // The two junk records count as objects too: the first row has 2 records, so 4 copies are
        // expected.
        ASSERT_EQ(copies.size(), c.records.size() + 2);
        std::set<uint64_t> identifiers;
        for (const Handle<GameObject>& object : copies) {
            ASSERT_TRUE(object.Valid());
            identifiers.insert(object->GetIdentifier());
            size_t depth = 0;
            // Climbs until there is no parent. The first check catches a loop through the starting
            // object. The depth limit catches a loop further up that never returns to it and would
            // otherwise run forever.
            for (Handle<GameObject> up = object->GetParent(); up.Valid(); up = up->GetParent()) {
                ASSERT_FALSE(up.Equal(object)) << "a parent chain closed on itself";
                ASSERT_LE(++depth, copies.size());
            }
            // The links have to agree in both directions: each listed child names this object as
            // its parent.
            for (const Handle<GameObject>& child : object->GetChildren()) {
                EXPECT_TRUE(child.Valid());
                EXPECT_TRUE(child->GetParent().Equal(object));
            }
        }
        // The set drops duplicates, so the sizes match only if no two copies share an identifier.
        // This includes the records that shared one or had 0.
        EXPECT_EQ(identifiers.size(), copies.size()) << "every copy has an identifier of its own";
    }
}

TEST_F(ObjectTreeArchiveTest, ArchivingLeavesTheOriginalTransformExactlyAsItWas)
{
    Handle<GameObject> parent = mRoot.MakeObject();
    // An offset, a rotation and an uneven scale on both objects make a trip through world space
    // unlikely to give back the same floats.
    parent->SetLocalPosition({13.7f, -4.1f});
    parent->SetLocalRotation(33.3f);
    parent->SetLocalScale({1.7f, 0.3f});
    Handle<GameObject> child = Child(parent);
    child->SetLocalPosition({3.3f, 7.1f});
    child->SetLocalRotation(12.9f);
    child->SetLocalScale({0.7f, 2.9f});
    // Detaching and attaching again goes through world space, which rounds.
    for (int copy = 0; copy < 5; ++copy) {
        // Repeated so that small rounding errors would add up.
        ASSERT_TRUE(KS::ArchiveGameObject(child).Valid());
    }
    // Compared exactly and without a tolerance, since even a drift in the last bit would mean the
    // original had been altered.
    EXPECT_EQ(child->GetLocalPosition(), (Vector2{3.3f, 7.1f}));
    EXPECT_EQ(child->GetLocalRotation(), 12.9f);
    EXPECT_EQ(child->GetLocalScale(), (Vector2{0.7f, 2.9f}));
    EXPECT_TRUE(child->GetParent().Equal(parent));
}

} // namespace
