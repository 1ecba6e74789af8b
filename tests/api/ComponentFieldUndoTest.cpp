#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/CommandContext.h"
#include "api/ComponentFieldCommands.h"
#include "api/FrameAnimationCommands.h"
#include "api/HostInterface.h"
#include "api/UndoCommands.h"
#include "components/FrameAnimationComponent.h"
#include "components/ParticleComponent.h"
#include "components/RenderEffectComponent.h"
#include "components/RenderImageComponent.h"
#include "components/TextComponent.h"
#include "core/FieldInstance.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::FieldInstance;
using KS::GameObject;
using KS::Handle;

// A sample scene in an editor root, its field edits made as the inspector
// makes them, each undo and redo followed by a frame and checked on the
// scene's bytes: what a frame derives from the fields is saved too.
class ComponentFieldUndoTest : public ::testing::Test {
protected:
    void Open(const char* scene)
    {
        const std::string project = KS_SAMPLE_PROJECT;
        ASSERT_TRUE(mRoot.LoadProject(project + "/Sample.ksp"));
        ASSERT_TRUE(mRoot.LoadScene(project + "/" + scene));
        mRoot.RunFrames(1);
    }

    // The index of the object's first component of the type; -1 without one.
    static int IndexOf(const Handle<GameObject>& object, int32_t type)
    {
        for (int i = 0; object.Valid() && i < object->GetComponentCount(); ++i) {
            if (object->GetComponentList()[size_t(i)]->GetTypeIdentifier() == type) {
                return i;
            }
        }
        return -1;
    }

    // The first object of the scene holding a component of the type.
    Handle<GameObject> FirstWith(int32_t type) const
    {
        std::vector<Handle<GameObject>> found;
        mRoot.Scene()->FindObjectsByComponent(type, found);
        return found.empty() ? Handle<GameObject>() : found.front();
    }

    // The inspector's road: the live cells, one changed and marked, written back.
    template <typename Change>
    static void Edit(const Handle<GameObject>& object, int index, int cell, Change change)
    {
        FieldInstance* cells = GetComponentFields(object->GetUniqueID(), index);
        ASSERT_NE(cells, nullptr);
        change(cells[cell]);
        cells[cell].modified = 1;
        UpdateComponentFields(object->GetUniqueID(), index, cells);
    }

    // Undo, then redo, each with a frame after it.
    void ExpectRoundTrip(const std::string& before)
    {
        mRoot.RunFrames(1);
        const std::string after = mRoot.SerializedScene();
        Undo();
        mRoot.RunFrames(1);
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "") << "after undo";
        Redo();
        mRoot.RunFrames(1);
        EXPECT_EQ(EditorTestRoot::Difference(after, mRoot.SerializedScene()), "") << "after redo";
    }

    EditorTestRoot mRoot;
};

TEST_F(ComponentFieldUndoTest, AnImageChangeGivesBackTheCustomBoundsItsSizeRefitted)
{
    Open("Start.sne");
    Handle<GameObject> object = mRoot.AddObject("Picture", 0, 0);
    object->AddComponent<KS::RenderImageComponent>();
    const int index = IndexOf(object, KS::RenderImageComponent::kTypeIdentifier);
    Edit(object, index, 0, [](FieldInstance& cell) { cell.value.text = "Images/Box.png"; });
    WaitForAssetLoads();
    mRoot.RunFrames(1);
    KS::Region custom;
    custom.points = {{-20, -20}, {0, -30}, {20, -20}, {20, 20}, {-20, 20}};
    object->SetBounds(custom);
    CloseUndoCheckpoint();
    mRoot.RunFrames(1);
    const std::string before = mRoot.SerializedScene();

    Edit(object, index, 0, [](FieldInstance& cell) { cell.value.text = "Images/Flag.png"; });
    WaitForAssetLoads();
    mRoot.RunFrames(1);
    ASSERT_EQ(4u, object->GetBounds().points.size()) << "the new size fitted the bounds";
    ExpectRoundTrip(before);
    Undo();
    EXPECT_EQ(custom, object->GetBounds());
}

