/*
 * Checks how Tab moves the keyboard focus between objects in a scene, and which scripts run when
 * it does. Objects are boxes with a focusable component, chained by the identifiers of their next
 * and previous neighbours. The first Tab chooses by position; later ones follow the chain from the
 * focused object. The second fixture adds logging scripts to each object, so the order of lost and
 * acquired actions can be compared as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/FocusableComponent.h"
#include "components/InteractionScene.h"

namespace {

using KS::FocusableComponent;
using KS::GameObject;
using KS::Handle;
using KS::Vector2;

class FocusProcessorTest : public ::testing::Test {
protected:
    Handle<GameObject> AddFocusable(const Vector2& position, Handle<FocusableComponent>* focusable = nullptr)
    {
        return mScene.AddBoxWith<FocusableComponent>(position, 10, 0, focusable);
    }
    // Links both ways if the target has a focusable; towards a plain box the link is one-way. The
    // source must have a focusable, since it is used without a check.
    static void Link(const Handle<GameObject>& from, const Handle<GameObject>& to)
    {
        from->GetComponent<FocusableComponent>()->SetNeighbour(FocusableComponent::kNext, to->GetIdentifier());
        if (Handle<FocusableComponent> back = to->GetComponent<FocusableComponent>(); back.Valid()) {
            back->SetNeighbour(FocusableComponent::kPrevious, from->GetIdentifier());
        }
    }
    uint64_t Focused() const { return mScene.Focus().GetFocusedIdentifier(); }

    InteractionScene mScene;
};

// The first Tab takes the greatest world y, and among level objects the left-most.
TEST_F(FocusProcessorTest, TheFirstTabFocusesTheTopmostThenLeftmostFocusable)
{
    struct Case {
        Vector2 a, b;
        char expected;
    };
    // In the third case the heights differ by only 0.000005 and count as level, so b wins by its
    // smaller x; an exact comparison would choose a.
    for (const Case& c : {Case{{0, 100}, {50, 300}, 'b'}, Case{{50, 300}, {10, 300}, 'b'},
                          Case{{50, 1.000005f}, {10, 1}, 'b'}, Case{{-40, 500}, {50, 300}, 'a'}}) {
        // Each case needs a scene of its own, because a focus left from the case before would make
        // Tab follow neighbours instead of choosing by position.
        InteractionScene scene;
        Handle<GameObject> a = scene.AddBoxWith<FocusableComponent>(c.a, 10);
        Handle<GameObject> b = scene.AddBoxWith<FocusableComponent>(c.b, 10);
        scene.Tab();
        EXPECT_EQ(scene.Focus().GetFocusedIdentifier(), (c.expected == 'a' ? a : b)->GetIdentifier())
            << c.a.x << "," << c.a.y << " / " << c.b.x << "," << c.b.y;
    }
}

TEST_F(FocusProcessorTest, TabAndShiftTabFollowTheNeighbours)
{
    Handle<GameObject> first = AddFocusable({0, 300});
    Handle<GameObject> second = AddFocusable({0, 200});
    Handle<GameObject> third = AddFocusable({0, 100});
    Link(first, second);
    Link(second, third);
    mScene.Tab();
    EXPECT_EQ(Focused(), first->GetIdentifier());
    mScene.Tab();
    mScene.Tab();
    EXPECT_EQ(Focused(), third->GetIdentifier());
    mScene.Tab();
    EXPECT_EQ(Focused(), third->GetIdentifier()) << "no next neighbour: the focus stays";
    // Shift+Tab goes back through the previous neighbour, which Link set along with the next one.
    mScene.Tab(true);
    EXPECT_EQ(Focused(), second->GetIdentifier());

    // Holding Tab moves once; nothing moves without Tab going down.
    mScene.KeyDown(KS::kKeyTab);
    mScene.Frames(3);
    mScene.KeyUp(KS::kKeyTab);
    mScene.Frame();
    EXPECT_EQ(Focused(), third->GetIdentifier());
}

TEST_F(FocusProcessorTest, NeighboursThatCannotTakeFocusLeaveItOrEndTheChain)
{
    Handle<GameObject> start = AddFocusable({0, 300});
    Handle<GameObject> plain = mScene.AddBox({0, 100}, 10);
    // An identifier that belongs to no object in the scene.
    start->GetComponent<FocusableComponent>()->SetNeighbour(FocusableComponent::kNext, 0x123456789ull);
    mScene.Tab();
    ASSERT_EQ(Focused(), start->GetIdentifier());
    mScene.Tab();
    EXPECT_EQ(Focused(), start->GetIdentifier()) << "an identifier that names no object changes nothing";

    // A neighbour without a focusable takes the focus, and then Tab does nothing.
    Link(start, plain);
    // Link has replaced the unknown identifier with that of the plain box.
    mScene.Tab();
    EXPECT_EQ(Focused(), plain->GetIdentifier());
    // The plain box has no neighbours to follow, and as something is focused already, the choice
    // by position does not start over either.
    mScene.Tab();
    EXPECT_EQ(Focused(), plain->GetIdentifier());
}

TEST_F(FocusProcessorTest, ADisabledFocusableCanTakeTheFirstFocus)
{
    Handle<GameObject> hidden = AddFocusable({0, 500});
    AddFocusable({0, 100});
    // The disabled object is the higher one, so it wins by position alone: the enabled flag plays
    // no part in the first choice.
    hidden->SetEnabledFlag(false);
    mScene.Tab();
    EXPECT_EQ(Focused(), hidden->GetIdentifier());
}

} // namespace

namespace {

class FocusScriptsTest : public FocusProcessorTest {
protected:
    // Gives the object one script for gaining and one for losing the focus, each logging under the
    // object's name. The last argument is passed on to both scripts and controls when they finish.
    Handle<GameObject> AddScripted(const Vector2& position, const std::string& name, int32_t finishAfter = 0)
    {
        Handle<FocusableComponent> focusable;
        Handle<GameObject> object = AddFocusable(position, &focusable);
        mScene.Script(focusable->GetAcquiredActions(), name + " acquired", finishAfter);
        mScene.Script(focusable->GetLostActions(), name + " lost", finishAfter);
        return object;
    }
};

TEST_F(FocusScriptsTest, MovingTheFocusRunsLostThenAcquired)
{
    Handle<GameObject> a = AddScripted({0, 300}, "a");
    Handle<GameObject> b = AddScripted({0, 100}, "b");
    Link(a, b);
    mScene.Tab();
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"a acquired: Acquired Focus (Focus)"}));
    // TakeLog also empties the log, so this step compares only its own entries. The old object
    // must log its loss before the new one logs its gain.
    mScene.Tab();
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"a lost: Lost Focus (Focus)", "b acquired: Acquired Focus (Focus)"}));

    // A neighbour without a focusable: the old one loses the focus, nothing acquires it.
    Handle<GameObject> plain = mScene.AddBox({0, 0}, 10);
    // The plain box is not a candidate for scripts, so the log shows the loss alone.
    Link(b, plain);
    mScene.Tab();
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"b lost: Lost Focus (Focus)"}));
}

TEST_F(FocusScriptsTest, ARunningFocusSequenceIsNotStartedAgain)
{
    // With -1 the scripts never finish, so each action sequence is still running when its turn
    // comes again.
    Handle<GameObject> a = AddScripted({0, 300}, "a", -1);
    Handle<GameObject> b = AddScripted({0, 100}, "b", -1);
    Link(a, b);
    Link(b, a);
    // The focus goes a, b, a, b. The third Tab logs b's loss but not a's second gain, and the
    // fourth logs nothing, because those sequences are still running. The focus itself moves all
    // the same.
    mScene.Tab();
    mScene.Tab();
    mScene.Tab();
    mScene.Tab();
    EXPECT_EQ(Focused(), b->GetIdentifier());
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"a acquired: Acquired Focus (Focus)", "a lost: Lost Focus (Focus)",
                                                          "b acquired: Acquired Focus (Focus)",
                                                          "b lost: Lost Focus (Focus)"}));
}

} // namespace
