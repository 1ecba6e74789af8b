#include <gtest/gtest.h>

#include <cstring>

#include "actions/ActionSequence.h"
#include "actions/CheckObjectIntersectionAction.h"
#include "actions/SensingActionScene.h"
#include "actions/SetObjectTransformAction.h"
#include "actions/WaitAction.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/FieldInstance.h"
#include "data/GameObjectReference.h"

namespace {

using KS::ActionSequence;
using KS::CheckObjectIntersectionAction;
using KS::GameObject;
using KS::Handle;
using KS::Vector2;
using Check = CheckObjectIntersectionAction;

class CheckObjectIntersectionActionTest : public ::testing::Test {
protected:
    Handle<Check> Script(const Handle<GameObject>& first, int32_t mode)
    {
        mScript = mGame.NewSequence();
        Handle<Check> check = PlayedActionScene::Append<Check>(mScript);
        check->GetFirst()->SetValue(first->GetIdentifier());
        check->SetCompareTo(mode);
        mGame.Mark(check->GetOverlapActions(), "Branch", "1");
        mGame.Mark(check->GetNotOverlappingActions(), "Branch", "2");
        return check;
    }
    // Runs the script; the branch it took (1 overlap, 2 not, -1 none).
    double Play()
    {
        mGame.Globals().UpdateValue(mGame.Globals().GetIdentifier("Branch"), -1.0);
        mGame.Play(mScript);
        return mGame.ValueOf("Branch");
    }

