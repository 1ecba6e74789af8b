/*
 * Exercises the action that plans a walk for a character over a navigation space and stores the
 * way in a path object. The fixture builds space, path, character and a one-action sequence. Tests
 * point the action at them with Aim, play the sequence with Run, then read the result from two
 * places: the NavigationComponent put on the character holds the request, and the PathComponent
 * holds the points. Further tests cover missing pieces, archiving, and a full walk in which a
 * waiting follow action uses the path frame by frame. The last test plays in its own scene to read
 * the message shown to the designer.
 */
#include "actions/CreateNavigationPathAction.h"

#include <gtest/gtest.h>

#include <string>

#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "actions/FollowPathAction.h"
#include "actions/PlayedActionScene.h"
#include "components/FollowPathComponent.h"
#include "components/InteractionScene.h"
#include "components/NavigationComponent.h"
#include "components/NavigationSpaceComponent.h"
#include "components/PathComponent.h"
#include "core/Archive.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/ValueReference.h"
#include "data/VariableDatabase.h"
#include "scene/SplinePoint.h"

namespace {

using KS::CreateNavigationPathAction;
using KS::GameObject;
using KS::Handle;
using KS::Vector2;

// A played scene with a walkable square from (0, 0) to (400, 400), a path
// object and a character in it.
class CreateNavigationPathActionTest : public ::testing::Test {
protected:
    CreateNavigationPathActionTest()
    {
        // The box is given by its centre and half its side: 200 - 200 = 0 and 200 + 200 = 400 on
        // both axes, which is the square the targets must lie in.
        mSpace = Named(mScene.AddBoxWith<KS::NavigationSpaceComponent>({200, 200}, 200), "Floor");
        // The region refers to the space object itself, so its own bounds are the walkable ground.
        // The walking test relies on this when it changes those bounds.
        mSpace->GetComponent<KS::NavigationSpaceComponent>()->AddRegion(KS::GameObjectReference::kThisObject);
        mPath = Named(mScene.AddBoxWith<KS::PathComponent>({0, 0}, 1), "Route");
        mCharacter = Named(mScene.AddBox({50, 50}, 10), "Hero");
        mSequence = mScene.Make<KS::ActionSequence>();
        // AddAction picks the class by its type code and hands back a general action handle, so
        // the cast is needed before the setters below can be called.
        mAction = KS::HandleCast<CreateNavigationPathAction>(mSequence->AddAction('NAVA'));
        mAction->SetTarget(KS::ValueReference(350.0), KS::ValueReference(300.0));
        mAction->SetCharacterRadius(KS::ValueReference(10.0));
    }

    static Handle<GameObject> Named(const Handle<GameObject>& object, const char* name)
    {
        object->GetName()->Set(name);
        return object;
    }

    // Points all three references at once, so a case never keeps an object from the case before
    // it. An invalid handle is stored as identifier 0, which stands for no object.
    void Aim(const Handle<GameObject>& character, const Handle<GameObject>& space, const Handle<GameObject>& path)
    {
        for (const auto& [reference, object] : {std::pair{mAction->GetCharacter(), character},
                                                std::pair{mAction->GetNavigationSpace(), space},
                                                std::pair{mAction->GetPath(), path}}) {
            reference->SetValue(object.Valid() ? object->GetIdentifier() : 0);
        }
    }

    void Run()
    {
        KS::RootServices(mScene.Pool()).Get<KS::ActionMonitor>()->RunAction(mSequence, "Test", mCharacter,
                                                                             KS::kDebugTagTrigger);
    }

    // Needs a path with at least one point: with none, the index would be 0 - 1 = -1. The tests
    // call it after a successful run.
    Vector2 LastPathPoint() const
    {
        const Handle<KS::PathComponent> path = mPath->GetComponent<KS::PathComponent>();
        return path->GetPoint(path->GetPointCount() - 1)->GetPosition();
    }

    InteractionScene mScene;
    Handle<GameObject> mSpace;
    Handle<GameObject> mPath;
    Handle<GameObject> mCharacter;
    Handle<KS::ActionSequence> mSequence;
    Handle<CreateNavigationPathAction> mAction;
};

} // namespace

