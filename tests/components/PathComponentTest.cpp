/*
 * Exercises a spline path whose points are anchored to child objects: sampling it, editing its
 * points, noticing moves, and saving it. The scene builds a path from a list of positions, and the
 * tests then change it either through the component or by moving the child objects directly. Two
 * kinds of remembered state matter here: point positions cached within a frame, and the
 * spline-changed flag, which edits raise and the tests clear before checking a single step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "components/MotionScene.h"
#include "components/PathComponent.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::PathComponent;
using KS::SplinePoint;
using KS::Vector2;

void ExpectNear(const Vector2& actual, const Vector2& expected, const char* what = "")
{
    SCOPED_TRACE(what);
    constexpr float tolerance = 1e-4f;
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// The names of the objects the points anchor to, in path order.
std::vector<std::string> AnchorNames(KS::Scene& scene, const PathComponent& path)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < path.GetPointCount(); ++i) {
        Handle<GameObject> object = scene.FindObjectByReference(path.GetPoint(i)->GetAnchor());
        // An anchor that resolves to no object shows up as "?", so the list keeps one entry per
        // point and a lost object fails the comparison instead of shifting it.
        names.push_back(object.Valid() ? object->GetName()->CString() : "?");
    }
    return names;
}

TEST(PathComponentTest, PositionsOnThePathForEveryPointCountStayDefined)
{
    struct Case {
        const char* name;
        std::vector<Vector2> points;
        // Covers the whole path from 0 to 1, with an equal share for each segment: with three
        // points, 0.25 is the middle of the first segment and 0.5 is the second point.
        float t;
        Vector2 expected;
    };
    // Fewer than two points make no segment and read as (0, 0), not as the lone point. The curved
    // values fit a Catmull-Rom spline whose end points are repeated as outer neighbours. From 0 to
    // 100 at t = 0.25 this gives (25 + 18.75 - 3.125) / 2 = 20.3125. In the middle of the first of
    // two segments the weights are -1, 9, 9, -1 over 16: x = (900 - 100) / 16 = 50 and y = -100 /
    // 16 = -6.25.
    const Case cases[] = {
        {"no points", {}, 0.5f, {0, 0}},
        {"one point", {{5, 5}}, 0.0f, {0, 0}},
        {"one point at the end", {{5, 5}}, 1.0f, {0, 0}},
        {"two points: a straight segment", {{0, 0}, {100, 50}}, 0.5f, {50, 25}},
        {"two points at a quarter: uniform in t, not in length", {{0, 0}, {100, 0}}, 0.25f, {20.3125f, 0}},
        {"the start", {{1, 2}, {30, 40}, {70, -5}}, 0.0f, {1, 2}},
        {"exactly the last point", {{1, 2}, {30, 40}, {70, -5}}, 1.0f, {70, -5}},
        {"through the middle point", {{1, 2}, {30, 40}, {70, -5}}, 0.5f, {30, 40}},
        {"a curve between points", {{0, 0}, {100, 0}, {100, 100}}, 0.25f, {50.0f, -6.25f}},
        {"coincident points", {{7, 7}, {7, 7}, {7, 7}}, 0.3f, {7, 7}},
        {"t past the end clamps", {{0, 0}, {10, 0}}, 4.0f, {10, 0}},
        {"t before the start clamps", {{0, 0}, {10, 0}}, -3.0f, {0, 0}},
        {"t not a number reads the start", {{0, 0}, {10, 0}}, std::nanf(""), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionScene scene;
        Handle<PathComponent> path;
        scene.AddPath(c.points, &path);
        ExpectNear(path->GetPositionOnPath(c.t), c.expected);
    }
}

TEST(PathComponentTest, PointsAreEditedAsChildObjectsAndKeepAtLeastTwo)
{
    MotionScene scene(KS::AppRoot::kModeEditor);
    Handle<PathComponent> path;
    Handle<GameObject> object = scene.AddPath({{10, 20}}, &path);
    ASSERT_EQ(path->GetPointCount(), 1);
    EXPECT_STREQ(object->GetChildren()[0]->GetName()->CString(), "Spline Point");

    path->AddPoint(object);
    // A point added without a position lands 100 to the right of the last one: 10 + 100 = 110, at
    // the same y.
    ExpectNear(path->GetPoint(1)->GetPosition(), {110, 20});
    path->InsertPoint(object, 99, {0, 0});
    EXPECT_EQ(path->GetPointCount(), 3) << "an index past the children goes to the end";
    ExpectNear(path->GetPoint(2)->GetPosition(), {0, 0});

    path->RemovePoint(1);
    EXPECT_EQ(path->GetPointCount(), 2);
    // Indices 0 and 1 exist, but removing either would leave fewer than two points; 5 and -1 name
    // no point at all.
    for (int32_t refused : {0, 1, 5, -1}) {
        path->RemovePoint(refused);
        EXPECT_EQ(path->GetPointCount(), 2) << refused;
    }
    EXPECT_FALSE(path->GetPoint(2).Valid());
    EXPECT_FALSE(path->GetPoint(-1).Valid());

    Handle<PathComponent> empty;
    Handle<GameObject> bare = scene.AddPath({}, &empty);
    bare->SetLocalPosition({5.0f, -5.0f});
    empty->AddPoint(bare);
    ExpectNear(empty->GetPoint(0)->GetPosition(), {5, -5}, "without points, at the path object");
}

TEST(PathComponentTest, SetPointsDestroysTheSurplusAndMakesWhatIsMissing)
{
    MotionScene scene(KS::AppRoot::kModeEditor);
    Handle<PathComponent> path;
    Handle<GameObject> object = scene.AddPath({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, &path);
    const int32_t before = scene.Scene().GetObjectCount();
    path->SetPoints(object, {{10, 0}, {20, 0}});
    EXPECT_EQ(path->GetPointCount(), 2);
    EXPECT_EQ(object->GetChildCount(), 2);
    // The count falls by exactly the two surplus points, so their child objects leave the scene as
    // well as the path's list.
    EXPECT_EQ(scene.Scene().GetObjectCount(), before - 2);
    ExpectNear(path->GetPoint(1)->GetPosition(), {20, 0});

    path->SetPoints(object, {{10, 0}, {20, 0}, {30, 5}});
    EXPECT_EQ(object->GetChildCount(), 3);
    ExpectNear(path->GetPositionOnPath(1.0f), {30, 5});
    EXPECT_TRUE(path->GetSplineChanged());
}

TEST(PathComponentTest, UpdatePointsReordersFindsAndDropsWithoutTouchingObjects)
{
    MotionScene scene(KS::AppRoot::kModeEditor);
    Handle<PathComponent> path;
    Handle<GameObject> object = scene.AddPath({{0, 0}, {1, 0}, {2, 0}}, &path);
    std::vector<uint64_t> ids;
    for (int32_t i = 0; i < 3; ++i) {
        object->GetChildren()[size_t(i)]->GetName()->Set(std::string(1, char('A' + i)).c_str());
        ids.push_back(object->GetChildren()[size_t(i)]->GetIdentifier());
    }
    const Handle<SplinePoint> first = path->GetPoint(0);
    // Cleared first, so that the flag seen after UpdatePoints can only come from that call and not
    // from building the path.
    path->SetSplineChanged(false);

    path->UpdatePoints({ids[2], ids[0], ids[1]});
    EXPECT_EQ(AnchorNames(scene.Scene(), *path), (std::vector<std::string>{"C", "A", "B"}));
    // The point that was at index 0 belongs to A, which the new order puts at index 1. Handles
    // taken before a reorder therefore stay good, while indices do not.
    EXPECT_TRUE(path->GetPoint(1).Equal(first)) << "reordered, not made anew";
    EXPECT_TRUE(path->GetSplineChanged());

    path->SetSplineChanged(false);
    path->UpdatePoints({ids[2], ids[0], ids[1]});
    EXPECT_FALSE(path->GetSplineChanged()) << "the same order changes nothing";

    path->UpdatePoints({ids[1]});
    EXPECT_EQ(AnchorNames(scene.Scene(), *path), (std::vector<std::string>{"B"}));
    EXPECT_EQ(object->GetChildCount(), 3) << "dropped points keep their objects";
}

TEST(PathComponentTest, OnlyAMoveBeyondTheToleranceOrANewCountCountsAsMoved)
{
    MotionScene scene;
    Handle<PathComponent> path;
    Handle<GameObject> object = scene.AddPath({{0, 0}, {10, 0}}, &path);
    EXPECT_TRUE(path->DidSplinePointsMove()) << "first call: the count is new";
    EXPECT_FALSE(path->DidSplinePointsMove());
    Handle<GameObject> second = object->GetChildren()[1];
    second->SetLocalPosition({10.03f, 0.0f});
    EXPECT_FALSE(path->DidSplinePointsMove()) << "0.03 is within the tolerance";
    // The 0.03 move was not recorded, so this one is measured from 10 and counts as 0.04. Measured
    // from 10.03 it would be just 0.01 and go unnoticed, and a slow drift could then escape for
    // good.
    second->SetLocalPosition({10.04f, 0.0f});
    EXPECT_TRUE(path->DidSplinePointsMove());
    EXPECT_FALSE(path->DidSplinePointsMove()) << "the new position was recorded";
}

TEST(PathComponentTest, PointPositionsAreReadOnceAFrameUnlessTheSplineChanges)
{
    MotionScene scene;
    Handle<PathComponent> path;
    Handle<GameObject> object = scene.AddPath({{0, 0}, {10, 0}}, &path);
    ExpectNear(path->GetPointPosition(1), {10, 0});
    // Moving the child object directly does not tell the path, so the cached position stands until
    // the next frame or until the spline is marked as changed.
    object->GetChildren()[1]->SetLocalPosition({20.0f, 0.0f});
    ExpectNear(path->GetPointPosition(1), {10, 0}, "cached within the frame");
    scene.Run(1);
    ExpectNear(path->GetPointPosition(1), {20, 0}, "read again in the next frame");
    object->GetChildren()[1]->SetLocalPosition({30.0f, 0.0f});
    path->SetSplineChanged(true);
    ExpectNear(path->GetPointPosition(1), {30, 0}, "a changed spline forgets the cache");
    // An index past the last point reads as (0, 0).
    ExpectNear(path->GetPointPosition(5), {0, 0});
}

TEST(PathComponentTest, SavedPathsKeepTheirPointsAndDrawingAndListAtMost256Names)
{
    MotionScene scene(KS::AppRoot::kModeEditor);
    std::vector<Vector2> points;
    for (int32_t i = 0; i < 300; ++i) {
        points.push_back({float(i), float(i % 7)});
    }
    Handle<PathComponent> path;
    scene.AddPath(points, &path);
    path->SetDraw(true);
    path->SetThickness(KS::ValueReference(4.0));
    path->SetColor({1, 0, 0, 1});

    KS::FieldInstance* cells = path->GetInfo(false);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells[0].elementCapacity, PathComponent::kMaxListedPoints);
    EXPECT_EQ(cells[0].elementCount, 256) << "the cell never holds more than it has room for";
    EXPECT_STREQ(cells[0].value.elements[255].value.text, "Spline Point");

    // Stands in for a user's edit: the new number goes into the thickness cell, and the modified
    // mark goes with it before UpdateInfo takes the cells back.
    cells[2].value.floatValue = 6.0f;
    cells[2].modified = 1;
    path->SetSplineChanged(false);
    path->UpdateInfo(cells);
    EXPECT_TRUE(path->GetSplineChanged()) << "a new thickness rebuilds the line";
    EXPECT_DOUBLE_EQ(path->GetThickness().Get(scene.Pool()), 6.0);

    Handle<KS::Archive> archive = scene.Make<KS::Archive>();
    const int32_t entry = path->Serialize(archive, -1, false);
    Handle<PathComponent> copy = scene.Make<PathComponent>();
    copy->Deserialize(archive, entry);
    // The limit of 256 applies to the listed names alone; saving and loading carry all 300 points.
    EXPECT_EQ(copy->GetPointCount(), 300);
    ExpectNear(copy->GetPointPosition(299), {299, 299 % 7});
    EXPECT_TRUE(copy->GetDraw());
    EXPECT_EQ(copy->GetColor(), (KS::Color{1, 0, 0, 1}));
    EXPECT_TRUE(copy->GetSplineChanged());

    // An entry from before drawing settings: not drawn, 1 wide, black.
    const uint8_t zero = 0;
    const int32_t bare = archive->Add('PTHC', -1, &zero, 1, true);
    // The entry is read into the copy that already holds 300 points and a red, drawn line. The
    // values below must therefore come from the load itself, which has to replace old state and
    // not just fill in what the entry contains.
    copy->Deserialize(archive, bare);
    EXPECT_EQ(copy->GetPointCount(), 0);
    EXPECT_FALSE(copy->GetDraw());
    EXPECT_DOUBLE_EQ(copy->GetThickness().Get(scene.Pool()), 1.0);
    EXPECT_EQ(copy->GetColor(), KS::Color::BLACK);
}

} // namespace
