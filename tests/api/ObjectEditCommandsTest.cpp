/*
 * Checks the commands that change one object in place: its enabled and lock flags, pivot, bounds,
 * mirroring and flag word. Most tests build an object, take the serialised scene, run one command
 * by id and compare the object, the step's name and a full undo and redo. Flags, pivot and bounds
 * record a step when they really change something; flips and the flag word record none. Setup uses
 * the object's own setters, which also leave the history empty, so a step count refers to the
 * commands alone.
 */
#include "api/HostInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "assets/ImageAsset.h"
#include "components/RenderBoundsComponent.h"
#include "components/RenderImageComponent.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/BorderedImage.h"
#include "support/EditorTestRoot.h"
#include "support/UndoRoundTrip.h"

namespace {

using KS::GameObject;
using KS::Handle;

// A new editor root with an empty scene per test, so the history starts at 0 steps.
class ObjectEditCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.SelectEmptyScene()); }

    int32_t Steps() const { return root.Undo().GetCheckpointCount(); }
    void ExpectRoundTrip(const std::string& before) const { ExpectUndoRedoRoundTrip(root, before); }

    EditorTestRoot root;
};

TEST_F(ObjectEditCommandsTest, EnablingRecordsOneStepOfTheOwnFlag)
{
    Handle<GameObject> parent = root.AddObject("Parent", 0, 0);
    Handle<GameObject> child = root.AddChild(parent, "Child", 0, 0);
    // Disables the parent through its setter, without a step. The child is now disabled in effect
    // while its own flag is still set, and the command has to look at the own flag.
    parent->SetEnabledFlag(false);

    // The own flag is set already: nothing changes, no step.
    SetObjectEnabled(child->GetUniqueID(), 1);
    EXPECT_EQ(Steps(), 0);
    const std::string before = root.SerializedScene();
    SetObjectEnabled(child->GetUniqueID(), 0);
    // The second call finds the flag already cleared and must not add a step.
    SetObjectEnabled(child->GetUniqueID(), 0);
    ASSERT_EQ(Steps(), 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Disable Child");
    EXPECT_FALSE(child->GetEnabledFlag());
    ExpectRoundTrip(before);

    Undo();
    EXPECT_TRUE(child->GetEnabledFlag());
    EXPECT_FALSE(child->GetEnabled());  // the parent still disables it
}

TEST_F(ObjectEditCommandsTest, ALockStepLeavesTheEnabledFlagAlone)
{
    Handle<GameObject> box = root.AddObject("Box", 0, 0);
    const std::string before = root.SerializedScene();
    SetObjectLocked(box->GetUniqueID(), 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Lock Box");
    ExpectRoundTrip(before);

    // Changed with no step in between: the lock step's enabled pair is never applied.
    box->SetEnabledFlag(false);
    Undo();
    EXPECT_FALSE(box->GetLocked());
    EXPECT_FALSE(box->GetEnabledFlag());
    Redo();
    EXPECT_TRUE(box->GetLocked());
    EXPECT_FALSE(box->GetEnabledFlag());

    SetObjectLocked(box->GetUniqueID(), 0);
    EXPECT_STREQ(GetLastUndoOperation(), "Unlock Box");
    // Records a step because the flag is still off from the direct change above.
    SetObjectEnabled(box->GetUniqueID(), 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Enable Box");
}

TEST_F(ObjectEditCommandsTest, ALongNameIsCutAtACharacter)
{
    // 150 two-byte characters: "Disable " and 123 of them fill 254 bytes.
    std::string name;
    for (int i = 0; i < 150; ++i) {
        name += "\xC3\xA9";
    }
    Handle<GameObject> box = root.AddObject(name.c_str(), 0, 0);
    SetObjectEnabled(box->GetUniqueID(), 0);
    // The name alone is 300 bytes. "Disable " takes 8 and 123 characters take 246, together 254; a
    // byte more would be half a character and leave broken text in the menu.
    const std::string step = GetLastUndoOperation();
    EXPECT_EQ(step.size(), 254u);
    EXPECT_EQ(step, "Disable " + name.substr(0, 246));

    // A name holding a format is only text.
    Handle<GameObject> odd = root.AddObject("%s%n%d", 0, 0);
    SetObjectLocked(odd->GetUniqueID(), 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Lock %s%n%d");
}

TEST_F(ObjectEditCommandsTest, InvalidIdsChangeNothing)
{
    SetObjectEnabled(12345, 0);
    SetObjectLocked(12345, 1);
    CenterPivot(12345);
    ResetBounds(12345);
    FlipHorizontal(12345);
    FitBounds(12345);
    SetObjectFlags(12345, 6);
    // The setter before it ignored the unknown id, and reading such an id gives 0.
    EXPECT_EQ(GetObjectFlags(12345), 0u);
    EXPECT_EQ(Steps(), 0);
}

TEST_F(ObjectEditCommandsTest, TheFlagWordHasNoStep)
{
    Handle<GameObject> box = root.AddObject("Box", 0, 0);
    SetObjectFlags(box->GetUniqueID(), 6);
    // The word reads back as it was written, but the change cannot be undone.
    EXPECT_EQ(GetObjectFlags(box->GetUniqueID()), 6u);
    EXPECT_EQ(Steps(), 0);
}

// The world outline as drawn.
KS::Region Drawn(const GameObject& object)
{
    return object.LocalToWorldSpace(object.GetBounds());
}

TEST_F(ObjectEditCommandsTest, CenterPivotKeepsTheDrawnOutlineAndIsOneStep)
{
    Handle<GameObject> parent = root.AddObject("Parent", 10, 20);
    parent->SetLocalRotation(30.0f);
    parent->SetLocalScale({2.0f, 0.5f});
    Handle<GameObject> box = root.AddChild(parent, "Box", 5, -3);
    box->SetLocalRotation(-50.0f);
    box->SetLocalScale({1.5f, 3.0f});
    // The outline runs from -4 to 6 and from -4 to 8, so its middle is (1, 2) and not the origin.
    // With two rotations and uneven scales on both levels, a move worked out in the wrong space
    // would shift it visibly.
    box->SetBounds(KS::Region{{{-4, -4}, {6, -4}, {6, 8}, {-4, 8}}});
    box->SetOffsetFromPivot({7.0f, -2.0f});
    const KS::Region drawn = Drawn(*box);
    const std::string before = root.SerializedScene();

    CenterPivot(box->GetUniqueID());
    EXPECT_NEAR(box->GetPivotOffset().x, 0.0f, 1e-4f);
    EXPECT_NEAR(box->GetPivotOffset().y, 0.0f, 1e-4f);
    const KS::Region after = Drawn(*box);
    // Has to stop the test on a mismatch, because the loop indexes both lists with the same i.
    ASSERT_EQ(after.points.size(), drawn.points.size());
    for (size_t i = 0; i < drawn.points.size(); ++i) {
        EXPECT_NEAR(after.points[i].x, drawn.points[i].x, 1e-3f) << i;
        EXPECT_NEAR(after.points[i].y, drawn.points[i].y, 1e-3f) << i;
    }
    EXPECT_STREQ(GetLastUndoOperation(), "Center Pivot");
    ExpectRoundTrip(before);
}

// Moving the pivot moves the object, and its children are moved back to
// stay where they were: the step holds them too.
TEST_F(ObjectEditCommandsTest, CenterPivotKeepsChildrenInPlaceAndUndoGivesThemBack)
{
    Handle<GameObject> box = root.AddObject("Box", 10, 20);
    box->SetLocalRotation(30.0f);
    box->SetOffsetFromPivot({7.0f, -2.0f});
    Handle<GameObject> tail = root.AddChild(box, "Tail", 4, 3);
    Handle<GameObject> tip = root.AddChild(tail, "Tip", 1, 1);
    // World positions are what must survive; the tail's local position has to change when its
    // parent moves.
    const KS::Vector2 tailAt = tail->GetPosition();
    const KS::Vector2 tipAt = tip->GetPosition();
    const std::string before = root.SerializedScene();

    CenterPivot(box->GetUniqueID());
    EXPECT_NEAR(tail->GetPosition().x, tailAt.x, 1e-3f);
    EXPECT_NEAR(tail->GetPosition().y, tailAt.y, 1e-3f);
    // The tip hangs on the tail, so once the tail is back in place the tip needs no correction.
    // Moving it as well would shift it twice.
    EXPECT_NEAR(tip->GetPosition().x, tipAt.x, 1e-3f);
    EXPECT_NEAR(tip->GetPosition().y, tipAt.y, 1e-3f);
    // The box and its moved children belong to one step, so a single undo gives back the whole
    // family.
    EXPECT_EQ(Steps(), 1);
    ExpectRoundTrip(before);
}

// Centring a centred pivot of a mirrored object divides 0 by a negative
// scale; undo gives back 0, not the -0 that compares equal to it.
TEST_F(ObjectEditCommandsTest, CenterPivotOfAMirroredObjectUndoesToTheSameBits)
{
    Handle<GameObject> parent = root.AddObject("Parent", 10, 20);
    Handle<GameObject> box = root.AddChild(parent, "Box", 5, -3);
    box->SetLocalScale({4.0f, -1.9f});
    const std::string before = root.SerializedScene();

    CenterPivot(box->GetUniqueID());
    // A float comparison would accept 0 for -0, so the test relies on the round trip's comparison
    // instead.
    ExpectRoundTrip(before);
}

TEST_F(ObjectEditCommandsTest, ResetBoundsIsAStepThatGivesTheOutlineBack)
{
    Handle<GameObject> box = root.AddObject("Box", 0, 0);
    Handle<KS::RenderBoundsComponent> mode = box->AddComponent<KS::RenderBoundsComponent>();
    mode->SetEditMode(KS::RenderBoundsComponent::kFreePolygon);
    const KS::Region outline{{{0, 0}, {9, 1}, {4, 7}}};
    box->SetBounds(outline);
    const std::string before = root.SerializedScene();
    ResetBounds(box->GetUniqueID());
    EXPECT_TRUE(box->GetBounds().points.empty());
    EXPECT_STREQ(GetLastUndoOperation(), "Reset Bounds");
    ExpectRoundTrip(before);
    // The round trip ended with the bounds reset, so one more undo is needed to see the outline on
    // the object itself.
    Undo();
    EXPECT_TRUE(box->GetBounds().Equals(outline));
}

TEST_F(ObjectEditCommandsTest, APivotAlreadyCentredAndBoundsAlreadyResetRecordNothing)
{
    Handle<GameObject> box = root.AddObject("Box", 10, 20);
    // A square from -4 to 4 around the origin with no pivot offset: centring has nothing to move.
    box->SetBounds(KS::Region{{{-4, -4}, {4, -4}, {4, 4}, {-4, 4}}});
    CenterPivot(box->GetUniqueID());
    EXPECT_EQ(Steps(), 0) << "the pivot was centred";
    ResetBounds(box->GetUniqueID());
    ASSERT_EQ(Steps(), 1);
    ResetBounds(box->GetUniqueID());
    EXPECT_EQ(Steps(), 1) << "the bounds were reset";
}

TEST_F(ObjectEditCommandsTest, FlippingTwiceGivesTheScaleBitsBack)
{
    Handle<GameObject> parent = root.AddObject("Parent", 0, 0);
    parent->SetLocalScale({2.0f, 2.0f});
    Handle<GameObject> child = root.AddChild(parent, "Child", 0, 0);
    child->SetLocalScale({2.0f, 1.0f});
    FlipHorizontal(child->GetUniqueID());
    // The flip negates the object's own x scale: 2 becomes -2 whatever the parent's 2 makes of it
    // in the world. The y scale stays untouched.
    EXPECT_EQ(child->GetLocalScale().x, -2.0f);
    EXPECT_EQ(child->GetLocalScale().y, 1.0f);

    Handle<GameObject> flat = root.AddObject("Flat", 0, 0);
    flat->SetLocalScale({0.0f, 1.0f});
    FlipHorizontal(flat->GetUniqueID());
    // 0 and -0 compare equal, so the sign bit is what shows that a scale of 0 was flipped. The
    // second flip has to clear it again.
    EXPECT_TRUE(std::signbit(flat->GetLocalScale().x));
    FlipHorizontal(flat->GetUniqueID());
    EXPECT_FALSE(std::signbit(flat->GetLocalScale().x));
    FlipVertical(flat->GetUniqueID());
    EXPECT_EQ(flat->GetLocalScale().y, -1.0f);
    // A flip is its own inverse, and none of the four leaves a step.
    EXPECT_EQ(Steps(), 0);
}

TEST_F(ObjectEditCommandsTest, FitBoundsWithoutAnImageDoesNothing)
{
    Handle<GameObject> box = root.AddObject("Box", 0, 0);
    const KS::Region outline{{{0, 0}, {9, 1}, {4, 7}}};
    box->SetBounds(outline);
    FitBounds(box->GetUniqueID());
    // With no image to trace, the existing outline must stay and not be cleared.
    EXPECT_TRUE(box->GetBounds().Equals(outline));
    EXPECT_EQ(Steps(), 0);
}

TEST_F(ObjectEditCommandsTest, FitBoundsTracesTheImageAsOneStep)
{
    Handle<GameObject> box = root.AddObject("Box", 0, 0);
    Handle<KS::ImageAsset> image = MakeBorderedImage(root.Pool(), 12, 10);
    box->AddComponent<KS::RenderImageComponent>()->SetImage(image);
    Handle<KS::RenderBoundsComponent> mode = box->AddComponent<KS::RenderBoundsComponent>();
    // Starts in another mode than the one the command ends in, so the change of mode can be seen.
    mode->SetEditMode(KS::RenderBoundsComponent::kImage);
    const std::string before = root.SerializedScene();

    FitBounds(box->GetUniqueID());
    EXPECT_EQ(box->GetBounds().points.size(), 4u);
    // The command writes the traced outline, four corners here, and switches the component to the
    // free polygon mode. Both belong to the one step, so the single undo below has to empty the
    // bounds and bring back the image mode.
    EXPECT_EQ(mode->GetEditMode(), KS::RenderBoundsComponent::kFreePolygon);
    EXPECT_STREQ(GetLastUndoOperation(), "Fit To Bounds");
    ExpectRoundTrip(before);
    Undo();
    EXPECT_TRUE(box->GetBounds().points.empty());
    EXPECT_EQ(mode->GetEditMode(), KS::RenderBoundsComponent::kImage);
}

} // namespace