TEST_F(CreateNavigationPathActionTest, TheRequestGoesOnTheCharacterAndTheWayIntoThePath)
{
    Aim(mCharacter, mSpace, mPath);
    Run();
    Handle<KS::NavigationComponent> navigation = mCharacter->GetComponent<KS::NavigationComponent>();
    ASSERT_TRUE(navigation.Valid());
    EXPECT_EQ(navigation->GetTarget(), (Vector2{350, 300}));
    EXPECT_EQ(navigation->GetRadius(), 10.0f);
    EXPECT_EQ(LastPathPoint(), (Vector2{350, 300}));

    // A second run reuses the component with the new request.
    mAction->SetTarget(KS::ValueReference(100.0), KS::ValueReference(320.0));
    Run();
    // The handle from the first run must still be the character's component. A count of 1 then
    // rules out a second component added beside it, which the lookup by type alone would not
    // reveal.
    EXPECT_TRUE(mCharacter->GetComponent<KS::NavigationComponent>().Equal(navigation));
    EXPECT_EQ(mCharacter->GetComponentCount(), 1);
    EXPECT_EQ(navigation->GetTarget(), (Vector2{100, 320}));
    EXPECT_EQ(LastPathPoint(), (Vector2{100, 320}));
}

TEST_F(CreateNavigationPathActionTest, AMissingPieceAddsNothing)
{
    // Has neither a navigation space nor a path component, so the same object serves as the wrong
    // space and as the wrong path.
    const Handle<GameObject> bare = mScene.AddBox({0, 0}, 1);
    struct Case {
        const char* name;
        Handle<GameObject> character, space, path;
    };
    const Case cases[] = {
        {"no character", Handle<GameObject>(), mSpace, mPath},
        {"no space object", mCharacter, Handle<GameObject>(), mPath},
        {"space without its component", mCharacter, bare, mPath},
        {"no path object", mCharacter, mSpace, Handle<GameObject>()},
        {"path object without a path", mCharacter, mSpace, bare},
    };
    for (const Case& c : cases) {
        Aim(c.character, c.space, c.path);
        Run();
        // The cases share one character and one path, so a component or point left by any case
        // would also fail those after it. The name printed with the first failure is the one to
        // look at.
        EXPECT_FALSE(mCharacter->GetComponent<KS::NavigationComponent>().Valid()) << c.name;
        EXPECT_EQ(mPath->GetComponent<KS::PathComponent>()->GetPointCount(), 0) << c.name;
    }
}

TEST_F(CreateNavigationPathActionTest, AFileKeepsEveryFieldAndTheSummaryNamesThePath)
{
    Aim(mCharacter, mSpace, mPath);
    mAction->SetStayAwayFromWalls(true);
    Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
    const int32_t entry = mAction->Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);
    // The copy sits in a new sequence and gets none of the fixture's settings, so what is checked
    // below can only have come from the archive entry.
    Handle<CreateNavigationPathAction> copy =
        KS::HandleCast<CreateNavigationPathAction>(mScene.Make<KS::ActionSequence>()->AddAction('NAVA'));
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetCharacter()->GetValue(), mCharacter->GetIdentifier());
    EXPECT_EQ(copy->GetNavigationSpace()->GetValue(), mSpace->GetIdentifier());
    EXPECT_EQ(copy->GetPath()->GetValue(), mPath->GetIdentifier());
    // The entry holds identifiers; the names are looked up through them in the scene, which is why
    // the fixture names its objects.
    EXPECT_STREQ(copy->GetSummary()->CString(), "Create a navigation path for Hero to (350, 300) in Route");

    // The numbers and the flag read back too.
    KS::FieldInstance* cells = copy->GetInfo(true);
    ASSERT_NE(cells, nullptr);
    // Cells are found by position, in the order of the action's description: 5 is the radius and 6
    // the flag. Adding or moving a field means changing these indices.
    EXPECT_FLOAT_EQ(cells[5].value.floatValue, 10.0f);
    EXPECT_EQ(cells[6].value.boolValue, 1);
    KS::DestroyFields(cells, copy->Describe());
}