    SensingActionScene mGame;
    Handle<ActionSequence> mScript;
};

// The test works on the world polygons: rotation counts, a polygon inside
// another overlaps it, edges that only run along or end on each other do not
// (so equal squares side by side at the same height never overlap).
TEST_F(CheckObjectIntersectionActionTest, OverlapTestWorksOnWorldPolygons)
{
    struct Case {
        const char* what;
        Vector2 position;
        Vector2 size;
        float rotation;
        bool overlaps;
    };
    const Case cases[] = {
        {"apart", {24, 0}, {20, 20}, 0.0f, false},
        {"turned so a corner reaches in", {24, 0}, {20, 20}, 45.0f, true},
        {"wholly inside", {1, 1}, {4, 4}, 0.0f, true},
        {"wholly around", {0, 0}, {100, 100}, 0.0f, true},
        {"edges along each other only", {-20, 2}, {20, 20}, 0.0f, false},
        {"edges crossing", {15, 15}, {20, 20}, 0.0f, true},
        {"the same square", {0, 0}, {20, 20}, 0.0f, false},
        {"shifted along x only", {5, 0}, {20, 20}, 0.0f, false},
    };
    Handle<GameObject> a = mGame.Box("A", {0, 0});
    for (const Case& c : cases) {
        Handle<GameObject> b = mGame.Box(c.what, c.position, c.size);
        b->SetLocalRotation(c.rotation);
        EXPECT_EQ(Check::CheckOverlap(a, b), c.overlaps) << c.what;
        EXPECT_EQ(Check::CheckOverlap(b, a), c.overlaps) << c.what;
        b->SetEnabledFlag(false);
    }
    // Disabled objects, objects under a disabled parent and objects without bounds overlap nothing.
    Handle<GameObject> parent = mGame.Box("Parent", {0, 0});
    Handle<GameObject> child = mGame.Add("Child", {3, 4}, parent);
    child->SetBounds(a->GetBounds());
    EXPECT_TRUE(Check::CheckOverlap(a, child));
    parent->SetEnabledFlag(false);
    EXPECT_FALSE(Check::CheckOverlap(a, child));
    Handle<GameObject> bare = mGame.Add("Bare", {0, 0});
    EXPECT_FALSE(Check::CheckOverlap(a, bare));
    EXPECT_FALSE(Check::CheckOverlap(a, Handle<GameObject>()));
    // A moved object is tested where it stands now.
    Handle<GameObject> mover = mGame.Box("Mover", {100, 0});
    EXPECT_FALSE(Check::CheckOverlap(a, mover));
    mover->SetLocalPosition({5, 3});
    EXPECT_TRUE(Check::CheckOverlap(a, mover));
}

TEST_F(CheckObjectIntersectionActionTest, SpecificObjectRunsTheBranchAndFillsTheChannel)
{
    Handle<GameObject> a = mGame.Box("A", {0, 0});
    Handle<GameObject> b = mGame.Box("B", {100, 0});
    Handle<Check> check = Script(a, Check::kSpecificObject);
    check->GetSecond()->SetValue(b->GetIdentifier());
    check->SetChannel(5);
    EXPECT_EQ(Play(), 2.0);
    EXPECT_FALSE(mGame.Current()->GetColorChannel(5).Valid());
    b->SetLocalPosition({10, 12});
    EXPECT_EQ(Play(), 1.0);
    EXPECT_TRUE(mGame.Current()->GetColorChannel(5).Equal(b));
    EXPECT_STREQ(check->GetSummary()->CString(), "If A overlaps with B...");
    // An unresolved first object overlaps nothing.
    check->GetFirst()->SetValue(0);
    EXPECT_EQ(Play(), 2.0);
}

// Any tagged object: tags match trimmed and without case; with the current
// object channel the branch already sees the object found.
TEST_F(CheckObjectIntersectionActionTest, TaggedSearchHandsTheObjectFoundToTheBranch)
{
    Handle<GameObject> a = mGame.Box("A", {0, 0});
    mGame.Box("FarCoin", {300, 0}, {20, 20}, 0, "coin");
    mGame.Box("NearRock", {5, 3}, {20, 20}, 0, "rock");
    Handle<GameObject> coin = mGame.Box("NearCoin", {3, 8}, {20, 20}, 0, "Coin");
    Handle<Check> check = Script(a, Check::kAnyTaggedObject);
    check->SetTag("  COIN ");
    check->SetChannel(2);
    Handle<KS::SetObjectTransformAction> move =
        PlayedActionScene::Append<KS::SetObjectTransformAction>(check->GetOverlapActions());
    move->GetTarget()->SetValue(KS::GameObjectReference::kCurrentObject);
    move->SetParts(true, false, false);
    move->Number('POSX') = KS::ValueReference(500.0);
    EXPECT_EQ(Play(), 1.0);
    EXPECT_EQ(coin->GetPosition().x, 500.0f);
    EXPECT_STREQ(check->GetSummary()->CString(), "If A overlaps with any object with the tag 'COIN'...");
    EXPECT_EQ(Play(), 2.0) << "the coin was moved away";

    // An empty tag takes the other branch and leaves the summary as it was.
    check->SetTag("");
    EXPECT_EQ(Play(), 2.0);
    EXPECT_STREQ(check->GetSummary()->CString(), "If A overlaps with any object with the tag 'COIN'...");
}

TEST_F(CheckObjectIntersectionActionTest, TaggedSearchTriesEachTagComponentOfAnObject)
{
    Handle<GameObject> a = mGame.Box("A", {0, 0});
    Handle<GameObject> both = mGame.Box("Both", {5, 5}, {20, 20}, 0, "rock");
    SensingActionScene::Tag(both, "coin");
    Handle<Check> check = Script(a, Check::kAnyTaggedObject);
    check->SetTag("coin");
    EXPECT_EQ(Play(), 1.0);
    // Without layer order the first object takes part like any other: a
    // polygon whose edges cross each other overlaps itself.
    a->SetBounds(KS::Region{{{0, 0}, {10, 10}, {-10, 10}, {-10, -10}, {10, -10}, {0, 5}}});
    SensingActionScene::Tag(a, "self");
    check->SetTag("self");
    EXPECT_EQ(Play(), 1.0);
    check->SetRespectLayerOrder(true);
    EXPECT_EQ(Play(), 2.0) << "with layer order it is never its own candidate";
}

// With layer order the highest layer below the first object's wins, guides
// ("__" names) above the rest; objects not lower than the first are passed over.
TEST_F(CheckObjectIntersectionActionTest, LayerOrderTakesTheTopmostLowerObject)
{
    Handle<GameObject> a = mGame.Box("A", {0, 0}, {20, 20}, 5);
    mGame.Box("Above", {1, 1}, {20, 20}, 6, "t");
    Handle<GameObject> three = mGame.Box("Three", {2, 2}, {20, 20}, 3, "t");
    Handle<GameObject> one = mGame.Box("One", {3, 3}, {20, 20}, 1, "t");
    Handle<GameObject> guide = mGame.Box("__Guide", {4, 4}, {20, 20}, 2, "t");
    mGame.Box("Four", {400, 0}, {20, 20}, 4, "t");  // higher, but not overlapping
    Handle<Check> check = Script(a, Check::kAnyTaggedObject);
    check->SetTag("t");
    check->SetRespectLayerOrder(true);
    check->SetChannel(6);
    struct Case {
        int32_t firstLayer;
        Handle<GameObject> found;
    };
    const Case cases[] = {{5, guide}, {3, guide}, {2, one}, {1, Handle<GameObject>()}};
    for (const Case& c : cases) {
        a->SetLayer(c.firstLayer);
        mGame.Current()->SetColorChannel(6, Handle<GameObject>());
        EXPECT_EQ(Play(), c.found.Valid() ? 1.0 : 2.0) << c.firstLayer;
        EXPECT_TRUE(mGame.Current()->GetColorChannel(6).Equal(c.found)) << c.firstLayer;
    }
    guide->SetEnabledFlag(false);
    a->SetLayer(5);
    EXPECT_EQ(Play(), 1.0);
    EXPECT_TRUE(mGame.Current()->GetColorChannel(6).Equal(three));
}

// The list form runs the sequence of the first test that overlaps, beside
// the enclosing sequence, which goes on in the same frame.
TEST_F(CheckObjectIntersectionActionTest, ListRunsTheFirstOverlappingTestsSequence)
{
    Handle<GameObject> a = mGame.Box("A", {0, 0});
    Handle<GameObject> far = mGame.Box("Far", {300, 0});
    Handle<GameObject> first = mGame.Box("First", {5, 3});
    Handle<GameObject> second = mGame.Box("Second", {3, 5});
    Handle<Check> check = Script(a, Check::kMultipleObjects);
    check->SetChannel(7);
    mGame.Mark(check->AddTest(far->GetIdentifier()), "Branch", "10");
    mGame.Mark(check->AddTest(first->GetIdentifier()), "Branch", "11");
    mGame.Mark(check->AddTest(second->GetIdentifier()), "Branch", "12");
    mGame.Mark(mScript, "After", "Branch");
    EXPECT_EQ(Play(), 11.0);
    EXPECT_EQ(mGame.ValueOf("After"), 11.0);
    EXPECT_TRUE(mGame.Current()->GetColorChannel(7).Equal(first));
    EXPECT_STREQ(check->GetSummary()->CString(), "If A overlaps with any of 3 objects...");
    first->SetEnabledFlag(false);
    second->SetEnabledFlag(false);
    EXPECT_EQ(Play(), 2.0) << "no test overlaps: the hidden not-overlapping branch runs";
}

TEST_F(CheckObjectIntersectionActionTest, WaitsForItsBranchAndLeavesARunningOneAlone)
{
    Handle<GameObject> a = mGame.Box("A", {0, 0});
    Handle<GameObject> b = mGame.Box("B", {5, 3});
    Handle<Check> check = Script(a, Check::kSpecificObject);
    check->GetSecond()->SetValue(b->GetIdentifier());
    check->SetChannel(5);
    PlayedActionScene::Append<KS::WaitAction>(check->GetOverlapActions())->SetSeconds(KS::ValueReference(0.6));
    mGame.Mark(mScript, "After", "1");
    mGame.Start(mScript);
    EXPECT_FALSE(check->Complete());
    EXPECT_EQ(mGame.ValueOf("After"), -1.0) << "the enclosing sequence waits";
    // Started again while the branch runs: nothing happens, the channel included.
    mGame.Current()->SetColorChannel(5, Handle<GameObject>());
    check->Run();
    EXPECT_FALSE(mGame.Current()->GetColorChannel(5).Valid());
    mGame.Frames(4);
    EXPECT_TRUE(check->Complete());
    EXPECT_EQ(mGame.ValueOf("After"), 1.0);
}

TEST_F(CheckObjectIntersectionActionTest, RoundTripsAndReadsTheRecordForm)
{
    Handle<GameObject> a = mGame.Box("A", {0, 0});
    Handle<GameObject> b = mGame.Box("B", {5, 3});
    Handle<Check> check = Script(a, Check::kMultipleObjects);
    check->SetTag(" Gem ");
    check->SetCompareTo(Check::kMultipleObjects);
    check->SetChannel(1024);
    check->SetRespectLayerOrder(true);
    mGame.Mark(check->AddTest(b->GetIdentifier()), "Branch", "7");
    Handle<KS::Archive> archive = mGame.Make<KS::Archive>();
    const int32_t entry = check->Serialize(archive, -1, false);
    Handle<Check> copy = mGame.Make<Check>();
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetFirst()->GetValue(), a->GetIdentifier());
    EXPECT_EQ(copy->GetCompareTo(), Check::kMultipleObjects);
    EXPECT_EQ(copy->GetChannel(), 1024);
    EXPECT_TRUE(copy->GetRespectLayerOrder());
    EXPECT_STREQ(copy->GetTag().CString(), "Gem");
    ASSERT_EQ(copy->GetTests().size(), 1u);
    EXPECT_EQ(copy->GetTests()[0].object->GetValue(), b->GetIdentifier());
    EXPECT_EQ(copy->GetTests()[0].sequence->GetActionCount(), 1);
    EXPECT_EQ(copy->GetOverlapActions()->GetActionCount(), 1);
    EXPECT_EQ(copy->GetNotOverlappingActions()->GetActionCount(), 1);

