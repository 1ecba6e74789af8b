#include <gtest/gtest.h>

#include "actions/ActionSequence.h"
#include "actions/CheckTagUnderObjectAction.h"
#include "actions/SensingActionScene.h"
#include "core/Archive.h"
#include "data/GameObjectReference.h"

namespace {

using KS::CheckTagUnderObjectAction;
using KS::GameObject;
using KS::Handle;
using TagCheck = CheckTagUnderObjectAction;

class CheckTagUnderObjectActionTest : public ::testing::Test {
protected:
    Handle<TagCheck> Script(const Handle<GameObject>& object, const char* tag, int32_t mode = TagCheck::kUnderObject)
    {
        mScript = mGame.NewSequence();
        Handle<TagCheck> check = PlayedActionScene::Append<TagCheck>(mScript);
        check->GetObject()->SetValue(object->GetIdentifier());
        check->SetTag(tag);
        check->SetMode(mode);
        check->SetChannel(5);
        mGame.Mark(check->GetFoundActions(), "Branch", "1");
        mGame.Mark(check->GetNotFoundActions(), "Branch", "2");
        return check;
    }
    // Runs the script; 1 found, 2 not found, -1 neither.
    double Play()
    {
        mGame.Globals().UpdateValue(mGame.Variable("Branch").GetVariableIdentifier(), -1.0);
        mGame.Current()->SetColorChannel(5, Handle<GameObject>());
        mGame.Play(mScript);
        return mGame.ValueOf("Branch");
    }
    Handle<GameObject> Channel() const { return mGame.Current()->GetColorChannel(5); }

    SensingActionScene mGame;
    Handle<KS::ActionSequence> mScript;
};

// Only the top-most tagged object under the object decides; it goes into
// the channel when its tag matches.
TEST_F(CheckTagUnderObjectActionTest, TheTopmostTaggedObjectUnderItDecides)
{
    Handle<GameObject> object = mGame.Box("Object", {0, 0}, {20, 20}, 5);
    Handle<GameObject> rock = mGame.Box("Rock", {5, 3}, {20, 20}, 3, "rock");
    mGame.Box("Coin", {3, 5}, {20, 20}, 1, "coin");
    mGame.Box("Untagged", {1, 1}, {20, 20}, 4);  // between them, but untagged: hides nothing
    mGame.Box("FarAbove", {300, 0}, {20, 20}, 4, "coin");
    Handle<TagCheck> check = Script(object, "coin");
    EXPECT_EQ(Play(), 2.0);
    EXPECT_FALSE(Channel().Valid());
    check->SetTag(" ROCK ");
    EXPECT_EQ(Play(), 1.0);
    EXPECT_TRUE(Channel().Equal(rock));
    EXPECT_STREQ(check->GetSummary()->CString(), "If the top-most tagged object under Object has the tag 'ROCK'...");
    // Disabled, the object has nothing under it.
    object->SetEnabledFlag(false);
    EXPECT_EQ(Play(), 2.0);
}

TEST_F(CheckTagUnderObjectActionTest, GuidesComeFirstAndTheObjectIsNotItsOwnCandidate)
{
    Handle<GameObject> object = mGame.Box("Object", {0, 0}, {20, 20}, 6, "gem");
    Handle<GameObject> guide = mGame.Box("__Guide", {3, 2}, {20, 20}, 0, "mark");
    mGame.Box("Four", {2, 3}, {20, 20}, 4, "gem");
    Handle<TagCheck> check = Script(object, "gem");
    EXPECT_EQ(Play(), 2.0) << "the guide on layer 0 lies above layer 4 and decides";
    check->SetTag("mark");
    EXPECT_EQ(Play(), 1.0);
    EXPECT_TRUE(Channel().Equal(guide));
    guide->SetEnabledFlag(false);
    check->SetTag("gem");
    EXPECT_EQ(Play(), 1.0) << "found under it, not on itself";
}

TEST_F(CheckTagUnderObjectActionTest, OwnTagsModeLooksAtEveryComponentAndNoChannel)
{
    Handle<GameObject> object = mGame.Box("Object", {0, 0}, {20, 20}, 0, "rock");
    SensingActionScene::Tag(object, "Gem");
    object->SetEnabledFlag(false);  // the own-tags mode does not look at it
    Handle<TagCheck> check = Script(object, "gem", TagCheck::kOwnTags);
    EXPECT_EQ(Play(), 1.0);
    EXPECT_FALSE(Channel().Valid());
    check->SetTag("coin");
    EXPECT_EQ(Play(), 2.0);
    check->SetTag("");
    EXPECT_EQ(Play(), 2.0);
    EXPECT_STREQ(check->GetSummary()->CString(), "If the top-most tagged object under Object has the tag '????'...");
    check->GetObject()->SetValue(0);
    check->SetTag("rock");
    EXPECT_EQ(Play(), 2.0);
}

TEST_F(CheckTagUnderObjectActionTest, RoundTripsItsSettingsAndBranches)
{
    Handle<GameObject> object = mGame.Box("Object", {0, 0});
    Handle<TagCheck> check = Script(object, " Door ", TagCheck::kOwnTags);
    check->SetChannel(1030);
    Handle<KS::Archive> archive = mGame.Make<KS::Archive>();
    const int32_t entry = check->Serialize(archive, -1, false);
    Handle<TagCheck> copy = mGame.Make<TagCheck>();
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetObject()->GetValue(), object->GetIdentifier());
    EXPECT_EQ(copy->GetMode(), TagCheck::kOwnTags);
    EXPECT_EQ(copy->GetChannel(), 1030);
    EXPECT_STREQ(copy->GetTag().CString(), "Door");
    EXPECT_STREQ(copy->GetTag().comparable->CString(), "door");
    EXPECT_EQ(copy->GetFoundActions()->GetActionCount(), 1);
    EXPECT_EQ(copy->GetNotFoundActions()->GetActionCount(), 1);
}

} // namespace