// The cell a sprite animation shows sizes the image: the image's own fields
// put back give the whole picture's size, so the step gives back the cell
// and size shown as well.
TEST_F(ComponentFieldUndoTest, AnImageChangeUnderASpriteAnimationGivesBackTheCellItShowed)
{
    Open("Start.sne");
    Handle<GameObject> object = mRoot.AddObject("Walker", 0, 0);
    object->AddComponent<KS::RenderImageComponent>();
    const int index = IndexOf(object, KS::RenderImageComponent::kTypeIdentifier);
    Edit(object, index, 0, [](FieldInstance& cell) { cell.value.text = "Images/Box.png"; });
    WaitForAssetLoads();
    object->AddComponent<KS::FrameAnimationComponent>();
    const uint64_t id = object->GetUniqueID();
    constexpr FrameRectInfo kCell{0, 0, 0, 0, 10, 20};
    AddFrameAnimationRect(id, &kCell);
    const int walk = CreateSequence(id, "Walk");
    AddFrameAnimationFrame(id, walk, 0, 0.1f);
    SelectSequence(id, walk);
    CloseUndoCheckpoint();
    mRoot.RunFrames(2);
    ASSERT_EQ(object->GetComponent<KS::RenderImageComponent>()->GetSize(), KS::Vector2(10, 20));
    const std::string before = mRoot.SerializedScene();

    Edit(object, index, 0, [](FieldInstance& cell) { cell.value.text = "Images/Flag.png"; });
    WaitForAssetLoads();
    ExpectRoundTrip(before);
}

// A text box's bounds follow its box. An edit of the box's width derives
// them at once, so that the step, and a step after it before any frame,
// captures them; the frame after then derives nothing more. An edit after
// the frame's drawing, which shares its frame number, is one too.
TEST_F(ComponentFieldUndoTest, ATextBoxWidthEditFitsTheBoundsAtOnceAndUndoGivesThemBack)
{
    Open("Start.sne");
    AddFontToScene(nullptr, 0, 0);
    CloseUndoCheckpoint();
    mRoot.RunFrames(1);
    std::vector<Handle<GameObject>> boxes;
    mRoot.Scene()->FindObjectsByComponent(KS::TextComponent::kTypeIdentifier, boxes);
    ASSERT_FALSE(boxes.empty());
    const Handle<GameObject> box = boxes.back();
    const int index = IndexOf(box, KS::TextComponent::kTypeIdentifier);
    const float padding = box->GetComponent<KS::TextComponent>()->GetPadding();
    const std::string before = mRoot.SerializedScene();

    Edit(box, index, 2, [](FieldInstance& cell) { cell.value.floatValue = 32.0f; });
    const KS::Region bounds = box->GetBounds();
    ASSERT_EQ(4u, bounds.points.size());
    EXPECT_FLOAT_EQ(bounds.points[2].x - bounds.points[0].x, 32.0f - 2.0f * padding);
    const std::string edited = mRoot.SerializedScene();
    mRoot.RunFrames(1);
    EXPECT_EQ(EditorTestRoot::Difference(edited, mRoot.SerializedScene()), "") << "the frame derived more";
    Undo();
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "") << "after undo";
    mRoot.RunFrames(1);
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "") << "after undo's frame";
    Redo();
    mRoot.RunFrames(1);
    EXPECT_EQ(EditorTestRoot::Difference(edited, mRoot.SerializedScene()), "") << "after redo";
}

TEST_F(ComponentFieldUndoTest, AnEditOfAParticleEmittersCellsReadsNoTextTheRecordingFreed)
{
    Open("Flipbooks.sne");
    const std::vector<uint64_t> ids = mRoot.IdsOfObjectsNamed({"Fountain"});
    Handle<GameObject> fountain = KS::Command::Resolve<GameObject>(ids.front());
    ASSERT_TRUE(fountain.Valid());
    ASSERT_TRUE(KS::HandleCast<KS::ParticleComponent>(fountain->GetComponentList()[0]).Valid());
    const std::string before = mRoot.SerializedScene();
    Edit(fountain, 0, 10, [](FieldInstance& cell) { cell.value.floatValue += 1.0f; });
    ExpectRoundTrip(before);
}

TEST_F(ComponentFieldUndoTest, UndoingAFlagGivesBackTheNumbersBesideItAtFullPrecision)
{
    Open("Effects.sne");
    Handle<GameObject> object = FirstWith(KS::RenderEffectComponent::kTypeIdentifier);
    const int index = IndexOf(object, KS::RenderEffectComponent::kTypeIdentifier);
    ASSERT_GE(index, 0);
    const KS::StructDescription* description = GetComponentDescription(object->GetUniqueID(), index);
    int flag = -1;
    for (int i = 0; i < description->fieldCount && flag < 0; ++i) {
        flag = description->fields[i].type == KS::FieldType::kBoolean ? i : -1;
    }
    ASSERT_GE(flag, 0);
    const std::string before = mRoot.SerializedScene();
    Edit(object, index, flag, [](FieldInstance& cell) { cell.value.boolValue = cell.value.boolValue != 0 ? 0 : 1; });
    ExpectRoundTrip(before);
}

} // namespace
