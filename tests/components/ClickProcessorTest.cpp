/*
 * Moves a simulated mouse over boxes in a scene and checks which object the click processor takes
 * as hovered and which as pressed. The hovered one depends on the components, layers, enabled
 * flags and exclusive receivers of what lies under the mouse. The pressed one is set by a press
 * over an object and kept apart from the hover, until the release or until that object is
 * disabled. The tests first move, then press, running a frame each time, before they read the
 * processor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/ButtonComponent.h"
#include "components/ClickProcessor.h"
#include "components/ClickableComponent.h"
#include "components/DraggableComponent.h"
#include "components/InteractionScene.h"
#include "components/RenderImageComponent.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::Vector2;

class ClickProcessorTest : public ::testing::Test {
protected:
    KS::ClickProcessor& Clicks() const { return *mScene.Processor<KS::ClickProcessor>(); }
    // An identifier of 0 means that nothing is hovered.
    uint64_t Hovered() const { return Clicks().GetHoveredIdentifier(); }

    InteractionScene mScene;
};

// What lies over a clickable decides whether the mouse reaches it: objects
// without a mouse component let it through, a button or draggable does not.
TEST_F(ClickProcessorTest, TheTopmostMouseObjectIsTheTarget)
{
    struct Case {
        const char* above;  // the component of the object on layer 5 over the clickable on layer 1
        bool reachesBelow;
    };
    for (const Case& c : {Case{"image", true}, Case{"none", true}, Case{"button", false}, Case{"draggable", false},
                          Case{"clickable", false}}) {
        SCOPED_TRACE(c.above);
        // Each case has a scene of its own, so boxes left by an earlier case cannot cover the
        // point.
        InteractionScene scene;
        Handle<GameObject> below = scene.AddBoxWith<KS::ClickableComponent>({100, 100}, 20, 1);
        Handle<GameObject> above = scene.AddBox({100, 100}, 20, 5);
        const std::string kind = c.above;
        // The "none" case matches no branch and leaves the upper box without a component.
        if (kind == "image") {
            above->AddComponent<KS::RenderImageComponent>();
        } else if (kind == "button") {
            above->AddComponent<KS::ButtonComponent>();
        } else if (kind == "draggable") {
            above->AddComponent<KS::DraggableComponent>();
        } else if (kind == "clickable") {
            above->AddComponent<KS::ClickableComponent>();
        }
        scene.MoveAndFrame({105, 95});
        const uint64_t expected = c.reachesBelow ? below->GetIdentifier() : above->GetIdentifier();
        EXPECT_EQ(scene.Processor<KS::ClickProcessor>()->GetHoveredIdentifier(), expected);
    }
}

TEST_F(ClickProcessorTest, LayersOrderOverlappingClickablesAndDisabledOnesAreSkipped)
{
    Handle<GameObject> low = mScene.AddBoxWith<KS::ClickableComponent>({100, 100}, 30, 2);
    Handle<GameObject> high = mScene.AddBoxWith<KS::ClickableComponent>({110, 100}, 30, 7);
    Handle<GameObject> level = mScene.AddBoxWith<KS::ClickableComponent>({90, 100}, 30, 2);
    // The boxes are centred at x = 90, 100 and 110, so this point lies on all three and the layer
    // alone decides: 7 beats 2.
    mScene.MoveAndFrame({100, 100});
    EXPECT_EQ(Hovered(), high->GetIdentifier());

    // On layer 0 this box drops below the other two, which tie on layer 2.
    high->SetLayer(0);
    mScene.MoveAndFrame({100, 101});
    EXPECT_EQ(Hovered(), low->GetIdentifier()) << "equal layers: the earlier object";

    Handle<GameObject> parent = mScene.AddBox({0, 0}, 1);
    // The parent's own box is far from the mouse, so it matters only through its enabled flag. The
    // child's flag stays on, yet the child is passed over and the next box on layer 2 is hit.
    low->SetParent(parent, 0);
    parent->SetEnabledFlag(false);
    mScene.MoveAndFrame({100, 100});
    EXPECT_EQ(Hovered(), level->GetIdentifier()) << "an object under a disabled parent is not hit";

    // Editor guides ("__" names) sort above every layer.
    high->GetName()->Set("__Guide");
    // The box is still on layer 0, so it is the name that lifts it over the box on layer 2.
    mScene.MoveAndFrame({100, 101});
    EXPECT_EQ(Hovered(), high->GetIdentifier());

    mScene.MoveAndFrame({500, 500});
    EXPECT_EQ(Hovered(), 0u);
}

TEST_F(ClickProcessorTest, ThePressedObjectIsKeptUntilTheRelease)
{
    Handle<GameObject> a = mScene.AddBoxWith<KS::ClickableComponent>({100, 100}, 20);
    Handle<GameObject> b = mScene.AddBoxWith<KS::ClickableComponent>({200, 100}, 20);
    mScene.MoveAndFrame({100, 100});
    mScene.PressAndFrame();
    EXPECT_TRUE(Clicks().GetPressedObject().Equal(a));
    mScene.MoveAndFrame({200, 100});
    EXPECT_TRUE(Clicks().GetPressedObject().Equal(a)) << "moving off keeps the press";
    // Hover and press are separate states: the hover has gone on to b while a is still pressed.
    EXPECT_EQ(Hovered(), b->GetIdentifier());
    // This release happens over b, not over the pressed object, and still ends the press.
    mScene.ReleaseAndFrame();
    EXPECT_FALSE(Clicks().GetPressedObject().Valid());

    // A press outside every object presses nothing.
    mScene.MoveAndFrame({400, 400});
    mScene.PressAndFrame();
    EXPECT_FALSE(Clicks().GetPressedObject().Valid());
    mScene.ReleaseAndFrame();

    // Disabling the pressed object forgets the press while the button is still held.
    mScene.MoveAndFrame({100, 100});
    mScene.PressAndFrame();
    ASSERT_TRUE(Clicks().GetPressedObject().Equal(a));
    a->SetEnabledFlag(false);
    // No release is sent before this frame, so the press is dropped because of the disabled object
    // alone.
    mScene.Frame();
    EXPECT_FALSE(Clicks().GetPressedObject().Valid());
}

TEST_F(ClickProcessorTest, ExclusiveReceiversAloneCanBeTargetsAndNeverPress)
{
    Handle<GameObject> high = mScene.AddBoxWith<KS::ClickableComponent>({100, 100}, 20, 5);
    Handle<GameObject> low = mScene.AddBoxWith<KS::ClickableComponent>({100, 100}, 20, 1);
    // Of two boxes at the same place only the one on the lower layer is listed, so without the
    // list the other would be hit.
    mScene.Input().AddExclusiveMouseReceiver(low->GetIdentifier());
    mScene.MoveAndFrame({100, 100});
    EXPECT_EQ(Hovered(), low->GetIdentifier()) << "the receiver is hit through the object above it";
    mScene.PressAndFrame();
    EXPECT_FALSE(Clicks().GetPressedObject().Valid()) << "presses read false while receivers are listed";

    mScene.Input().AddExclusiveMouseReceiver(0xDEADBEEF);
    // The receiver is removed while the other entry stays, so the list is not empty but names
    // neither box. Both are under the mouse and neither is hovered.
    mScene.Input().RemoveExclusiveMouseReceiver(low->GetIdentifier());
    mScene.MoveAndFrame({100, 101});
    EXPECT_EQ(Hovered(), 0u) << "the block sentinel lets no object be hit";
    (void)high;
}

} // namespace
