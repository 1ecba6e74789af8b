#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "components/PathComponent.h"
#include "components/RenderBoundsComponent.h"
#include "editor/UndoCreateDeleteObject.h"
#include "StageFixture.h"

namespace {

// The handles a selection shows are helper objects: however they come and go,
// the scene saves, counts and undoes as if they were not there.
class HelperObjectsTest : public StageFixture {
public:
    void SetUp() override
    {
        StageFixture::SetUp();
        // Layers with gaps, as deletions leave them: a renumbering shows.
        mBox = AddBox("Box", {0, 0});
        mOther = AddBox("Other", {100, 0});
        mBox->SetLayer(3);
        mOther->SetLayer(7);
        mBox->AddComponent<KS::RenderBoundsComponent>()->SetEditMode(KS::RenderBoundsComponent::kFreePolygon);
        mPath = mRoot.AddObject("Path", -100, 0);
        mPath->AddComponent<KS::PathComponent>()->SetPoints(mPath, {{-120, 0}, {-100, 20}, {-80, 0}});
        mPath->SetBounds(Square(40));
        mPath->SetOffsetFromPivot({6.0f, -4.0f});  // a pivot to centre
        Undo().FlushCheckpoints();
        mRoot.RunFrames(1);
    }

    // Handles for the box, shown in the frame.
    void ShowHandles()
    {
        SetSelectionTool();
        SetSelected(mBox->GetUniqueID());
        mRoot.RunFrames(1);
    }

    void Delete(const KS::Handle<KS::GameObject>& object) const
    {
        KS::Handle<KS::UndoCreateDeleteObject> step =
            KS::UndoManager::CreateCheckpoint<KS::UndoCreateDeleteObject>("Delete Object", mRoot.Pool());
        step->SetOperation(KS::UndoCreateDeleteObject::kDeleted);
        step->AddObject(object);
        step->Redo();
        Undo().SetUndoCheckpoint(step);
    }

    KS::Handle<KS::GameObject> mBox;
    KS::Handle<KS::GameObject> mOther;
    KS::Handle<KS::GameObject> mPath;
};

TEST_F(HelperObjectsTest, HandlesComingChangeNothingTheSceneSavesOrCounts)
{
    const std::string before = mRoot.SerializedScene();
    const int objects = GetCurrentSceneObjectCount();
    ShowHandles();
    ASSERT_GT(mRoot.Scene()->GetObjectCount(), objects) << "no handles were made";
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
    EXPECT_EQ(GetCurrentSceneObjectCount(), objects);
    EXPECT_EQ(mBox->GetLayer(), 3);
}

// Each edit is one step, undone with the handles shown since it was made and
// without a frame after the undo.
TEST_F(HelperObjectsTest, UndoGivesTheSceneBackWithHandlesShownSinceTheEdit)
{
    const struct {
        const char* name;
        void (*edit)(HelperObjectsTest&);
    } cases[] = {
        {"delete an object", [](HelperObjectsTest& t) { t.Delete(t.mOther); }},
        {"delete a path's point", [](HelperObjectsTest& t) { t.Delete(t.mPath->GetChildren()[1]); }},
        {"centre a pivot", [](HelperObjectsTest& t) { CenterPivot(t.mPath->GetUniqueID()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSelected();
        mRoot.RunFrames(1);
        const std::string before = mRoot.SerializedScene();
        c.edit(*this);
        ShowHandles();
        const std::string after = mRoot.SerializedScene();
        ::Undo();
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "") << "after undo";
        ::Redo();
        EXPECT_EQ(EditorTestRoot::Difference(after, mRoot.SerializedScene()), "") << "after redo";
        ::Undo();
    }
}

} // namespace
