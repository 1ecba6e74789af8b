#include <gtest/gtest.h>

#include "components/ClickableComponent.h"
#include "components/InteractionScene.h"
#include "components/MouseTargetFinder.h"
#include "core/TimeManager.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::Vector2;

// The finder remembers world boxes between picks; every change of what an
// object covers must reach the next pick, in the same frame or a later one.
// The object's own uncached bounds test is the judge.
class MouseTargetFinderTest : public ::testing::Test {
protected:
    MouseTargetFinderTest() { mObject = mScene.AddBoxWith<KS::ClickableComponent>({100, 100}, 10); }

    bool Hits(const Vector2& point) { return mFinder.Find(mScene.Scene(), point, &mScene.Input()).Equal(mObject); }
    void NextFrame() const { KS::RootServices(mScene.Pool()).Get<KS::TimeManager>()->AdvanceFrameButNotTime(); }
    // Picks over a grid around the object agree with its bounds, and some hit.
    void ExpectPicksFollowTheBounds(const char* step)
    {
        SCOPED_TRACE(step);
        const Vector2 centre = mObject->GetPosition();
        int hits = 0;
        for (float dx = -60; dx <= 60; dx += 5) {
            for (float dy = -60; dy <= 60; dy += 5) {
                const Vector2 point = centre + Vector2{dx, dy};
                const bool inside = mObject->PointInBounds(point);
                EXPECT_EQ(Hits(point), inside) << point.x << ", " << point.y;
                hits += inside ? 1 : 0;
            }
        }
        EXPECT_GT(hits, 0);
    }

    InteractionScene mScene;
    KS::MouseTargetFinder mFinder;
    Handle<GameObject> mObject;
};

TEST_F(MouseTargetFinderTest, ChangesReachTheNextPickInTheSameFrameAndLater)
{
    for (bool sameFrame : {true, false}) {
        SCOPED_TRACE(sameFrame ? "same frame" : "next frame");
        auto step = [&] {
            if (!sameFrame) {
                NextFrame();
            }
        };
        NextFrame();
        ExpectPicksFollowTheBounds("at rest");
        const Vector2 before = mObject->GetPosition();
        step();
        mObject->SetPosition(before + Vector2{200, 0});
        EXPECT_FALSE(Hits(before));
        ExpectPicksFollowTheBounds("moved");
        step();
        mObject->SetBounds(KS::Region{{{-50, -10}, {-50, 10}, {10, 10}, {10, -10}}});
        ExpectPicksFollowTheBounds("new bounds");
        step();
        mObject->SetLocalRotation(sameFrame ? 90.0f : 30.0f);
        ExpectPicksFollowTheBounds("turned");
        step();
        mObject->SetLocalScale({2.0f, 0.5f});
        ExpectPicksFollowTheBounds("scaled");
        step();
        mObject->SetOffsetFromPivot({15, 5});
        ExpectPicksFollowTheBounds("pivot moved");
        step();
        // A parent's move carries the child.
        Handle<GameObject> parent = mScene.AddBox({0, 0}, 1);
        mObject->SetParent(parent, 0);
        parent->SetPosition({-100, 200});
        ExpectPicksFollowTheBounds("carried by the parent");
        mObject->SetParent(Handle<GameObject>(), 0);
        mScene.Scene().RemoveObject(parent);
        mObject->SetPosition({100, 100});
        mObject->SetLocalRotation(0);
        mObject->SetLocalScale({1, 1});
    }
}

TEST_F(MouseTargetFinderTest, AnEntryThatNamesAnotherObjectIsMeasuredAgain)
{
    NextFrame();
    ASSERT_TRUE(Hits({100, 100}));
    // Its clickable gone, the object is no candidate; a new one takes its entry.
    mObject->DestroyComponent(0);
    Handle<GameObject> other = mScene.AddBoxWith<KS::ClickableComponent>({400, 400}, 10);
    EXPECT_FALSE(mFinder.Find(mScene.Scene(), {100, 100}, &mScene.Input()).Valid());
    EXPECT_TRUE(mFinder.Find(mScene.Scene(), {400, 400}, &mScene.Input()).Equal(other));
}

} // namespace