    // Without 'COTY' a stored tag means the tagged search.
    Handle<KS::Archive> tagged = mGame.Make<KS::Archive>();
    const uint8_t zero = 0;
    const int32_t bare = tagged->Add('ATCO', -1, &zero, 1, true);
    tagged->Add('OBJ1', bare, &zero, 1, true);
    tagged->Add('CTAG', bare, "Key", 4, true);
    Handle<Check> fresh = mGame.Make<Check>();
    fresh->Deserialize(tagged, bare);
    EXPECT_EQ(fresh->GetCompareTo(), Check::kAnyTaggedObject);
    EXPECT_STREQ(fresh->GetTag().CString(), "Key");

    // The record form: two references and the wait byte, the sequences as children.
    uint8_t record[Check::kRecordSize] = {};
    KS::StoreLittleEndian64(record, b->GetIdentifier());
    KS::StoreLittleEndian64(record + 8, a->GetIdentifier());
    record[16] = 1;
    Handle<KS::Archive> old = mGame.Make<KS::Archive>();
    const int32_t packed = old->Add('ATCO', -1, record, sizeof(record), true);
    check->GetOverlapActions()->Serialize(old, packed, false);
    const int32_t shorter = old->Add('ATCO', -1, record, sizeof(record) - 1, true);
    copy->Deserialize(old, packed);
    EXPECT_EQ(copy->GetFirst()->GetValue(), b->GetIdentifier());
    EXPECT_EQ(copy->GetSecond()->GetValue(), a->GetIdentifier());
    EXPECT_TRUE(copy->GetWait());
    EXPECT_EQ(copy->GetCompareTo(), Check::kSpecificObject);
    EXPECT_EQ(copy->GetChannel(), 0);
    EXPECT_STREQ(copy->GetTag().CString(), "");
    EXPECT_EQ(copy->GetOverlapActions()->GetActionCount(), 1);
    EXPECT_EQ(copy->GetNotOverlappingActions()->GetActionCount(), 0);
    EXPECT_EQ(copy->GetTests().size(), 1u) << "the record form leaves the tests alone";
    fresh->Deserialize(old, shorter);
    EXPECT_EQ(fresh->GetFirst()->GetValue(), 0u);
    EXPECT_EQ(fresh->GetCompareTo(), Check::kAnyTaggedObject) << "a short record changes nothing";

