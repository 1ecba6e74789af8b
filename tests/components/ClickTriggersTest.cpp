/*
 * Plays mouse gestures as lists of step words and compares the sequences that ran, in exact order,
 * with an expected log. ClickTriggers builds two scripted objects, turns each step into at most
 * one change of the scene and then runs one frame. The table cases cover press, release and hover
 * rules between the two objects. The later tests add longer sequences to see triggers dropped, and
 * overlap two boxes to see which one hears a click.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "components/ClickableComponent.h"
#include "components/InteractionScene.h"

namespace {

using KS::ClickableComponent;
using KS::GameObject;
using KS::Handle;
using KS::Vector2;

// Indexed by trigger number, so the order has to follow the trigger constants. A trigger added
// without a label would leave a null entry here, which AddClickObject must not append to a string.
const char* const kTriggerLabels[ClickableComponent::kTriggerCount] = {
    "Click", "DoubleClick", "ButtonDown", "ButtonUp", "HoverOn", "HoverOff", "Drag",
};

// Objects A and B side by side, each with one clickable per trigger in
// trigger order, every sequence noting "A.Click: <run name> (<tag>)".
class ClickTriggers {
public:
    // With half size 20 the boxes span x 80 to 120 and 280 to 320, so one mouse position never
    // touches both.
    ClickTriggers()
    {
        mObjects["A"] = AddClickObject("A", {100, 100});
        mObjects["B"] = AddClickObject("B", {300, 100});
    }

    // One frame per step: "A", "B" or "off" moves there; "down", "up" and
    // "double" press and release; "disable A" and "receiver A" change A;
    // "still" feeds nothing.
    std::vector<std::string> Play(const std::vector<std::string>& steps)
    {
        // A step that matches no branch still runs its frame. That is how "still" works, and a
        // misspelt step would behave the same way.
        for (const std::string& step : steps) {
            if (step == "A" || step == "B") {
                // Three right and two down or up of the centre is well inside the half size of 20:
                // for A this is (103, 102).
                mScene.MoveTo(mObjects[step]->GetPosition() + Vector2{3, 2});
            } else if (step == "off") {
                mScene.MoveTo({600, 500});
            } else if (step == "down") {
                mScene.Press();
            } else if (step == "up" || step == "double") {
                // The flag marks the release as the second of a double click; the "DoubleClick"
                // case expects Click and then DoubleClick from this one release.
                mScene.Release(step == "double");
            } else if (step == "disable A") {
                mObjects["A"]->SetEnabledFlag(false);
            } else if (step == "receiver A") {
                // Only the object's identifier is listed, so B is shut out as well: the
                // "ExclusiveReceiver" case passes over B without a hover.
                mScene.Input().AddExclusiveMouseReceiver(mObjects["A"]->GetIdentifier());
            }
            mScene.Frame();
        }
        // Taking the log also empties it, so a second Play returns only what its own steps caused.
        return mScene.TakeLog();
    }

    InteractionScene mScene;
    std::map<std::string, Handle<GameObject>> mObjects;
    // Keyed by object and trigger label, so a test can add another sequence to one clickable's
    // actions.
    std::map<std::string, Handle<ClickableComponent>> mClickables;  // "A.HoverOn"...

private:
    Handle<GameObject> AddClickObject(const std::string& name, const Vector2& at)
    {
        Handle<GameObject> object = mScene.AddBox(at, 20, 1);
        for (int32_t trigger = 0; trigger < ClickableComponent::kTriggerCount; ++trigger) {
            Handle<ClickableComponent> clickable = object->AddComponent<ClickableComponent>();
            clickable->SetTrigger(trigger);
            const std::string label = name + "." + kTriggerLabels[trigger];
            mScene.Script(clickable->GetActions(), label);
            mClickables[label] = clickable;
            // Only the drag clickable has start and end actions. They log under their own labels,
            // as in "A.DragStart", because "A.Drag" already names the sequence that runs during
            // the movement.
            if (trigger == ClickableComponent::kDrag) {
                mScene.Script(clickable->GetDragStartActions(), name + ".DragStart");
                mScene.Script(clickable->GetDragEndActions(), name + ".DragEnd");
            }
        }
        return object;
    }
};

// The name becomes the test's suffix, so it has to be unique and made of letters and digits. The
// expected list is the whole log, so an extra, missing or reordered entry fails the case.
struct TriggerCase {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> expected;
};

class ClickTriggersTest : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(ClickTriggersTest, RunsTheClickablesOfTheTrigger)
{
    ClickTriggers triggers;
    // Puts the mouse off both objects first and throws that log away, so the first "A" step is a
    // real entry into A.
    triggers.Play({"off"});
    EXPECT_EQ(triggers.Play(GetParam().steps), GetParam().expected);
}

// In "PressOnAReleaseOnB" the "B" step moves while the button is held: B gains the hover before A
// loses it, then A's drag runs. The "up" step gives B its button up, then ends A's drag and gives
// A its own button up, with no click for either. "PressOutsideReleaseOnA" is the reverse: A hears
// the button up but neither button down nor click.
INSTANTIATE_TEST_SUITE_P(
    Mouse, ClickTriggersTest,
    ::testing::Values(
        TriggerCase{"ClickInPlace",
                    {"A", "down", "up"},
                    {"A.HoverOn: Hover On (Click)", "A.ButtonDown: Button Down (Click)",
                     "A.DragStart: Drag Start (Drag)", "A.Click: Click (Click)", "A.ButtonUp: Button Up (Click)",
                     "A.DragEnd: Drag End (Drag)"}},
        // Released elsewhere: no click, but button up on both and drags while held.
        TriggerCase{"PressOnAReleaseOnB",
                    {"A", "down", "B", "up"},
                    {"A.HoverOn: Hover On (Click)", "A.ButtonDown: Button Down (Click)",
                     "A.DragStart: Drag Start (Drag)", "B.HoverOn: Hover On (Click)", "A.HoverOff: Hover Off (Click)",
                     "A.Drag: Drag (Click)", "B.ButtonUp: Button Up (Click)", "A.DragEnd: Drag End (Drag)",
                     "A.ButtonUp: Button Up (Click)"}},
        TriggerCase{"PressOutsideReleaseOnA",
                    {"down", "A", "up"},
                    {"A.HoverOn: Hover On (Click)", "A.ButtonUp: Button Up (Click)"}},
        TriggerCase{"DoubleClick",
                    {"A", "down", "double"},
                    {"A.HoverOn: Hover On (Click)", "A.ButtonDown: Button Down (Click)",
                     "A.DragStart: Drag Start (Drag)", "A.Click: Click (Click)",
                     "A.DoubleClick: Double Click (Click)", "A.ButtonUp: Button Up (Click)",
                     "A.DragEnd: Drag End (Drag)"}},
        // Disabled while held: it loses the hover, runs button up once and forgets the press: no click.
        TriggerCase{"DisabledWhilePressed",
                    {"A", "down", "disable A", "up"},
                    {"A.HoverOn: Hover On (Click)", "A.ButtonDown: Button Down (Click)",
                     "A.DragStart: Drag Start (Drag)", "A.HoverOff: Hover Off (Click)", "A.ButtonUp: Button Up (Click)"}},
        // A receiver still hovers and double-clicks, but never presses or clicks.
        TriggerCase{"ExclusiveReceiver",
                    {"receiver A", "A", "down", "double", "B", "off"},
                    {"A.HoverOn: Hover On (Click)", "A.DoubleClick: Double Click (Click)",
                     "A.HoverOff: Hover Off (Click)"}},
        TriggerCase{"StraightFromAToB",
                    {"A", "B", "off"},
                    {"A.HoverOn: Hover On (Click)", "B.HoverOn: Hover On (Click)", "A.HoverOff: Hover Off (Click)",
                     "B.HoverOff: Hover Off (Click)"}}),
    [](const ::testing::TestParamInfo<TriggerCase>& info) { return std::string(info.param.name); });

TEST(ClickTriggersRunning, ATriggerWhileItsSequenceRunsIsDropped)
{
    ClickTriggers triggers;
    // This second sequence on the same clickable is still running when the mouse returns to A. The
    // whole trigger is then dropped, so "A.HoverOn" is not logged again either, while HoverOff
    // sits on another clickable and runs.
    triggers.mScene.Script(triggers.mClickables["A.HoverOn"]->GetActions(), "long", -1);
    EXPECT_EQ(triggers.Play({"A", "off", "A"}),
              (std::vector<std::string>{"A.HoverOn: Hover On (Click)", "long: Hover On (Click)",
                                        "A.HoverOff: Hover Off (Click)"}));
    // A "Drag" sequence runs again only once it is idle, and only in frames
    // the mouse moved: a frame without events ("still") is no move, though
    // the input manager keeps the last delta.
    ClickTriggers drags;
    drags.mScene.Script(drags.mClickables["A.Drag"]->GetActions(), "slow", 1);
    // The move to B logs "A.Drag" and "slow" once, the two still frames log nothing, and the move
    // back to A logs both again. The release then counts as a click, since it happens on the
    // pressed object even though the mouse left it in between.
    EXPECT_EQ(drags.Play({"A", "down", "B", "still", "still", "A", "up"}),
              (std::vector<std::string>{"A.HoverOn: Hover On (Click)", "A.ButtonDown: Button Down (Click)",
                                        "A.DragStart: Drag Start (Drag)", "B.HoverOn: Hover On (Click)",
                                        "A.HoverOff: Hover Off (Click)", "A.Drag: Drag (Click)", "slow: Drag (Click)",
                                        "A.HoverOn: Hover On (Click)", "B.HoverOff: Hover Off (Click)",
                                        "A.Drag: Drag (Click)", "slow: Drag (Click)", "A.Click: Click (Click)",
                                        "A.ButtonUp: Button Up (Click)", "A.DragEnd: Drag End (Drag)"}));
}

// Overlapping clickables on different layers: only the top one hears the click.
TEST(ClickTriggersLayers, TheTopLayerTakesTheClick)
{
    // The boxes span x 160 to 240 and 180 to 260, so x 210 lies in both and x 170 only in the low
    // one.
    InteractionScene scene;
    Handle<GameObject> low = scene.AddBox({200, 200}, 40, 2);
    Handle<GameObject> high = scene.AddBox({220, 200}, 40, 6);
    for (const auto& [object, label] : {std::pair{low, "low"}, std::pair{high, "high"}}) {
        scene.Script(object->AddComponent<ClickableComponent>()->GetActions(), label);
    }
    scene.MoveAndFrame({210, 200});
    scene.PressAndFrame();
    scene.ReleaseAndFrame();
    // The second click shows that the low box does react by itself; only the higher layer kept it
    // silent before.
    scene.MoveAndFrame({170, 200});
    scene.PressAndFrame();
    scene.ReleaseAndFrame();
    EXPECT_EQ(scene.TakeLog(), (std::vector<std::string>{"high: Click (Click)", "low: Click (Click)"}));
}

} // namespace