// Played as a game sends its hero: the path is made, a waiting follow walks
// the hero along it at 50 units a frame, and the sequence goes on once the
// hero stands at the target. A bound target read at the run keeps the aim,
// also when the space changes on the way and the path is made again.
TEST_F(CreateNavigationPathActionTest, ACharacterSentAlongThePathWalksThereAndTheSequenceGoesOn)
{
    Aim(mCharacter, mSpace, mPath);
    KS::VariableDatabase& variables = *mScene.Scene().GetSceneVariables();
    const uint64_t goalX = variables.Create("GoalX", 350.0);
    KS::ValueReference boundX;
    // The x of the target now comes from the variable, while y stays a plain 300. Both are needed
    // to show that the bound value is fetched when the action runs.
    boundX.LinkToVariable(goalX, Handle<KS::GameObjectReference>());
    mAction->SetTarget(boundX, KS::ValueReference(300.0));
    Handle<KS::FollowPathAction> follow = KS::HandleCast<KS::FollowPathAction>(mSequence->AddAction('FPAC'));
    follow->GetTarget()->SetValue(mCharacter->GetIdentifier());
    follow->GetPath()->SetValue(mPath->GetIdentifier());
    follow->SetSpeed(KS::ValueReference(200.0));
    follow->SetSpeedUnits(KS::FollowPathComponent::kWorldUnitsPerSecond);
    // Waiting holds the sequence at the follow action. The script appended next therefore logs
    // only after the walk, and an empty log means the hero is still on the way.
    follow->SetWait(true);
    mScene.Script(mSequence, "arrived");
    Run();
    // Changed only after the run. If the target were read again when the path is rebuilt, the way
    // would end at (20, 300) and the check of the last point would fail.
    variables.UpdateValue(goalX, 20.0);
    ASSERT_TRUE(mCharacter->GetComponent<KS::FollowPathComponent>().Valid());
    ASSERT_TRUE(mCharacter->GetComponent<KS::NavigationComponent>().Valid());

    const Vector2 target{350, 300};
    // Squared lengths are enough to compare distances. The start is 300² + 250² = 152500, so about
    // 390 units from the target.
    const float before = (mCharacter->GetPosition() - target).LengthSquared();
    mScene.Frame();
    EXPECT_LT((mCharacter->GetPosition() - target).LengthSquared(), before) << "walking toward the target";
    EXPECT_TRUE(mScene.TakeLog().empty());
    // The walkable ground grows: the path is made again, toward the point read at the run.
    const int32_t built = mCharacter->GetComponent<KS::NavigationComponent>()->GetSpaceVersion();
    // The corners are relative to the object at (200, 200), so the ground now runs from -50 to 450
    // on both axes and still contains the hero and the target.
    mSpace->SetBounds(KS::Region{{{-250, -250}, {-250, 250}, {250, 250}, {250, -250}}});
    mScene.Frame();
    ASSERT_TRUE(mCharacter->GetComponent<KS::NavigationComponent>().Valid());
    EXPECT_GT(mCharacter->GetComponent<KS::NavigationComponent>()->GetSpaceVersion(), built);
    EXPECT_EQ(LastPathPoint(), target);
    // Two frames have already been played. At 50 units each, some 390 units take about 8 frames,
    // so 40 is a generous limit that only keeps a stuck walk from looping forever.
    int frames = 2;
    for (; frames < 40 && mScene.TakeLog().empty(); ++frames) {
        mScene.Frame();
    }
    EXPECT_LT(frames, 40) << "the sequence went on";
    EXPECT_NEAR(mCharacter->GetPosition().x, 350.0f, 0.01f);
    EXPECT_NEAR(mCharacter->GetPosition().y, 300.0f, 0.01f);
    EXPECT_FALSE(mCharacter->GetComponent<KS::NavigationComponent>().Valid()) << "arrived";
    EXPECT_FALSE(mCharacter->GetComponent<KS::FollowPathComponent>().Valid()) << "the follow is over";
}

// A missing piece is told to the designer in the action's own words.
TEST(CreateNavigationPathActionPlayedTest, AMissingPieceIsToldToTheDesigner)
{
    PlayedActionScene game;
    const Handle<GameObject> hero = game.Add("Hero", {50, 50});
    const Handle<GameObject> route = game.Add("Route");
    route->AddComponent<KS::PathComponent>();
    const Handle<GameObject> bare = game.Add("Bare");
    Handle<KS::ActionSequence> sequence = game.NewSequence();
    Handle<CreateNavigationPathAction> action = PlayedActionScene::Append<CreateNavigationPathAction>(sequence);
    action->GetCharacter()->SetValue(hero->GetIdentifier());
    // Character and path are right and only the space is wrong, yet the expected message lists all
    // three needs: one text covers each missing piece.
    action->GetNavigationSpace()->SetValue(bare->GetIdentifier());
    action->GetPath()->SetValue(route->GetIdentifier());
    game.TakeLog();
    game.Start(sequence, hero);
    const std::vector<std::string> messages = game.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    // Searched for as a part of the message, so text put before or after it does not break the
    // test.
    EXPECT_NE(messages[0].find("Error: ** Create Navigation Path needs a character, an object with a Navigation "
                               "Space component, and an object with a Path component."),
              std::string::npos)
        << messages[0];
    EXPECT_FALSE(hero->GetComponent<KS::NavigationComponent>().Valid());
}