    // Saved again it is the tagged form with the loaded wait byte.
    Handle<KS::Archive> again = mGame.Make<KS::Archive>();
    const int32_t rewritten = copy->Serialize(again, -1, false);
    const int32_t wait = again->FindChildIDByType('WAIT', rewritten);
    ASSERT_GE(wait, 0);
    EXPECT_EQ(*KS::GetArchivePayload(*again, wait, 1), 1);
}

// Removing an element in the editor keeps each remaining test with its own
// sequence; a cell naming something that is no sequence gets a new empty one.
TEST_F(CheckObjectIntersectionActionTest, EditingTheListKeepsEachTestsSequence)
{
    Handle<GameObject> a = mGame.Box("A", {0, 0});
    Handle<Check> check = Script(a, Check::kMultipleObjects);
    Handle<ActionSequence> kept[3];
    for (Handle<ActionSequence>& sequence : kept) {
        sequence = check->AddTest(a->GetIdentifier());
    }
    KS::FieldInstance* cells = check->GetInfo(false);
    ASSERT_NE(cells, nullptr);
    KS::FieldInstance& objects = cells[5];
    KS::FieldInstance& actions = cells[6];
    ASSERT_EQ(actions.elementCount, 3);
    // The middle element removed: the last moves up.
    actions.value.elements[1] = actions.value.elements[2];
    objects.value.elements[1] = objects.value.elements[2];
    actions.elementCount = 2;
    objects.elementCount = 2;
    check->UpdateInfo(cells);
    ASSERT_EQ(check->GetTests().size(), 2u);
    EXPECT_TRUE(check->GetTests()[0].sequence.Equal(kept[0]));
    EXPECT_TRUE(check->GetTests()[1].sequence.Equal(kept[2]));

    // An object that is no sequence is refused.
    actions.value.elements[0].value.id = a.GetUniqueID();
    actions.elementCount = 1;
    objects.elementCount = 1;
    check->UpdateInfo(cells);
    ASSERT_EQ(check->GetTests().size(), 1u);
    ASSERT_TRUE(check->GetTests()[0].sequence.Valid());
    EXPECT_FALSE(check->GetTests()[0].sequence.Equal(kept[0]));
    EXPECT_EQ(check->GetTests()[0].sequence->GetActionCount(), 0);
}

} // namespace
