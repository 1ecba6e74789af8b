/*
 * Drives path editing through simulated mouse input and editor commands, then compares handles,
 * point objects, bounds and undo results. Each test builds its path with AddPath, which empties
 * the undo history, selects the path and runs a frame, so the step undone later is the edit under
 * test. Input and commands take effect over frames, hence the RunFrames calls between an action
 * and its checks. Edits end in a round trip that compares the serialized scene after undo and
 * after redo.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/SelectionCommands.h"
#include "components/PathComponent.h"
#include "editor/PathProcessor.h"
#include "scene/Scene.h"
#include "scene/SplinePoint.h"
#include "StageFixture.h"

namespace {

class PathProcessorTest : public StageFixture {
protected:
    // A path object at the origin with points at the given world positions.
    KS::Handle<KS::GameObject> AddPath(const std::vector<KS::Vector2>& points)
    {
        KS::Handle<KS::GameObject> path = mRoot.AddObject("Path", 0, 0);
        mPath = path->AddComponent<KS::PathComponent>();
        mPath->SetPoints(path, points);
        // The inherited accessor hides the global undo command, which the round-trip helper
        // therefore calls as ::Undo().
        Undo().FlushCheckpoints();
        Selection().SetSelection(path);
        mRoot.RunFrames(1);
        return path;
    }

    KS::PathProcessor& Processor() const
    {
        return SceneProcessor<KS::PathProcessor>(KS::ComponentProcessor::kPhaseFollow, "PathProcessor");
    }

    KS::Vector2 Point(int32_t index) const { return mPath->GetPoint(index)->GetPosition(); }

    void DoubleClickAt(KS::Vector2 stage)
    {
        mInput.MoveTo(stage);
        mInput.Click(stage);
        mRoot.RunFrames(1);
        // The second press and release are sent apart, with a frame between them, and only this
        // release passes true.
        mInput.Press(stage);
        mRoot.RunFrames(1);
        mInput.Release(stage, true);
        mRoot.RunFrames(1);
    }

    // The points follow their objects in the editor's next frame.
    void ExpectRoundTripAfterFrames(const std::string& before, const std::string& after)
    {
        ::Undo();
        mRoot.RunFrames(1);
        EXPECT_EQ("", EditorTestRoot::Difference(before, mRoot.SerializedScene())) << "after undo";
        ::Redo();
        mRoot.RunFrames(1);
        EXPECT_EQ("", EditorTestRoot::Difference(after, mRoot.SerializedScene())) << "after redo";
    }

    // Set by AddPath, which must run before Point() is used; a later AddPath replaces it.
    KS::Handle<KS::PathComponent> mPath;
};

TEST_F(PathProcessorTest, TheBoundsFitFifteenUnitsAroundThePointsAndHandlesSitOnThem)
{
    KS::Handle<KS::GameObject> path = AddPath({{-50, 0}, {50, 20}, {100, -40}});
    const KS::Region bounds = path->GetBounds();
    ASSERT_EQ(4u, bounds.points.size());
    // Lowest x and y less 15: -50 - 15 = -65 and -40 - 15 = -55. The opposite corner adds 15 to
    // the highest, 100 and 20.
    EXPECT_EQ(KS::Vector2(-65, -55), bounds.points[0]);
    EXPECT_EQ(KS::Vector2(115, 35), bounds.points[2]);
    ASSERT_GE(Processor().GetHandles().size(), 3u);
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(Processor().GetHandles()[size_t(k)]->GetEnabled());
        EXPECT_EQ(Point(k), WorldPosition(Processor().GetHandles()[size_t(k)]));
    }
    SetZoomTool();
    mRoot.RunFrames(1);
    EXPECT_FALSE(Processor().GetHandles()[0]->GetEnabled()) << "hidden under other tools";
}

TEST_F(PathProcessorTest, ADoubleClickInsertsWhereThePathPassesNearestAndUndoTakesItOut)
{
    struct Case {
        std::vector<KS::Vector2> points;
        KS::Vector2 click;
        int32_t index;
    };
    // With three points the index is the ceiling of 2t: a click at x = 199 has t near 0.995, so
    // 1.99 gives 2 and the new point goes before the last one.
    const Case cases[] = {
        {{{0, 0}}, {5, 5}, 1},                                  // one point: appended
        {{{0, 0}, {100, 0}, {200, 0}}, {-5, 0}, 0},             // nearest the start
        {{{0, 0}, {100, 0}, {200, 0}}, {60, 1}, 1},             // t = 0.3: ceiling of 2 times 0.3
        {{{0, 0}, {100, 0}, {200, 0}}, {199, 1}, 2},            // near the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mRoot.RunFrames(1);
        KS::Handle<KS::GameObject> path = AddPath(c.points);
        const std::string before = mRoot.SerializedScene();
        // Asked before the double click, while the path still has only its original points.
        EXPECT_EQ(c.index, KS::PathProcessor::InsertionIndex(*path, *mPath, c.click));
        DoubleClickAt(c.click);
        ASSERT_EQ(int32_t(c.points.size()) + 1, mPath->GetPointCount());
        EXPECT_EQ(c.click, Point(c.index));
        EXPECT_EQ("Create Path Point Object", LastStep());
        EXPECT_TRUE(Selection().IsSelected(path));
        // The argument is serialized before the helper runs its undo, so it holds the scene with
        // the point inserted.
        ExpectRoundTripAfterFrames(before, mRoot.SerializedScene());
    }
}

TEST_F(PathProcessorTest, DraggingAPointHandleMovesItsChildAndUndoPutsItBack)
{
    KS::Handle<KS::GameObject> path = AddPath({{0, 0}, {100, 0}, {200, 0}});
    const std::string before = mRoot.SerializedScene();
    KS::Handle<KS::GameObject> handle = Processor().GetHandles()[1];
    mInput.Press({100, 0});
    mRoot.RunFrames(1);
    for (const KS::Vector2 to : {KS::Vector2{110, 20}, KS::Vector2{120, 40}, KS::Vector2{130, 60}}) {
        mInput.DragTo(to);
        mRoot.RunFrames(1);
    }
    // Read before the release, so the checks compare the point with where the handle really was,
    // not with the pointer.
    const KS::Vector2 held = WorldPosition(handle);
    mInput.Release({130, 60});
    mRoot.RunFrames(1);
    // Without this, a handle that never left (100, 0) would pass the equality checks below.
    ASSERT_GT(held.y, 20.0f);
    EXPECT_EQ(held, Point(1));
    EXPECT_EQ(held, WorldPosition(path->GetChildren()[1]));
    EXPECT_EQ(KS::Vector2(0, 0), WorldPosition(path)) << "the path object stays";
    // The bounds fitted before the drag reached only y = 0 + 15 = 15, below the 20 that held.y has
    // passed.
    EXPECT_GT(path->GetBounds().points[2].y, held.y) << "the bounds were refitted";
    EXPECT_EQ("Drag Control", LastStep());
    ExpectRoundTripAfterFrames(before, mRoot.SerializedScene());
}

TEST_F(PathProcessorTest, APointChildMovedByACommandRefitsTheBoundsInTheNextFrame)
{
    KS::Handle<KS::GameObject> path = AddPath({{0, 0}, {100, 0}, {200, 0}});
    const std::string before = mRoot.SerializedScene();
    const uint64_t point = path->GetChildren()[0]->GetUniqueID();
    ObjectInfo info{};
    DescribeObject(&info, point);
    info.x = -100.0f;
    UpdateObjectInfo(point, info);
    // Closes the move's step, so the round trip undoes it as a whole.
    CloseUndoCheckpoint();
    mRoot.RunFrames(1);
    // The moved point is now the leftmost: -100 - 15 = -115, and 0 - 15 = -15 for y.
    EXPECT_EQ(KS::Vector2(-115, -15), path->GetBounds().points[0]) << "the flag the move set refitted them";
    ExpectRoundTripAfterFrames(before, mRoot.SerializedScene());
}

} // namespace
