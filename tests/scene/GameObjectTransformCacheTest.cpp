/*
 * Compares the world bounds that a GameObjectTransformCache returns with bounds computed straight
 * from the object, after changes to the object, its parent or variables bound to their transforms.
 * The build count tells a rebuilt record from a reused one, and the address of a record tells
 * whether it stayed in place. The first five tests ask caches they own, while the last two work
 * through the scene, with its point query and the cache it holds. Table steps run in order on the
 * same objects, so each step starts from the state the earlier ones left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Region.h"
#include "scene/GameObjectTransformCache.h"
#include "scene/SceneTestSupport.h"

using namespace SceneTest;

namespace {

using KS::GameObjectTransformCache;
using KS::Region;
using KS::Vector2;

// The corners run from -1 to 1 on both axes, so the square is 2 wide and centred on the origin.
// Scaled by 0.25 it reaches 0.25 to each side.
const Region kUnitSquare{{{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}}};

// Members are built in the order they are declared: mScene comes from mRoot and mObject is added
// to *mScene, so moving one above its source would use it before it exists. Destruction runs the
// other way, mCache first and mRoot last.
class GameObjectTransformCacheTest : public ::testing::Test {
protected:
    // The world bounds the object has now, made without any cache.
    Region Fresh(const Handle<GameObject>& object) const { return object->LocalToWorldSpace(object->GetBounds()); }

    SceneTestRoot mRoot{KS::AppRoot::kModePlayer};
    Handle<Scene> mScene = mRoot.Make<Scene>();
    Handle<GameObject> mObject = mRoot.AddObject(*mScene);
    GameObjectTransformCache mCache;
};

// Each step changes one input of the world bounds and must cost exactly one build. More would mean
// wasted work, and none would mean a stale record. The parent steps leave mObject itself
// untouched, so the cache has to notice changes further up the chain.
TEST_F(GameObjectTransformCacheTest, EveryChangeTheWorldBoundsDependOnMakesTheRecordAgain)
{
    Handle<GameObject> parent = mRoot.AddObject(*mScene);
    ASSERT_TRUE(mScene->ChangeParent(mObject, parent, -1));
    mObject->SetBounds(kUnitSquare);
    // Every step happens within one frame, so no change frame tells them apart.
    const struct {
        const char* change;
        std::function<void()> apply;
    } steps[] = {
        {"position (10, 0)", [&] { mObject->SetLocalPosition({10.0f, 0.0f}); }},
        {"position (0, 1), which a summed key confuses with (10, 0)", [&] { mObject->SetLocalPosition({0.0f, 1.0f}); }},
        {"rotation", [&] { mObject->SetLocalRotation(30.0f); }},
        {"scale", [&] { mObject->SetLocalScale({2.0f, 0.5f}); }},
        {"bounds", [&] { mObject->SetBounds(kUnitSquare.ApplyScale({3.0f, 3.0f})); }},
        {"bounds again in the same frame", [&] { mObject->SetBounds(kUnitSquare.ApplyOffset({5.0f, 0.0f})); }},
        {"pivot offset", [&] { mObject->SetOffsetFromPivot({4.0f, -2.0f}); }},
        {"parent moved", [&] { parent->SetLocalPosition({-7.0f, 3.0f}); }},
        {"parent turned", [&] { parent->SetLocalRotation(90.0f); }},
        {"bounds emptied", [&] { mObject->SetBounds(Region{}); }},
    };
    // Fills the cache before the loop. Without it the first step would count the object's first
    // build, which happens whatever the step changes.
    ASSERT_NE(mCache.GetCachedTransform(mObject), nullptr);
    for (const auto& step : steps) {
        step.apply();
        // Read after the change and just before the query, so the difference below belongs to this
        // one query.
        const uint64_t builds = mCache.GetBuildCount();
        const GameObjectTransformCache::CachedTransformRecord* record = mCache.GetCachedTransform(mObject);
        // The last step empties the bounds, and even then a valid object must have a record.
        ASSERT_NE(record, nullptr) << step.change;
        EXPECT_EQ(mCache.GetBuildCount(), builds + 1) << step.change;
        // Fresh goes to the object directly, so it neither uses the cached value nor adds to the
        // build count.
        EXPECT_EQ(record->bounds, Fresh(mObject)) << step.change;
        EXPECT_EQ(record->position, mObject->GetPosition()) << step.change;
        EXPECT_EQ(record->rotation, mObject->GetRotation()) << step.change;
        EXPECT_EQ(record->scale, mObject->GetScale()) << step.change;
    }
}

// Checks reuse by address as well as by count: a query on an unchanged object must return the same
// record pointer and leave the build count at 1. A null handle gives nullptr and builds nothing.
TEST_F(GameObjectTransformCacheTest, AnUnchangedObjectKeepsItsRecordAndInvalidHandlesHaveNone)
{
    mObject->SetBounds(kUnitSquare);
    mObject->SetLocalPosition({3.0f, 4.0f});
    const GameObjectTransformCache::CachedTransformRecord* first = mCache.GetCachedTransform(mObject);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mCache.GetBuildCount(), 1u);
    // Setting the values the object already has changes nothing the record was made from.
    mObject->SetLocalPosition({3.0f, 4.0f});
    mObject->SetBounds(kUnitSquare);
    for (int query = 0; query < 3; ++query) {
        EXPECT_EQ(mCache.GetCachedTransform(mObject), first);
    }
    EXPECT_EQ(mCache.GetBuildCount(), 1u) << "the record is reused, not made again";
    // With no rotation and a scale of 1 the square only shifts, so its corners run from (2, 3) to
    // (4, 5).
    EXPECT_EQ(first->bounds, kUnitSquare.ApplyOffset({3.0f, 4.0f}));
    EXPECT_EQ(mCache.GetCachedTransform(Handle<GameObject>()), nullptr);
    EXPECT_EQ(mCache.GetBuildCount(), 1u);
}

// The two objects differ only in their bounds, so a lookup by identifier alone would mix them up.
// The first object is asked again at the end to show that the copy's record did not replace its
// own.
TEST_F(GameObjectTransformCacheTest, TwoObjectsSharingAnIdentifierEachGetTheirOwnBounds)
{
    // Copies hold their original's identifier until they are individualized.
    Handle<GameObject> copy = mRoot.AddObject(*mScene);
    copy->SetIdentifier(mObject->GetIdentifier());
    mObject->SetBounds(kUnitSquare);
    copy->SetBounds(kUnitSquare.ApplyScale({2.0f, 2.0f}));
    EXPECT_EQ(mCache.GetCachedTransform(mObject)->bounds, Fresh(mObject));
    EXPECT_EQ(mCache.GetCachedTransform(copy)->bounds, Fresh(copy));
    EXPECT_EQ(mCache.GetCachedTransform(mObject)->bounds, Fresh(mObject));
}

// Variables feed the transform here, so a cache that compared change frames alone would miss these
// steps. Drift drives the object's x and Turn drives the first parent's rotation.
TEST(GameObjectTransformCacheBindingTest, ChangesThatStampNothingStillGiveFreshBounds)
{
    SceneTestRoot root{KS::AppRoot::kModePlayer};
    Handle<Scene> scene = root.MakeCurrentScene();
    ASSERT_TRUE(scene.Valid());
    Handle<GameObject> parent = root.AddObject(*scene);
    Handle<GameObject> other = root.AddObject(*scene);
    Handle<GameObject> object = root.AddObject(*scene);
    other->SetLocalPosition({50.0f, 0.0f});
    other->SetLocalScale({2.0f, 2.0f});
    ASSERT_TRUE(scene->ChangeParent(object, parent, -1));
    object->SetBounds(kUnitSquare);
    // Transform values bound to variables move the objects without any change stamp.
    const int32_t pool = root.Pool();
    const uint64_t drift = object->GetVariables()->Create("Drift", 0.0);
    object->GetTransformValue(KS::ObjectInfo::kX).UpdateIdentifierAndValue(drift, object->GetIdentifier(), 0.0, pool);
    const uint64_t turn = parent->GetVariables()->Create("Turn", 0.0);
    parent->GetTransformValue(KS::ObjectInfo::kRotation)
        .UpdateIdentifierAndValue(turn, parent->GetIdentifier(), 0.0, pool);
    const struct {
        // The label is also tested by the loop: one that starts with "old parent" marks a step
        // that must leave the bounds as they are.
        const char* change;
        // An ASSERT that fails inside one of these functions returns from that function only, so
        // the loop still goes on to its comparisons.
        std::function<void()> apply;
    } steps[] = {
        {"own bound variable", [&] { object->GetVariables()->UpdateValue(drift, 6.0); }},
        {"parent's bound variable", [&] { parent->GetVariables()->UpdateValue(turn, 45.0); }},
        {"re-parented under a scaled parent", [&] { ASSERT_TRUE(scene->ChangeParent(object, other, -1)); }},
        {"new parent moved", [&] { other->SetLocalPosition({-20.0f, 5.0f}); }},
        {"old parent's variable, no longer the parent", [&] { parent->GetVariables()->UpdateValue(turn, 10.0); }},
        {"own bound variable again", [&] { object->GetVariables()->UpdateValue(drift, -3.0); }},
    };
    GameObjectTransformCache cache;
    ASSERT_NE(cache.GetCachedTransform(object), nullptr);
    for (const auto& step : steps) {
        // Copied by value, because the query after the step may refill the record this came from.
        const Region before = cache.GetCachedTransform(object)->bounds;
        step.apply();
        const Region fresh = object->LocalToWorldSpace(object->GetBounds());
        EXPECT_EQ(cache.GetCachedTransform(object)->bounds, fresh) << step.change;
        // rfind with position 0 is a prefix test. The bounds must differ after each step except
        // the "old parent" one, which proves that the other steps really moved something.
        EXPECT_EQ(before == fresh, std::string(step.change).rfind("old parent", 0) == 0) << step.change;
    }
}

// Grows two caches side by side and checks that record pointers survive the growth. The caches are
// asked in turn about the same objects, so a change noted by one must not be hidden from the
// other.
TEST_F(GameObjectTransformCacheTest, RecordsStayPutAndTwoCachesAskedInTurnEachKeepTheirOwn)
{
    mObject->SetBounds(kUnitSquare);
    const GameObjectTransformCache::CachedTransformRecord* first = mCache.GetCachedTransform(mObject);
    ASSERT_NE(first, nullptr);
    GameObjectTransformCache other;
    std::vector<Handle<GameObject>> more;
    for (int32_t i = 0; i < 300; ++i) {
        more.push_back(mRoot.AddObject(*mScene));
        more.back()->SetLocalPosition({float(i), 0.0f});
        more.back()->SetBounds(kUnitSquare);
        ASSERT_NE(mCache.GetCachedTransform(more.back()), nullptr);
        ASSERT_NE(other.GetCachedTransform(more.back()), nullptr);
        ASSERT_NE(other.GetCachedTransform(mObject), nullptr);
    }
    // The first record was neither moved by the records added after it nor handed to another object.
    EXPECT_EQ(mCache.GetCachedTransform(mObject), first);
    EXPECT_EQ(first->bounds, Fresh(mObject));
    // Both counts are taken once every object has a record, so the loop below must add nothing to
    // either.
    const uint64_t builds = mCache.GetBuildCount();
    const uint64_t otherBuilds = other.GetBuildCount();
    for (const Handle<GameObject>& object : more) {
        EXPECT_EQ(mCache.GetCachedTransform(object)->bounds, Fresh(object));
        EXPECT_EQ(other.GetCachedTransform(object)->bounds, Fresh(object));
    }
    EXPECT_EQ(mCache.GetBuildCount(), builds) << "asking the other cache made no record stale";
    EXPECT_EQ(other.GetBuildCount(), otherBuilds);
    // One change has to reach both caches. If the first query used up a shared sign of change, the
    // second cache would return the old square.
    more.front()->SetBounds(kUnitSquare.ApplyScale({2.0f, 2.0f}));
    EXPECT_EQ(mCache.GetCachedTransform(more.front())->bounds, Fresh(more.front()));
    EXPECT_EQ(other.GetCachedTransform(more.front())->bounds, Fresh(more.front()));
    EXPECT_EQ(mCache.GetCachedTransform(mObject)->bounds, Fresh(mObject));
}

// In the second move the missed point is the place the object has just left, so an old position
// still in use would find it there. The same vector serves every query uncleared, so the empty
// checks also need each query to replace its contents.
TEST_F(GameObjectTransformCacheTest, ThePointQueryFollowsMovesAndBoundsChangesBetweenQueries)
{
    mObject->SetBounds(kUnitSquare.ApplyScale({0.25f, 0.25f}));
    std::vector<Handle<GameObject>> found;
    const struct {
        Vector2 position;
        Vector2 hit;
        Vector2 miss;
    } moves[] = {
        {{10.0f, 0.0f}, {10.0f, 0.0f}, {0.0f, 1.0f}},
        {{0.0f, 1.0f}, {0.0f, 1.0f}, {10.0f, 0.0f}},
    };
    for (const auto& move : moves) {
        mObject->SetLocalPosition(move.position);
        mScene->FindObjectsByPoint(move.hit, found);
        EXPECT_EQ(found.size(), 1u) << move.position.x;
        mScene->FindObjectsByPoint(move.miss, found);
        EXPECT_TRUE(found.empty()) << move.position.x;
    }
    // The object stands at (0, 1), so these bounds are centred on (20, 1). The object's own
    // position now lies outside them.
    mObject->SetBounds(kUnitSquare.ApplyOffset({20.0f, 0.0f}));
    mScene->FindObjectsByPoint({0.0f, 1.0f}, found);
    EXPECT_TRUE(found.empty());
    mScene->FindObjectsByPoint({20.0f, 1.0f}, found);
    EXPECT_EQ(found.size(), 1u);
}

} // namespace

// A game that spawns and destroys while it senses keeps as many records as
// it has objects: a removed object's record goes and its slot is used again.
TEST_F(GameObjectTransformCacheTest, RemovedObjectsLeaveTheScenesCache)
{
    GameObjectTransformCache& cache = mScene->GetTransformCache();
    for (int round = 0; round < 100; ++round) {
        Handle<GameObject> parent = mRoot.AddObject(*mScene);
        Handle<GameObject> child = mRoot.AddObject(*mScene);
        ASSERT_TRUE(mScene->ChangeParent(child, parent, -1));
        child->SetBounds(kUnitSquare);
        // Set after ChangeParent, so that this is the final local value. The parent was never
        // moved, so x is the round number in the world too.
        child->SetLocalPosition({float(round), 0.0f});
        const GameObjectTransformCache::CachedTransformRecord* record = cache.GetCachedTransform(child);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->Contains({float(round), 0.5f})) << "a reused slot holds the new object's bounds";
        // Gives the parent a record as well, so the removal has two records to drop.
        cache.GetCachedTransform(parent);
        // Only the parent is removed by name; the child's record must go with it, or the count at
        // the end would not be 0.
        mScene->RemoveObject(parent);
    }
    EXPECT_EQ(cache.GetRecordCount(), 0u) << "the removed parents took their children's records along";
}
