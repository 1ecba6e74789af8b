/*
 * Checks how a GameObject combines its local position, rotation and scale with those of its
 * parents, and how world values are turned back into local ones. Tables hold hand-worked
 * placements, Place writes them to objects, and the results are compared exactly where the numbers
 * allow it or through ExpectNear where rounding remains. Other tests pair two objects that should
 * end alike: one set through SetWorldTransform against one set value by value, then one whose
 * transform references were all handed out against one whose references were not. Positive angles
 * turn clockwise with y up, in degrees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SceneRoot.h"
#include "core/Archive.h"
#include "core/ArchiveTestSupport.h"
#include "core/Region.h"
#include "core/RootServices.h"
#include "scene/GameObject.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::ObjectInfo;
using KS::Region;
using KS::Vector2;

// Local values in the order the tables' brace lists give them. For an object without a parent they
// are the world values too.
struct Placement {
    Vector2 position;
    float rotation;
    Vector2 scale;
};

// Overwrites all three local values. Call it after SetParent, which keeps the world transform and
// so rewrites the local values it finds.
void Place(GameObject& object, const Placement& placement)
{
    object.SetLocalPosition(placement.position);
    object.SetLocalRotation(placement.rotation);
    object.SetLocalScale(placement.scale);
}

// The tolerance applies to each axis by itself, not to the distance between the points.
void ExpectNear(const Vector2& actual, const Vector2& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

class GameObjectTransformTest : public ::testing::Test {
protected:
    SceneRoot mRoot;
};

// A parent (a root) and its child. The positions sit far enough from 0 that
// the 1e-7 residues of cos 90 and sin 180 round away, so results are exact.
struct ChildCase {
    const char* name;
    Placement parent;
    Placement child;
    // Decides only whether the parent's rotation is added to the child's. The parent's rotation
    // turns the child's offset either way.
    bool inherit;
    Vector2 worldPosition;
    float worldRotation;
    Vector2 worldScale;
};

// The offset is scaled first, then turned, then added to the parent's position. In the negative
// rotation case (4, 1) scaled by (1, 2) is (4, 2), a turn by -90 makes it (-2, 4), and from (100,
// 100) that gives (98, 104). The two quarter turn cases differ only in the flag: both land on
// (100, -2), but the rotation is 15 without inheriting and 90 + 15 = 105 with it.
const ChildCase kChildCases[] = {
    {"unrotated parent scales the offset", {{10, 20}, 0, {3, 0.5f}}, {{2, 4}, 0, {1, 1}}, true, {16, 22}, 0, {3, 0.5f}},
    {"quarter turn, inherit off", {{100, 0}, 90, {2, 2}}, {{1, 0}, 15, {1, 1}}, false, {100, -2}, 15, {2, 2}},
    {"quarter turn, inherit on", {{100, 0}, 90, {2, 2}}, {{1, 0}, 15, {1, 1}}, true, {100, -2}, 105, {2, 2}},
    {"half turn", {{50, 50}, 180, {1, 1}}, {{3, 4}, 0, {1, 1}}, true, {47, 46}, 180, {1, 1}},
    {"scale before negative rotation", {{100, 100}, -90, {1, 2}}, {{4, 1}, 0, {1, 1}}, true, {98, 104}, -90, {1, 2}},
    {"scales multiply", {{0, 0}, 0, {2, 3}}, {{0, 0}, 0, {0.5f, 4}}, true, {0, 0}, 0, {1, 12}},
};

TEST_F(GameObjectTransformTest, ChildWorldValuesComeFromTheParent)
{
    for (const ChildCase& test : kChildCases) {
        Handle<GameObject> parent = mRoot.MakeObject();
        Handle<GameObject> child = mRoot.MakeObject();
        Place(*parent, test.parent);
        // Comes before the child is placed. The other way round, attaching would change the local
        // values just written.
        child->SetParent(parent, -1);
        child->SetInheritRotation(test.inherit);
        Place(*child, test.child);

        EXPECT_EQ(child->GetPosition(), test.worldPosition) << test.name;
        EXPECT_EQ(child->GetRotation(), test.worldRotation) << test.name;
        EXPECT_EQ(child->GetScale(), test.worldScale) << test.name;
        EXPECT_EQ(child->GetLocalPosition(), test.child.position) << test.name;
        // The way back turns and divides, so it gets a tolerance where the world values above are
        // compared exactly.
        ExpectNear(child->WorldToLocalSpace(child->GetPosition()), test.child.position, 1e-5f, test.name);
    }
}

// The parent's offset (0, 5) turned by the grandparent's 90 is (5, 0), which puts it at (105,
// 100). Its world rotation is then 180 and its world scale (2, 3), so the child's (1, 1) becomes
// (2, 3), then (-2, -3), and the child stands at (103, 97).
TEST_F(GameObjectTransformTest, WorldPositionUsesTheWholeChainWhateverTheInheritFlags)
{
    Handle<GameObject> grandparent = mRoot.MakeObject();
    Handle<GameObject> parent = mRoot.MakeObject();
    Handle<GameObject> child = mRoot.MakeObject();
    Place(*grandparent, {{100, 100}, 90, {2, 1}});
    parent->SetParent(grandparent, -1);
    Place(*parent, {{0, 5}, 90, {1, 3}});
    child->SetParent(parent, -1);
    Place(*child, {{1, 1}, 0, {1, 1}});

    EXPECT_EQ(parent->GetPosition(), (Vector2{105, 100}));
    EXPECT_EQ(child->GetPosition(), (Vector2{103, 97}));
    EXPECT_EQ(child->GetRotation(), 180.0f);
    EXPECT_EQ(child->GetScale(), (Vector2{2, 3}));

    // Without inheriting, the parent's own rotation no longer turns the
    // child's offset, but the grandparent's still reaches the child through it.
    parent->SetInheritRotation(false);
    EXPECT_EQ(parent->GetRotation(), 90.0f);
    child->SetInheritRotation(false);
    EXPECT_EQ(child->GetRotation(), 0.0f);
    // The scaled offset (2, 3) is now turned by 90 in total instead of 180, which makes it (3,
    // -2).
    EXPECT_EQ(child->GetPosition(), (Vector2{105 + 3, 100 - 2}));
}

// The two conversions are not inverses on a root. WorldToLocalSpace returns the point as it is,
// since the space around a root is the world, while LocalToWorldSpace adds the root's position to
// the point without applying its rotation of 45 or its scale of 2.
TEST_F(GameObjectTransformTest, ARootIsInTheWorldsSpace)
{
    Handle<GameObject> root = mRoot.MakeObject();
    Place(*root, {{10, 20}, 45, {2, 2}});
    EXPECT_EQ(root->GetPosition(), (Vector2{10, 20}));
    EXPECT_EQ(root->WorldToLocalSpace({15, 20}), (Vector2{15, 20}));
    EXPECT_EQ(root->LocalToWorldSpace(Vector2{1, 2}), (Vector2{11, 22}));
    EXPECT_EQ(root->GetRotation(), 45.0f);
    EXPECT_EQ(root->GetScale(), (Vector2{2, 2}));
}

// Each world setter takes the parent's share out before it stores the local value. With the parent
// turned by 30, a world rotation of 50 is stored as 20, but as 50 once inheriting is off. The
// world scale (3, 2) under (2, 4) is stored as (1.5, 0.5).
TEST_F(GameObjectTransformTest, WorldSettersConvertThroughTheParent)
{
    Handle<GameObject> parent = mRoot.MakeObject();
    Handle<GameObject> child = mRoot.MakeObject();
    Place(*parent, {{100, 100}, 0, {2, 4}});
    parent->SetLocalRotation(30.0f);
    child->SetParent(parent, -1);

    child->SetPosition({90, 120});
    ExpectNear(child->GetPosition(), {90, 120}, 1e-4f, "position");
    child->SetRotation(50.0f);
    EXPECT_EQ(child->GetLocalRotation(), 20.0f);
    EXPECT_EQ(child->GetRotation(), 50.0f);
    child->SetInheritRotation(false);
    child->SetRotation(50.0f);
    EXPECT_EQ(child->GetLocalRotation(), 50.0f);
    child->SetScale({3, 2});
    EXPECT_EQ(child->GetLocalScale(), (Vector2{1.5f, 0.5f}));
    EXPECT_EQ(child->GetScale(), (Vector2{3, 2}));
}

// The three world values set at once land where the three world setters put
// them, under every parent of the child cases (turned, scaled, collapsed).
TEST_F(GameObjectTransformTest, WorldTransformAtOnceMatchesTheThreeWorldSetters)
{
    const GameObject::WorldTransform target{{40, -30}, 75, {6, 1.5f}};
    std::vector<Placement> parents;
    for (const ChildCase& test : kChildCases) {
        parents.push_back(test.parent);
    }
    // The zero x scale cannot be divided out, so this parent checks that both ways treat a
    // collapsed axis alike.
    parents.push_back({{10, 10}, 30, {0, 2}});
    for (bool inherit : {true, false}) {
        for (const Placement& placement : parents) {
            Handle<GameObject> parent = mRoot.MakeObject();
            Place(*parent, placement);
            Handle<GameObject> atOnce = mRoot.MakeObject();
            Handle<GameObject> oneByOne = mRoot.MakeObject();
            // Both children get the same parent, flag and starting values, so any difference at
            // the end comes from the way the target was set.
            for (GameObject* child : {atOnce.Get(), oneByOne.Get()}) {
                child->SetParent(parent, -1);
                child->SetInheritRotation(inherit);
                Place(*child, {{1, 2}, 10, {1, 1}});
            }
            atOnce->SetWorldTransform(target);
            oneByOne->SetPosition(target.position);
            oneByOne->SetRotation(target.rotation);
            oneByOne->SetScale(target.scale);
            SCOPED_TRACE(inherit);
            ExpectNear(atOnce->GetLocalPosition(), oneByOne->GetLocalPosition(), 1e-4f, "local position");
            EXPECT_NEAR(atOnce->GetLocalRotation(), oneByOne->GetLocalRotation(), 1e-4f);
            ExpectNear(atOnce->GetLocalScale(), oneByOne->GetLocalScale(), 1e-5f, "local scale");
        }
    }
    // A root takes the values as they are.
    Handle<GameObject> root = mRoot.MakeObject();
    root->SetWorldTransform(target);
    EXPECT_EQ(root->GetLocalPosition(), target.position);
    EXPECT_EQ(root->GetLocalRotation(), target.rotation);
    EXPECT_EQ(root->GetLocalScale(), target.scale);
}

// A root with no value bound takes the three world values at once by an
// inline path of its own: it ends where the three world setters put it, with
// the same change stamps, whether a value moves, stays or moves too little to stamp.
struct RootCase {
    const char* name;
    Placement before;
    GameObject::WorldTransform target;
};

// The rows with tiny changes need starting values that can show them. A float near 30 cannot hold
// a step of 5e-9, so that row turns from 0, while 5.00005 is still distinct from 5 in a float.
const RootCase kRootCases[] = {
    {"unchanged", {{5, 6}, 30, {2, 3}}, {{5, 6}, 30, {2, 3}}},
    {"moved", {{5, 6}, 30, {2, 3}}, {{-7, 6}, 30, {2, 3}}},
    {"moved too little to stamp", {{5, 6}, 0, {2, 3}}, {{5.00005f, 6}, 0, {2, 3}}},
    {"turned", {{5, 6}, 30, {2, 3}}, {{5, 6}, -45, {2, 3}}},
    {"turned too little to stamp", {{5, 6}, 0, {2, 3}}, {{5, 6}, 5e-9f, {2, 3}}},
    {"scaled on one axis", {{5, 6}, 30, {2, 3}}, {{5, 6}, 30, {2, 0.25f}}},
    {"negative zeros", {{0, 0}, 0, {1, 1}}, {{-0.0f, 0}, -0.0f, {1, -0.0f}}},
    {"everything", {{5, 6}, 30, {2, 3}}, {{1e6f, -3.5f}, 720, {-1, 0}}},
};

TEST_F(GameObjectTransformTest, ARootsWorldTransformAtOnceMatchesTheThreeWorldSetters)
{
    for (const RootCase& test : kRootCases) {
        Handle<GameObject> atOnce = mRoot.MakeObject();
        Handle<GameObject> oneByOne = mRoot.MakeObject();
        Place(*atOnce, test.before);
        Place(*oneByOne, test.before);
        // Puts the writes below in a later frame than Place, so a stamp made by them differs from
        // one left by the setup.
        mRoot.AdvanceFrames(1);
        // The caller hands over the frame number here, while the single setters are given none. It
        // has to be the current frame for the stamps to agree.
        atOnce->SetWorldTransform(test.target, KS::RootServices::FrameNumberOf(mRoot.Pool()));
        oneByOne->SetPosition(test.target.position);
        oneByOne->SetRotation(test.target.rotation);
        oneByOne->SetScale(test.target.scale);
        SCOPED_TRACE(test.name);
        EXPECT_EQ(atOnce->GetLocalPosition(), oneByOne->GetLocalPosition());
        EXPECT_EQ(atOnce->GetLocalRotation(), oneByOne->GetLocalRotation());
        EXPECT_EQ(atOnce->GetLocalScale(), oneByOne->GetLocalScale());
        EXPECT_EQ(atOnce->GetPositionChangeFrame(), oneByOne->GetPositionChangeFrame());
        EXPECT_EQ(atOnce->GetRotationChangeFrame(), oneByOne->GetRotationChangeFrame());
        EXPECT_EQ(atOnce->GetScaleChangeFrame(), oneByOne->GetScaleChangeFrame());
    }
}

// A value equal to the current world one is not written back through the
// parent, where a round trip would leave a residue in the local value.
TEST_F(GameObjectTransformTest, WorldTransformAtOnceLeavesAnUnchangedValueAlone)
{
    Handle<GameObject> parent = mRoot.MakeObject();
    Place(*parent, {{100, 100}, 33, {3, 0.7f}});
    Handle<GameObject> child = mRoot.MakeObject();
    child->SetParent(parent, -1);
    Place(*child, {{1.1f, 2.3f}, 10, {1.3f, 1.7f}});
    // Taken from the object itself, so the rotation and scale passed back are exactly equal to the
    // current ones and only the position differs.
    const GameObject::WorldTransform world = child->GetWorldTransform();
    GameObject::WorldTransform moved = world;
    moved.position = {90, 80};
    child->SetWorldTransform(moved);
    // Exact on purpose: dividing the world scale by (3, 0.7) again could miss 1.3 or 1.7 by a
    // rounding step.
    EXPECT_EQ(child->GetLocalRotation(), 10.0f);
    EXPECT_EQ(child->GetLocalScale(), (Vector2{1.3f, 1.7f}));
    ExpectNear(child->GetPosition(), {90, 80}, 1e-3f, "moved");
}

// An axis on which the parent's scale is 0 skips the division. The point (13, 16) lies (3, 6) from
// the parent, which gives 3 left as it is and 6 / 2 = 3. In the same way the world scale (5, 4) is
// stored as (5, 2).
TEST_F(GameObjectTransformTest, ACollapsedParentAxisIsLeftUndivided)
{
    Handle<GameObject> parent = mRoot.MakeObject();
    Handle<GameObject> child = mRoot.MakeObject();
    Place(*parent, {{10, 10}, 0, {0, 2}});
    child->SetParent(parent, -1);

    EXPECT_EQ(child->WorldToLocalSpace({13, 16}), (Vector2{3, 3}));
    child->SetScale({5, 4});
    EXPECT_EQ(child->GetLocalScale(), (Vector2{5, 2}));
}

// Bounds of an object at (100, 100) turned by 90 with scale (2, 1).
struct BoundsCase {
    const char* name;
    // Scaled and turned with the object before it shifts the bounds: (1, 0) becomes (2, 0) and
    // then (0, -2).
    Vector2 pivotOffset;
    std::vector<Vector2> bounds;
    std::vector<Vector2> world;
};

// In the first case the corner (-1, -1) scales to (-2, -1), turns to (-1, 2) and lands on (99,
// 102). In the last case the scaled centroid is (2, 1), and it is not turned itself. The corner
// (0, 0) lies (-2, -1) from it, which turns to (-1, 2), so it ends at (100 + 2 - 1, 100 + 1 + 2) =
// (101, 103).
const BoundsCase kBoundsCases[] = {
    {"centred square, no pivot", {0, 0}, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}},
     {{99, 102}, {99, 98}, {101, 98}, {101, 102}}},
    {"centred square, pivot offset", {1, 0}, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}},
     {{99, 100}, {99, 96}, {101, 96}, {101, 100}}},
    {"off-centre square turns about its own centroid", {0, 0}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}},
     {{101, 103}, {101, 99}, {103, 99}, {103, 103}}},
};

TEST_F(GameObjectTransformTest, BoundsMapToTheWorldAndBack)
{
    for (const BoundsCase& test : kBoundsCases) {
        Handle<GameObject> object = mRoot.MakeObject();
        Place(*object, {{100, 100}, 90, {2, 1}});
        object->SetOffsetFromPivot(test.pivotOffset);
        object->SetBounds(Region{test.bounds});

        const Region world = object->LocalToWorldSpace(object->GetBounds());
        // Compares the corners in order, so the mapping must also keep the sequence of the points.
        EXPECT_EQ(world.points, test.world) << test.name;
        const Region back = object->WorldToLocalSpace(world);
        // Guards the loop, which indexes the expected corners by the size of the result.
        ASSERT_EQ(back.points.size(), test.bounds.size());
        for (size_t i = 0; i < back.points.size(); ++i) {
            ExpectNear(back.points[i], test.bounds[i], 1e-4f, test.name);
        }
    }
}

// The turned box spans 99 to 101 in x and 98 to 102 in y. Unturned it would span 98 to 102 and 99
// to 101, and the last two points tell these two apart. Empty bounds contain no point.
TEST_F(GameObjectTransformTest, PointInBoundsTestsTheWorldPolygon)
{
    Handle<GameObject> object = mRoot.MakeObject();
    Place(*object, {{100, 100}, 90, {2, 1}});
    EXPECT_FALSE(object->PointInBounds({100, 100}));  // no bounds yet
    object->SetBounds(Region{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}});

    EXPECT_TRUE(object->PointInBounds({100, 100}));
    EXPECT_TRUE(object->PointInBounds({100.5f, 101.5f}));  // inside the turned 2 x 4 box
    EXPECT_FALSE(object->PointInBounds({101.5f, 100}));    // inside the unturned one only
}

// SetParent works out new local values so that the world ones stay. Under the parent turned by 37,
// the rotation of 20 must be stored as -17 when inheriting and as 20 when not. Each pass ends with
// the child back at the root, so the second pass starts from nearly the same values as the first.
TEST_F(GameObjectTransformTest, ReparentingKeepsTheWorldTransform)
{
    Handle<GameObject> parent = mRoot.MakeObject();
    Handle<GameObject> child = mRoot.MakeObject();
    Place(*parent, {{40, -30}, 37, {2, 0.5f}});
    Place(*child, {{12, 7}, 20, {3, 1.5f}});

    for (bool inherit : {true, false}) {
        child->SetInheritRotation(inherit);
        child->SetParent(parent, -1);
        ExpectNear(child->GetPosition(), {12, 7}, 1e-4f, "under the parent");
        EXPECT_NEAR(child->GetRotation(), 20.0f, 1e-4f);
        ExpectNear(child->GetScale(), {3, 1.5f}, 1e-5f, "scale under the parent");
        EXPECT_EQ(child->GetParentIdentifier(), parent->GetIdentifier());

        child->SetParent(Handle<GameObject>(), -1);
        ExpectNear(child->GetPosition(), {12, 7}, 1e-4f, "back at the root");
        ExpectNear(child->GetLocalPosition(), {12, 7}, 1e-4f, "local at the root");
        EXPECT_NEAR(child->GetLocalRotation(), 20.0f, 1e-4f);
        ExpectNear(child->GetLocalScale(), {3, 1.5f}, 1e-5f, "scale at the root");
        // An identifier of 0 stands for no parent.
        EXPECT_EQ(child->GetParentIdentifier(), 0u);
    }
}

TEST_F(GameObjectTransformTest, SetOffsetFromPivotKeepsThePositionAndShiftsChildren)
{
    Handle<GameObject> parent = mRoot.MakeObject();
    Handle<GameObject> child = mRoot.MakeObject();
    Place(*parent, {{100, 100}, 90, {2, 2}});
    child->SetParent(parent, -1);
    Place(*child, {{1, 0}, 0, {1, 1}});
    ASSERT_EQ(child->GetPosition(), (Vector2{100, 98}));

    // The offset (1, 0) is (0, -2) in the world: scaled by 2, turned by 90.
    parent->SetOffsetFromPivot({1, 0});
    EXPECT_EQ(parent->GetPivotOffset(), (Vector2{1, 0}));
    EXPECT_EQ(parent->GetPosition(), (Vector2{100, 100}));
    ExpectNear(child->GetPosition(), {100, 96}, 1e-4f, "child");

    // An equal offset shifts nothing but is taken: a file keeps a zero's sign.
    parent->SetOffsetFromPivot({-0.0f, 0.0f});
    parent->SetOffsetFromPivot({0.0f, 0.0f});
    // signbit is needed because -0.0f == 0.0f, so a plain comparison would pass even if the second
    // call had been skipped as equal.
    EXPECT_FALSE(std::signbit(parent->GetPivotOffset().x));
}

// Moving the pivot changes the object's position, and its pivot offset must make up for that,
// through the object's rotation and scale. The first call, to the pivot's own place, must
// therefore leave the offset alone.
TEST_F(GameObjectTransformTest, MovePivotKeepsTheContentAndChildrenInPlace)
{
    Handle<GameObject> object = mRoot.MakeObject();
    Handle<GameObject> child = mRoot.MakeObject();
    Place(*object, {{100, 100}, 30, {2, 0.5f}});
    object->SetOffsetFromPivot({1, 2});
    object->SetBounds(Region{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}});
    child->SetParent(object, -1);
    Place(*child, {{3, 4}, 0, {1, 1}});

    object->MovePivot(object->GetPosition());
    ExpectNear(object->GetPivotOffset(), {1, 2}, 1e-5f, "pivot at its own position");

    // Both world values are taken before the pivot moves, to be compared with those after it.
    const Region worldBounds = object->LocalToWorldSpace(object->GetBounds());
    const Vector2 childPosition = child->GetPosition();
    object->MovePivot({90, 105});
    ExpectNear(object->GetPosition(), {90, 105}, 1e-4f, "position");
    ExpectNear(child->GetPosition(), childPosition, 1e-4f, "child");
    const Region moved = object->LocalToWorldSpace(object->GetBounds());
    for (size_t i = 0; i < moved.points.size(); ++i) {
        ExpectNear(moved.points[i], worldBounds.points[i], 1e-4f, "bounds");
    }
}

// Without rotation or scale the offset is the old position minus the new one: (10 - 12, 10 - 7) =
// (-2, 3).
TEST_F(GameObjectTransformTest, MovePivotOfAnUnturnedObjectIsExact)
{
    Handle<GameObject> object = mRoot.MakeObject();
    Place(*object, {{10, 10}, 0, {1, 1}});
    object->MovePivot({10, 10});
    EXPECT_EQ(object->GetPivotOffset(), Vector2::ZERO);
    object->MovePivot({12, 7});
    EXPECT_EQ(object->GetPivotOffset(), (Vector2{-2, 3}));
    EXPECT_EQ(object->GetPosition(), (Vector2{12, 7}));
}

} // namespace

namespace {

// An object keeps copies of its constant transform values beside its flags;
// one whose values were all handed out reads and writes them through the
// references alone. The same steps on both must give the same object.
struct CopyCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture and get what they need
    // as arguments. The second object is made anew for each run, and a case may use it as a
    // parent, as a source to load from or not at all.
    void (*steps)(GameObject& object, GameObject& parent, SceneRoot& root);
};

// A value bound to this identifier reads and writes the object's own local x instead of a number
// of its own.
constexpr uint64_t kLocalXProxy = GameObject::kFirstProxyVariable + 5;  // "This/Local X Position"

const CopyCase kCopyCases[] = {
    {"local setters",
     [](GameObject& object, GameObject&, SceneRoot& root) {
         object.SetLocalPosition({3.25f, -7.5f});
         root.AdvanceFrames(1);
         object.SetLocalRotation(33.0f);
         object.SetLocalScale({2.0f, 0.5f});
         // The position was stamped in the first frame and the other two values one frame later,
         // so the frames end as 0, 1 and 1. A stamp made here would turn the first into 1.
         object.SetLocalPosition({3.25f, -7.5f});  // unchanged: no stamp
     }},
    {"world setters under a turned parent",
     [](GameObject& object, GameObject& parent, SceneRoot& root) {
         parent.SetLocalPosition({100.0f, 50.0f});
         parent.SetLocalRotation(90.0f);
         parent.SetLocalScale({2.0f, 3.0f});
         object.SetParent(Handle<GameObject>(&parent), -1);
         root.AdvanceFrames(2);
         // From the parent this point lies at (-90, -30). Turning it back by 90 gives (30, -90),
         // and dividing by (2, 3) stores (15, -30). The two lines below store 45 - 90 = -45 and
         // (2, 2).
         object.SetPosition({10.0f, 20.0f});
         object.SetRotation(45.0f);
         object.SetScale({4.0f, 6.0f});
     }},
    {"the three world values at once, as a root",
     [](GameObject& object, GameObject&, SceneRoot& root) {
         root.AdvanceFrames(1);
         const int32_t frame = KS::RootServices::FrameNumberOf(root.Pool());
         object.SetWorldTransform({{5.0f, 6.0f}, 12.0f, {1.5f, 2.5f}}, frame);
         // Changes only the rotation and leaves out the frame argument, so both ways of calling
         // are covered.
         object.SetWorldTransform({{5.0f, 6.0f}, 13.0f, {1.5f, 2.5f}});
     }},
    {"one value of each pair handed out",
     [](GameObject& object, GameObject&, SceneRoot& root) {
         // Hands out y and the x scale but not x or the y scale, so the writes that follow must
         // serve a handed-out value and a copied one within the same pair.
         object.GetTransformValue(ObjectInfo::kY);
         object.GetTransformValue(ObjectInfo::kScaleX);
         object.SetLocalPosition({2.5f, -1.5f});
         object.SetLocalScale({0.5f, 4.0f});
         root.AdvanceFrames(1);
         object.SetLocalPosition({2.5f, 6.0f});
         object.SetWorldTransform({{1.0f, 6.0f}, 8.0f, {0.5f, 2.0f}});
     }},
    {"a value bound by UpdateInfo stops its copy",
     [](GameObject& object, GameObject&, SceneRoot&) {
         object.SetLocalPosition({1.0f, 2.0f});
         ObjectInfo info = object.GetInfo();
         // From here on y has no number of its own. A copy of y still in use would go on showing
         // the 2 set above.
         info.variableIdentifiers[ObjectInfo::kY] = kLocalXProxy;
         info.x = 9.0f;
         object.UpdateInfo(info);
         object.SetLocalPosition({4.0f, 8.0f});  // y writes local x through the proxy
     }},
    {"a value bound and then typed in again",
     [](GameObject& object, GameObject&, SceneRoot&) {
         ObjectInfo info = object.GetInfo();
         info.variableIdentifiers[ObjectInfo::kRotation] = kLocalXProxy;
         object.UpdateInfo(info);
         // An identifier of 0 unbinds the value, so the typed 21 must count again and the later
         // setter must write to the rotation rather than to local x.
         info.variableIdentifiers[ObjectInfo::kRotation] = 0;
         info.rotation = 21.0f;
         object.UpdateInfo(info);
         object.SetLocalRotation(22.0f);
     }},
    {"a reloaded record with a number no float holds",
     [](GameObject& object, GameObject& source, SceneRoot& root) {
         // Gives the object values of its own first, so that loading has something to replace.
         object.SetLocalPosition({1.0f, 1.0f});
         // The double 0.1 and its nearest float, about 0.1000000015, are different numbers. The
         // float getters cannot tell them apart, but the stored payloads compared later can.
         source.GetTransformValue(ObjectInfo::kX).UpdateIdentifierAndValue(0, 0, 0.1, root.Pool());
         source.SetLocalPosition({source.GetLocalPosition().x, 2.0f});
         Handle<KS::Archive> archive = root.Make<KS::Archive>();
         const int32_t record = source.Serialize(archive, -1, false);
         object.Deserialize(ReencodeArchive(archive, root.Pool()), record);
         object.SetLocalScale({3.0f, 3.0f});
     }},
};

// What the object shows of its transform, every value read the public way.
struct Shown {
    Vector2 local;
    float rotation;
    Vector2 scale;
    GameObject::WorldTransform world;
    // In the order position, rotation, scale.
    int32_t frames[3];
    // Filled only when ShowOf is asked to hand the references out; otherwise the entries keep
    // their default contents and compare equal.
    KS::ValueReference::Info stored[ObjectInfo::kTransformCount];
};

// Change frames count from start, the frame the steps began in; -1 for none.
Shown ShowOf(const GameObject& object, bool handOut, int32_t start)
{
    const int32_t stamps[] = {object.GetPositionChangeFrame(), object.GetRotationChangeFrame(),
                              object.GetScaleChangeFrame()};
    Shown shown{object.GetLocalPosition(), object.GetLocalRotation(), object.GetLocalScale(),
                object.GetWorldTransform(), {}, {}};
    for (int32_t i = 0; i < 3; ++i) {
        shown.frames[i] = stamps[i] == 0 ? -1 : stamps[i] - start;
    }
    // Taking the references changes how the object works from then on, so this comes after the
    // plain reads above.
    if (handOut) {
        for (int32_t i = 0; i < ObjectInfo::kTransformCount; ++i) {
            shown.stored[i] = object.GetTransformValue(ObjectInfo::TransformIndex(i)).SerializeToInfo();
        }
    }
    return shown;
}

// The stored identifier and payload are compared beside the visible values, because two references
// can show the same float and still hold different contents.
void ExpectSame(const Shown& a, const Shown& b, const std::string& what)
{
    EXPECT_EQ(a.local, b.local) << what;
    EXPECT_EQ(a.rotation, b.rotation) << what;
    EXPECT_EQ(a.scale, b.scale) << what;
    EXPECT_EQ(a.world.position, b.world.position) << what;
    EXPECT_EQ(a.world.rotation, b.world.rotation) << what;
    EXPECT_EQ(a.world.scale, b.world.scale) << what;
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a.frames[i], b.frames[i]) << what << ", frame " << i;
    }
    for (int32_t i = 0; i < ObjectInfo::kTransformCount; ++i) {
        EXPECT_EQ(a.stored[i].variableIdentifier, b.stored[i].variableIdentifier) << what << ", value " << i;
        EXPECT_EQ(a.stored[i].payload, b.stored[i].payload) << what << ", value " << i;
    }
}

TEST_F(GameObjectTransformTest, CopiedValuesReadAndWriteAsTheirReferences)
{
    for (const CopyCase& test : kCopyCases) {
        Handle<GameObject> copied = mRoot.MakeObject();
        Handle<GameObject> plain = mRoot.MakeObject();
        // Hands out every transform value before the steps run, which is the only difference
        // between the two objects.
        for (int32_t i = 0; i < ObjectInfo::kTransformCount; ++i) {
            plain->GetTransformValue(ObjectInfo::TransformIndex(i));
        }
        // Frames from 1, so a stamp of 0 is none.
        mRoot.AdvanceFrames(1);
        const int32_t copiedStart = KS::RootServices::FrameNumberOf(mRoot.Pool());
        test.steps(*copied, *mRoot.MakeObject(), mRoot);
        mRoot.AdvanceFrames(1);
        // The steps may advance frames, so the second run starts later than the first. Each run
        // keeps its own start, and the stamps are compared relative to it.
        const int32_t plainStart = KS::RootServices::FrameNumberOf(mRoot.Pool());
        test.steps(*plain, *mRoot.MakeObject(), mRoot);
        const std::string name = test.name;
        const ObjectInfo a = copied->GetInfo();
        const ObjectInfo b = plain->GetInfo();
        EXPECT_EQ(a.x, b.x) << name;
        EXPECT_EQ(a.y, b.y) << name;
        EXPECT_EQ(a.rotation, b.rotation) << name;
        EXPECT_EQ(a.scaleX, b.scaleX) << name;
        EXPECT_EQ(a.scaleY, b.scaleY) << name;
        // The pass without references has to come first. Once the next line has handed out all the
        // values, the object no longer reads through its copies, and the case would go untested.
        ExpectSame(ShowOf(*copied, false, copiedStart), ShowOf(*plain, false, plainStart), name + ", read");
        ExpectSame(ShowOf(*copied, true, copiedStart), ShowOf(*plain, true, plainStart), name + ", handed out");

        // A record written while copies served reads back as the plain one's.
        Handle<KS::Archive> archive = mRoot.Make<KS::Archive>();
        Handle<GameObject> again = mRoot.MakeObject();
        // A new object runs the steps again, because the earlier one has had its references handed
        // out and could no longer be written while its copies serve.
        copied = mRoot.MakeObject();
        test.steps(*copied, *mRoot.MakeObject(), mRoot);
        const int32_t record = copied->Serialize(archive, -1, false);
        ASSERT_TRUE(again->Deserialize(ReencodeArchive(archive, mRoot.Pool()), record)) << name;
        // Frames are not compared in this part, so the start of 0 has no effect.
        const Shown loaded = ShowOf(*again, true, 0);
        const Shown expected = ShowOf(*plain, true, 0);
        EXPECT_EQ(loaded.local, expected.local) << name;
        EXPECT_EQ(loaded.rotation, expected.rotation) << name;
        EXPECT_EQ(loaded.scale, expected.scale) << name;
        for (int32_t i = 0; i < ObjectInfo::kTransformCount; ++i) {
            EXPECT_EQ(loaded.stored[i].payload, expected.stored[i].payload) << name << ", loaded value " << i;
        }
    }
}

// Takes x through the object and rotation through a const view of it, each just once, and then
// writes by both kinds of setter. The references must stay valid and current throughout: in the
// first round x reads 3 and rotation reads 30. The object is a root, so world and local values
// agree.
TEST_F(GameObjectTransformTest, AHandedOutReferenceFollowsEveryLaterWrite)
{
    Handle<GameObject> object = mRoot.MakeObject();
    object->SetLocalPosition({1.0f, 2.0f});
    KS::ValueReference& x = object->GetTransformValue(ObjectInfo::kX);
    const GameObject& reader = *object;
    const KS::ValueReference& rotation = reader.GetTransformValue(ObjectInfo::kRotation);
    EXPECT_EQ(x.Get(mRoot.Pool()), 1.0);
    for (float step : {3.0f, 4.0f, 5.0f}) {
        object->SetLocalPosition({step, 0.0f});
        object->SetWorldTransform({{step, 0.0f}, step * 10.0f, {1.0f, 1.0f}}, 1);
        EXPECT_EQ(x.Get(mRoot.Pool()), double(step)) << step;
        EXPECT_EQ(rotation.Get(mRoot.Pool()), double(step * 10.0f)) << step;
    }
    // The other direction: a write through the reference must show in the object's getters and in
    // GetInfo, so no older copy of x may answer for it.
    x.Set(-6.0, mRoot.Pool());
    EXPECT_EQ(object->GetLocalPosition(), (Vector2{-6.0f, 0.0f}));
    EXPECT_EQ(object->GetInfo().x, -6.0f);
}

} // namespace
