#include "actions/CreateNavigationPathAction.h"

#include <gtest/gtest.h>

#include <string>

#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "components/InteractionScene.h"
#include "components/NavigationComponent.h"
#include "components/NavigationSpaceComponent.h"
#include "components/PathComponent.h"
#include "core/Archive.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/ValueReference.h"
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
        mSpace = Named(mScene.AddBoxWith<KS::NavigationSpaceComponent>({200, 200}, 200), "Floor");
        mSpace->GetComponent<KS::NavigationSpaceComponent>()->AddRegion(KS::GameObjectReference::kThisObject);
        mPath = Named(mScene.AddBoxWith<KS::PathComponent>({0, 0}, 1), "Route");
        mCharacter = Named(mScene.AddBox({50, 50}, 10), "Hero");
        mSequence = mScene.Make<KS::ActionSequence>();
        mAction = KS::HandleCast<CreateNavigationPathAction>(mSequence->AddAction('NAVA'));
        mAction->SetTarget(KS::ValueReference(350.0), KS::ValueReference(300.0));
        mAction->SetCharacterRadius(KS::ValueReference(10.0));
    }

    static Handle<GameObject> Named(const Handle<GameObject>& object, const char* name)
    {
        object->GetName()->Set(name);
        return object;
    }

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
    EXPECT_TRUE(mCharacter->GetComponent<KS::NavigationComponent>().Equal(navigation));
    EXPECT_EQ(mCharacter->GetComponentCount(), 1);
    EXPECT_EQ(navigation->GetTarget(), (Vector2{100, 320}));
    EXPECT_EQ(LastPathPoint(), (Vector2{100, 320}));
}

TEST_F(CreateNavigationPathActionTest, AMissingPieceAddsNothing)
{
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
    Handle<CreateNavigationPathAction> copy =
        KS::HandleCast<CreateNavigationPathAction>(mScene.Make<KS::ActionSequence>()->AddAction('NAVA'));
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetCharacter()->GetValue(), mCharacter->GetIdentifier());
    EXPECT_EQ(copy->GetNavigationSpace()->GetValue(), mSpace->GetIdentifier());
    EXPECT_EQ(copy->GetPath()->GetValue(), mPath->GetIdentifier());
    EXPECT_STREQ(copy->GetSummary()->CString(), "Create a navigation path for Hero to (350, 300) in Route");

    // The numbers and the flag read back too.
    KS::FieldInstance* cells = copy->GetInfo(true);
    ASSERT_NE(cells, nullptr);
    EXPECT_FLOAT_EQ(cells[5].value.floatValue, 10.0f);
    EXPECT_EQ(cells[6].value.boolValue, 1);
    KS::DestroyFields(cells, copy->Describe());
}
