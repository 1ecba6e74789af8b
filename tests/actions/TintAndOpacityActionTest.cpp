/*
 * Runs tint-and-opacity actions in a scene and checks what they write to the visuals of a target,
 * what they read back from them, and how their settings are summarised and archived. The tests
 * build a target, append actions aimed at it by identifier, switch on the tint part, the opacity
 * part or both, and start the sequence. Results are then read from the components in set mode, and
 * from the action's own numbers or the scene variables in save mode. A number of the action may be
 * a constant or a link to a variable, so reading it back needs the scene's pool.
 */
#include <gtest/gtest.h>

#include <string>

#include "actions/TintAndOpacityAction.h"
#include "actions/VisualActionTestSupport.h"
#include "components/RenderImageComponent.h"
#include "components/TextComponent.h"
#include "data/GameObjectReference.h"
#include "data/VariableDatabase.h"

namespace {

using KS::Color;
using KS::GameObject;
using KS::Handle;
using KS::TintAndOpacityAction;
using KS::ValueReference;
using Channel = TintAndOpacityAction::Channel;

class TintAndOpacityActionTest : public VisualActionTest {
protected:
    // Leaves both the tint and the opacity part as a new action has them, which is off, so a test
    // must switch on the parts it wants before it starts the sequence.
    Handle<TintAndOpacityAction> AddTint(const Handle<KS::ActionSequence>& sequence, const Handle<GameObject>& target,
                                         int32_t mode) const
    {
        Handle<TintAndOpacityAction> tint = Append<TintAndOpacityAction>(sequence);
        tint->GetTarget()->SetValue(target->GetIdentifier());
        tint->SetMode(mode);
        return tint;
    }
    // The loop index is cast to a channel, so the array must list its values in the order of the
    // enum: red, green, blue, alpha. It must also hold kChannelCount entries, or the loop would
    // read past its end.
    void SetChannels(TintAndOpacityAction& action, const Color& color) const
    {
        const float values[] = {color.r, color.g, color.b, color.a};
        for (int32_t i = 0; i < TintAndOpacityAction::kChannelCount; ++i) {
            action.SetChannel(Channel(i), ValueReference(values[i]));
        }
    }
    Color Channels(const TintAndOpacityAction& action) const
    {
        // The pool resolves channels linked to variables; a constant channel gives its own number.
        const int32_t pool = mScene.Pool();
        return {float(action.GetChannel(TintAndOpacityAction::kRed).Get(pool)),
                float(action.GetChannel(TintAndOpacityAction::kGreen).Get(pool)),
                float(action.GetChannel(TintAndOpacityAction::kBlue).Get(pool)),
                float(action.GetChannel(TintAndOpacityAction::kAlpha).Get(pool))};
    }
};

// Uses EXPECT rather than ASSERT, so one failing channel does not hide the others.
void ExpectColor(const Color& actual, const Color& expected)
{
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

// Every visual of the target takes the tint, then the opacity: an image
// keeps its opacity apart, a text box's alpha becomes it. Values are not clamped.
TEST_F(TintAndOpacityActionTest, SettingReachesEveryVisualOfTheTarget)
{
    Handle<KS::RenderImageComponent> image;
    Handle<GameObject> target = mScene.AddBoxWith<KS::RenderImageComponent>({100.0f, 100.0f}, 10.0f, 0, &image);
    // The image and the text box sit on the same object, so a single action has to reach both.
    Handle<KS::TextComponent> text = target->AddComponent<KS::TextComponent>();
    struct Case {
        bool tint, opacity;
        Color image;
        float imageOpacity;
        Color text;
    };
    // The alpha of 0.8 differs from the opacity of 1.5 to show which one wins. With tint alone the
    // text box ends at alpha 0.8 and the image's opacity stays 1. With both, the text's 0.8 is
    // overwritten by 1.5, while the image keeps 0.8 in its tint and 1.5 as its opacity.
    const Color set = {0.25f, 0.5f, 0.75f, 0.8f};
    const Case cases[] = {
        {true, false, set, 1.0f, set},
        {false, true, Color::WHITE, 1.5f, {1.0f, 1.0f, 1.0f, 1.5f}},
        {true, true, set, 1.5f, {0.25f, 0.5f, 0.75f, 1.5f}},
        {false, false, Color::WHITE, 1.0f, Color::WHITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tint << c.opacity);
        // The components are shared by the cases, so they go back to white and full opacity first;
        // otherwise the case with both parts off would see the colours of the case before it.
        image->SetTint(Color::WHITE);
        image->SetOpacity(1.0f);
        text->SetDefaultColor(Color::WHITE);
        Handle<KS::ActionSequence> sequence = NewSequence();
        Handle<TintAndOpacityAction> action = AddTint(sequence, target, TintAndOpacityAction::kSet);
        action->SetSetsTint(c.tint);
        action->SetSetsOpacity(c.opacity);
        SetChannels(*action, set);
        action->SetOpacityValue(ValueReference(1.5));
        // The script behind the action logs one line when it is reached, which shows that the
        // action did not hold up the sequence.
        mScene.Script(sequence, "after");
        Start(sequence);
        EXPECT_EQ(mScene.TakeLog().size(), 1u) << "the sequence goes on at once";
        ExpectColor(image->GetTint(), c.image);
        EXPECT_FLOAT_EQ(image->GetOpacity(), c.imageOpacity);
        ExpectColor(text->GetDefaultColor(), c.text);
    }
}

// Saving reads the first visual; unbound numbers take the values themselves,
// bound ones hand them to their variables.
TEST_F(TintAndOpacityActionTest, SavingReadsTheFirstVisualIntoVariablesOrTheActionsOwnNumbers)
{
    Handle<KS::RenderImageComponent> image;
    Handle<GameObject> target = mScene.AddBoxWith<KS::RenderImageComponent>({100.0f, 100.0f}, 10.0f, 0, &image);
    target->GetName()->Set("Lamp");
    image->SetTint({0.5f, 0.25f, 1.0f, 0.5f});
    image->SetOpacity(0.75f);
    // This object has no visual, so saving from it has to fall back to white and an opacity of 1.
    Handle<GameObject> bare = mScene.AddBox({300.0f, 100.0f}, 10.0f);

    Handle<KS::ActionSequence> sequence = NewSequence();
    Handle<TintAndOpacityAction> own = AddTint(sequence, target, TintAndOpacityAction::kSave);
    own->SetSetsTint(true);
    own->SetSetsOpacity(true);
    Handle<TintAndOpacityAction> none = AddTint(sequence, bare, TintAndOpacityAction::kSave);
    none->SetSetsTint(true);
    none->SetSetsOpacity(true);
    KS::VariableDatabase& variables = *mScene.Scene().GetSceneVariables();
    // Both variables start at 0, so the 0.5 and 0.75 found later can only come from the save.
    const uint64_t red = variables.Create("Red", 0.0);
    const uint64_t opacity = variables.Create("Opacity", 0.0);
    Handle<TintAndOpacityAction> bound = AddTint(sequence, target, TintAndOpacityAction::kSave);
    bound->SetSetsTint(true);
    bound->SetSetsOpacity(true);
    ValueReference redLink;
    redLink.LinkToVariable(red, Handle<KS::GameObjectReference>());
    ValueReference opacityLink;
    opacityLink.LinkToVariable(opacity, Handle<KS::GameObjectReference>());
    // Red alone is linked among the channels; the summary below therefore names Red and shows
    // (none) for the other three.
    bound->SetChannel(TintAndOpacityAction::kRed, redLink);
    bound->SetOpacityValue(opacityLink);
    Start(sequence);

    ExpectColor(Channels(*own), {0.5f, 0.25f, 1.0f, 0.5f});
    EXPECT_DOUBLE_EQ(own->GetOpacityValue().Get(mScene.Pool()), 0.75);
    ExpectColor(Channels(*none), Color::WHITE);
    EXPECT_DOUBLE_EQ(none->GetOpacityValue().Get(mScene.Pool()), 1.0);
    EXPECT_DOUBLE_EQ(variables.Get(red), 0.5);
    EXPECT_DOUBLE_EQ(variables.Get(opacity), 0.75);
    // A save summary gives the value read from the visual, then the variable that receives it. The
    // trailing space belongs to the expected text.
    EXPECT_EQ(std::string(own->GetSummary()->CString()),
              "Save Lamp tint: (0.5, 0.25, 1, 0.5)  -> ((none), (none), (none), (none)) opacity: 0.75  -> (none) ");
    EXPECT_EQ(std::string(bound->GetSummary()->CString()),
              "Save Lamp tint: (0.5, 0.25, 1, 0.5)  -> (Red, (none), (none), (none)) opacity: 0.75  -> Opacity ");
    // The same action in set mode shows the numbers it saved, without the arrows to variables.
    own->SetMode(TintAndOpacityAction::kSet);
    EXPECT_EQ(std::string(own->GetSummary()->CString()), "Lamp tint: (0.5, 0.25, 1, 0.5) opacity: 0.75 ");
    // A target that is gone saves nothing and shows zeros.
    own->SetMode(TintAndOpacityAction::kSave);
    own->SetSetsTint(false);
    // No object of the scene has this identifier. The action still holds the 0.75 it saved, yet
    // the summary shows 0, because in save mode the number comes from the target and not from the
    // action.
    own->GetTarget()->SetValue(1u << 30);
    EXPECT_EQ(std::string(own->GetSummary()->CString()), "Save ???? opacity: 0  -> (none) ");
}

TEST_F(TintAndOpacityActionTest, StoredSettingsComeBack)
{
    Handle<GameObject> target = mScene.AddBox({0.0f, 0.0f}, 1.0f);
    Handle<TintAndOpacityAction> action = AddTint(NewSequence(), target, TintAndOpacityAction::kSave);
    action->SetSetsTint(true);
    SetChannels(*action, {0.1f, 0.2f, 0.3f, 0.4f});
    // The opacity part stays off although it gets a value, so the flag and the number must be
    // stored independently of each other.
    action->SetOpacityValue(ValueReference(0.6));
    Handle<TintAndOpacityAction> copy = RoundTrip(action);
    EXPECT_EQ(copy->GetTarget()->GetValue(), target->GetIdentifier());
    EXPECT_EQ(copy->GetMode(), TintAndOpacityAction::kSave);
    EXPECT_TRUE(copy->GetSetsTint());
    EXPECT_FALSE(copy->GetSetsOpacity());
    ExpectColor(Channels(*copy), {0.1f, 0.2f, 0.3f, 0.4f});
    // Compared as float, so the check does not depend on the archive keeping double precision.
    EXPECT_FLOAT_EQ(float(copy->GetOpacityValue().Get(mScene.Pool())), 0.6f);

    // An entry without children reads as the defaults, the target included.
    Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
    // Reading into the used copy, with its target, save mode and tint flag set, proves that
    // missing children reset the old settings instead of leaving them.
    copy->Deserialize(archive, KS::ActionArchive::AddEntry(archive, 'ATNT', -1));
    EXPECT_EQ(copy->GetTarget()->GetValue(), 0u);
    EXPECT_EQ(copy->GetMode(), TintAndOpacityAction::kSet);
    EXPECT_FALSE(copy->GetSetsTint());
    ExpectColor(Channels(*copy), {0.0f, 0.0f, 0.0f, 0.0f});
}

} // namespace
