/*
 * Checks the commands that add, delete, copy and paste components on the objects of an editor
 * scene. An edit is meant to be one undo step, so many tests serialize the scene, run a command,
 * check the step's name and then run an undo and redo round trip against the text taken before.
 * Component types, unique IDs and their order in the object's list show whether redo restores the
 * same components in place. Tests that rely on a frame changing bounds or an image first assert
 * that the change still happens, so that they cannot pass without testing it.
 */
#include "api/ComponentCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/ActionSequence.h"
#include "actions/EventComponent.h"
#include "KSBuildPaths.h"
#include "actions/SetParentAction.h"
#include "api/CommandContext.h"
#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "components/FlipbookComponent.h"
#include "components/FrameAnimationComponent.h"
#include "components/PathComponent.h"
#include "components/RenderImageComponent.h"
#include "components/PhysicsComponent.h"
#include "components/PhysicsShapeComponent.h"
#include "components/TagComponent.h"
#include "scene/ComponentProcessor.h"
#include "editor/Editor.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"
#include "support/LiveHeap.h"
#include "support/RecordingAnalytics.h"
#include "support/TestRootBuilder.h"
#include "support/UndoRoundTrip.h"

namespace {

using KS::GameComponent;
using KS::GameObject;
using KS::Handle;

constexpr int32_t kTag = KS::TagComponent::kTypeIdentifier;

// An editor scene of three objects, the first with one component already, so
// new components land past index 0; analytics recorded.
class ComponentCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mA = mRoot.AddObject("A", 10, 20);
        mB = mRoot.AddObject("B", 30, 40);
        mC = mRoot.AddObject("C", 50, 60);
        mA->AddComponent<KS::TagComponent>()->SetTag("first");
        // Installed last, with events taken out just before a command, so that a list read
        // afterwards holds that command's events alone.
        mEvents = RecordingAnalytics::Install(mRoot);
    }
    void SelectAll() const
    {
        // SetSelected replaces the selection and AddSelected extends it, so the order of these
        // calls matters.
        SetSelected(mA->GetUniqueID());
        AddSelected(mB->GetUniqueID());
        AddSelected(mC->GetUniqueID());
    }
    int32_t Steps() const { return mRoot.Undo().GetCheckpointCount(); }
    static std::vector<int32_t> Types(const GameObject& object)
    {
        std::vector<int32_t> types;
        for (const Handle<GameComponent>& component : object.GetComponentList()) {
            types.push_back(component->GetTypeIdentifier());
        }
        return types;
    }
    // IDs tell a restored component from a new one of the same type, which Types cannot.
    static std::vector<uint64_t> Ids(const GameObject& object)
    {
        std::vector<uint64_t> ids;
        for (const Handle<GameComponent>& component : object.GetComponentList()) {
            ids.push_back(component.GetUniqueID());
        }
        return ids;
    }
    std::vector<const GameObject*> All() const { return {mA.Get(), mB.Get(), mC.Get()}; }

    EditorTestRoot mRoot;
    Handle<GameObject> mA, mB, mC;
    Handle<RecordingAnalytics> mEvents;
};

TEST_F(ComponentCommandsTest, EachKindIsAddedToEverySelectedObjectAsOneStep)
{
    const struct {
        void (*command)();
        int32_t type;
        const char* event;
        const char* step;
    } cases[] = {
        {AddAnimationComponent, 'ANIM', "Object_add_animation", "Add Animation"},
        {AddClickableComponent, 'CLIK', "Object_add_clickable", "Add Clickable"},
        {AddDraggableComponent, 'DRAG', "Object_add_draggable", "Add Draggable"},
        {AddEventComponent, 'EVNT', "Object_add_event", "Add Event"},
        {AddFrameAnimationComponent, 'FRAN', "Object_add_frame_animation", "Add Sprite Animation"},
        {AddTagComponent, 'TAGS', "Object_add_tag", "Add Tag"},
        {AddDialogFlowComponent, 'DGFL', "Object_add_dialog_flow", "Add Dialog Flow"},
        {AddActionLibraryComponent, 'ACTL', "Object_add_action_library", "Add Action Library"},
        {AddTimeScaleComponent, 'TIME', "Object_add_time_scale", "Add Time Scale"},
        {AddCameraComponent, 'CNIM', "Object_add_camera", "Add Camera"},
        {AddNotesComponent, 'NTSC', "Object_add_notes", "Add Notes"},
        {AddFocusableComponent, 'FOCS', "Object_add_focusable", "Add Focusable"},
        {AddFollowPathComponent, 'FOPA', "Object_add_follow_path", "Add Follow Path"},
        {AddNavigationSpaceComponent, 'NVSP', "Object_add_navigation_space", "Add Navigation Space"},
        {AddNetworkComponent, 'NETC', "Object_add_network", "Add Network"},
        {AddOutlineComponent, 'OUTL', "Object_add_outline", "Add Outline and Drop Shadow"},
        {AddPhysicsShapeComponent, 'PSHP', "Object_add_physics_shape", "Add Physics Shape"},
        {AddPhysicsConstraintComponent, 'PSCN', "Object_add_physics_constraint", "Add Physics Constraint"},
    };
    // The selection is made once and has to survive the cases, as the count at the end confirms.
    SelectAll();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.step);
        // Components pile up from case to case, because the round trip ends with the step redone;
        // the base text is therefore taken anew each time.
        const std::string before = mRoot.SerializedScene();
        const int32_t steps = Steps();
        mEvents->Take();
        test.command();
        // The specific event comes before the general one, and once per command although three
        // objects change.
        EXPECT_EQ(mEvents->Take(), (std::vector<std::string>{test.event, "Object_add_component"}));
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_STREQ(GetLastUndoOperation(), test.step);
        std::vector<std::vector<uint64_t>> added;
        for (const GameObject* object : All()) {
            EXPECT_EQ(Types(*object).back(), test.type);
            added.push_back(Ids(*object));
        }
        ExpectUndoRedoRoundTrip(mRoot, before);
        for (size_t i = 0; i < added.size(); ++i) {
            EXPECT_EQ(Ids(*All()[i]), added[i]) << "redo did not restore the same components in place";
        }
    }
    EXPECT_EQ(GetSelectedCount(), 3);
}

TEST_F(ComponentCommandsTest, OneUndoTakesTheComponentFromAllThreeObjects)
{
    SelectAll();
    const std::vector<std::vector<int32_t>> before{Types(*mA), Types(*mB), Types(*mC)};
    AddTagComponent();
    AddTagComponent();
    // B had none at first, so two adds make two tags and two steps, and each undo takes one from
    // the three objects together.
    EXPECT_EQ(Types(*mB), (std::vector<int32_t>{kTag, kTag}));
    Undo();
    EXPECT_EQ(Types(*mB), (std::vector<int32_t>{kTag}));
    Undo();
    EXPECT_EQ((std::vector<std::vector<int32_t>>{Types(*mA), Types(*mB), Types(*mC)}), before);
}

TEST_F(ComponentCommandsTest, TwoComponentsOfOneKindAreBothRegistered)
{
    SetSelected(mB->GetUniqueID());
    AddTagComponent();
    AddTagComponent();
    const KS::Scene::ProcessorList* processors = mRoot.Scene()->GetProcessorsForType(kTag);
    ASSERT_NE(processors, nullptr);
    ASSERT_FALSE(processors->empty());
    int32_t onB = 0;
    for (int32_t i = 0; i < processors->front()->GetCount(); ++i) {
        // Counts the processor's entries for B, since A's own tag is listed as well. Two are
        // expected: one per component, not one per object.
        onB += processors->front()->GetObjectAt(i).Equal(mB) ? 1 : 0;
    }
    EXPECT_EQ(onB, 2);
}

TEST_F(ComponentCommandsTest, AnEmptySelectionAddsAndRecordsNothing)
{
    ClearSelected();
    const std::string before = mRoot.SerializedScene();
    AddTagComponent();
    AddPathComponent();
    AddPhysicsComponent(1);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(mRoot.SerializedScene(), before);
}

TEST_F(ComponentCommandsTest, APathGetsTwoPointsInItsOwnStepUnlessItHasTwoChildren)
{
    // Two children before the path exists are the case in which the command makes no points; A and
    // B start with none.
    mRoot.AddChild(mC, "One", 0, 0);
    mRoot.AddChild(mC, "Two", 0, 0);
    SelectAll();
    const std::string before = mRoot.SerializedScene();
    AddPathComponent();
    EXPECT_EQ(Steps(), 1) << "the points made steps of their own";
    EXPECT_STREQ(GetLastUndoOperation(), "Add Path");
    for (const GameObject* object : {mA.Get(), mB.Get()}) {
        Handle<KS::PathComponent> path = object->GetComponent<KS::PathComponent>();
        ASSERT_TRUE(path.Valid());
        EXPECT_EQ(path->GetPointCount(), 2);
        EXPECT_EQ(object->GetChildCount(), 2);
    }
    EXPECT_EQ(mC->GetComponent<KS::PathComponent>()->GetPointCount(), 0);
    EXPECT_EQ(mC->GetChildCount(), 2);
    // Noted with the points in the scene: A and B have two each, so undoing the path must bring
    // this down by 4.
    const int32_t objects = GetCurrentSceneObjectCount();

    // A frame runs between the edit and its undo, so the round trip also has to cope with what
    // that frame does to the paths.
    mRoot.RunFrames(1);
    ExpectUndoRedoRoundTrip(mRoot, before);
    EXPECT_EQ(GetCurrentSceneObjectCount(), objects);
    EXPECT_EQ(mA->GetComponent<KS::PathComponent>()->GetPointCount(), 2);
    Undo();
    EXPECT_EQ(mA->GetChildCount(), 0);
    EXPECT_EQ(GetCurrentSceneObjectCount(), objects - 4);
}

TEST_F(ComponentCommandsTest, PhysicsWithAShapeUndoesAndRedoesBothInOrder)
{
    SelectAll();
    const std::string before = mRoot.SerializedScene();
    mEvents->Take();
    AddPhysicsComponent(1);
    EXPECT_EQ(mEvents->Take(), (std::vector<std::string>{"Object_add_physics", "Object_add_component"}));
    EXPECT_EQ(Steps(), 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Add Physics");
    const std::vector<uint64_t> onA = Ids(*mA);
    // An argument of 1 adds a shape after the body; 0, further down, adds the body alone.
    EXPECT_EQ(Types(*mA), (std::vector<int32_t>{kTag, 'PHYS', 'PSHP'}));
    EXPECT_EQ(Types(*mC), (std::vector<int32_t>{'PHYS', 'PSHP'}));
    ExpectUndoRedoRoundTrip(mRoot, before);
    EXPECT_EQ(Ids(*mA), onA) << "body, then shape, each in its own place";

    AddPhysicsComponent(0);
    EXPECT_EQ(Types(*mB), (std::vector<int32_t>{'PHYS', 'PSHP', 'PHYS'}));
    EXPECT_EQ(Steps(), 2);
}

TEST_F(ComponentCommandsTest, EffectObjectsAreNewObjectsMadeInOneCreateStep)
{
    const struct {
        void (*command)();
        int32_t type;
        const char* step;
    } cases[] = {{AddRenderEffectObject, 'REFT', "Create Effect Layer"},
                 {AddParticleEmitterObject, 'PART', "Create Particle Emitter"}};
    for (const auto& test : cases) {
        const std::string before = mRoot.SerializedScene();
        test.command();
        EXPECT_STREQ(GetLastUndoOperation(), test.step);
        ASSERT_EQ(GetSelectedCount(), 1);
        // The new object is found through the selection, which must hold it alone after the
        // command.
        Handle<GameObject> made = KS::Command::Resolve<GameObject>(GetSelectedID(0));
        ASSERT_TRUE(made.Valid());
        EXPECT_EQ(Types(*made).back(), test.type);
        ExpectUndoRedoRoundTrip(mRoot, before);
    }
}

TEST_F(ComponentCommandsTest, ByTypeAddsOnlyRegisteredComponentTypes)
{
    const std::string before = mRoot.SerializedScene();
    // False means that the ID names no object. A type that cannot be added still gives true, with
    // nothing made and no step.
    EXPECT_FALSE(AddComponentByType(KS::kNullObjectID - 1, kTag));
    EXPECT_FALSE(AddComponentByType(mA->GetComponentList()[0].GetUniqueID(), kTag)) << "a component is no object";
    // Heap use is compared because a component made and then kept outside the scene would not show
    // in its text. The 4096 bytes leave room for small changes.
    const uint64_t heap = LiveHeap::Bytes();
    // Unknown, an action, an asset's import settings, an unlisted component, 0.
    for (int32_t type : {int32_t('ZZZZ'), int32_t('SAVE'), int32_t('IAIS'), int32_t('NVCH'), int32_t(0)}) {
        EXPECT_TRUE(AddComponentByType(mB->GetUniqueID(), type)) << type;
    }
    EXPECT_LE(LiveHeap::Bytes(), heap + 4096) << "something was made and kept";
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(mRoot.SerializedScene(), before);

    // By type, the body comes without a shape, and its step is called Add Physics Body, not Add
    // Physics.
    EXPECT_TRUE(AddComponentByType(mB->GetUniqueID(), 'PHYS'));
    EXPECT_STREQ(GetLastUndoOperation(), "Add Physics Body");
    EXPECT_EQ(Types(*mB), (std::vector<int32_t>{'PHYS'}));
    ExpectUndoRedoRoundTrip(mRoot, before);
}

TEST_F(ComponentCommandsTest, BoundsAFrameFitsToAnAddedTextBoxUndoAndRedoWithIt)
{
    ASSERT_TRUE(mB->GetBounds().points.empty());
    const std::string before = mRoot.SerializedScene();
    EXPECT_TRUE(AddComponentByType(mB->GetUniqueID(), 'TEXT'));
    // The bounds are fitted here, after the add was recorded, yet undoing the add has to take them
    // away again.
    mRoot.RunFrames(1);
    ASSERT_FALSE(mB->GetBounds().points.empty()) << "the frame no longer fits the bounds: the case is gone";
    ExpectUndoRedoRoundTrip(mRoot, before);
}

TEST_F(ComponentCommandsTest, DeletingPutsTheComponentBackAtItsIndexOnUndo)
{
    SetSelected(mA->GetUniqueID());
    AddPhysicsComponent(1);
    // Drops the steps so far, so that Steps() counts from 0.
    mRoot.Undo().FlushCheckpoints();
    const std::vector<uint64_t> ids = Ids(*mA);
    // A holds a tag, a body and a shape at 0 to 2, so 3 is the first index past the end.
    for (int32_t index : {-1, 3, 1 << 30}) {
        DeleteComponent(mA->GetUniqueID(), index);
    }
    DeleteComponent(KS::kNullObjectID - 1, 0);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(Ids(*mA), ids);

    const std::string before = mRoot.SerializedScene();
    mEvents->Take();
    // The middle component goes, so an undo that merely appended it would give the wrong order.
    DeleteComponent(mA->GetUniqueID(), 1);
    EXPECT_EQ(mEvents->Take(), (std::vector<std::string>{"Component_delete"}));
    EXPECT_STREQ(GetLastUndoOperation(), "Delete Physics Body");
    EXPECT_EQ(Types(*mA), (std::vector<int32_t>{kTag, 'PSHP'}));
    ExpectUndoRedoRoundTrip(mRoot, before);
    Undo();
    EXPECT_EQ(Ids(*mA), ids);
}

// An event receiver on A whose action sets A's parent to C.
class ComponentClipboardCommandsTest : public ComponentCommandsTest {
protected:
    void SetUp() override
    {
        ComponentCommandsTest::SetUp();
        // On A the tag is at index 0 and this receiver at index 1, the index the tests copy from.
        Handle<KS::ActionSequence> script = mA->AddComponent<KS::EventComponent>()->GetSequence();
        auto action = KS::HandleCast<KS::SetParentAction>(script->AddAction(KS::SetParentAction::kTypeIdentifier));
        // One value names the owner and one a third object, so a paste onto B shows which is
        // rewritten: the target becomes B, the parent stays C.
        action->GetTarget()->SetValue(mA->GetIdentifier());
        action->GetNewParent()->SetValue(mC->GetIdentifier());
    }
    static Handle<KS::SetParentAction> LastAction(const GameObject& object)
    {
        // Looks at the last component, where a paste lands, and expects it to be an event receiver
        // with at least one action.
        auto receiver = KS::HandleCast<KS::EventComponent>(object.GetComponentList().back());
        return KS::HandleCast<KS::SetParentAction>(receiver->GetSequence()->GetAction(0));
    }
};

TEST_F(ComponentClipboardCommandsTest, APasteOntoAnotherObjectNamesThatObject)
{
    EXPECT_FALSE(CanPasteComponent());
    PasteComponent(mB->GetUniqueID());
    // A has two components, so index 2 names none; a copy that finds nothing leaves the empty
    // clipboard empty.
    CopyComponent(mA->GetUniqueID(), 2);
    CopyComponent(KS::kNullObjectID - 1, 0);
    EXPECT_FALSE(CanPasteComponent()) << "nothing named was copied";
    EXPECT_EQ(Steps(), 0);

    mEvents->Take();
    CopyComponent(mA->GetUniqueID(), 1);
    EXPECT_TRUE(CanPasteComponent());
    EXPECT_EQ(Steps(), 0) << "copying is no edit";
    const std::string before = mRoot.SerializedScene();
    PasteComponent(mB->GetUniqueID());
    EXPECT_EQ(mEvents->Take(), (std::vector<std::string>{"Component_copy", "Component_paste"}));
    EXPECT_STREQ(GetLastUndoOperation(), "Paste Component");
    ASSERT_EQ(Types(*mB), (std::vector<int32_t>{'EVNT'}));
    EXPECT_EQ(LastAction(*mB)->GetTarget()->GetValue(), mB->GetIdentifier());
    EXPECT_EQ(LastAction(*mB)->GetNewParent()->GetValue(), mC->GetIdentifier());
    ExpectUndoRedoRoundTrip(mRoot, before);

    PasteComponent(KS::kNullObjectID - 1);
    EXPECT_EQ(Steps(), 1);
}

TEST_F(ComponentClipboardCommandsTest, AClipboardComponentThatDoesNotReadBackRecordsNoStep)
{
    // A copy of nothing: the clipboard holds an archive without its entry.
    KS::Editor& editor = *mRoot.Root().Get<KS::Editor>();
    editor.GetActionComponentClipboard().CopyComponent(mRoot.Pool(), Handle<KS::GameComponent>(), mA);
    // The clipboard counts as filled although nothing can be read from it, so the paste itself has
    // to give up without a step.
    ASSERT_TRUE(CanPasteComponent());
    const std::string before = mRoot.SerializedScene();
    PasteComponent(mB->GetUniqueID());
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
}

TEST_F(ComponentClipboardCommandsTest, APasteOntoItsOwnObjectAddsASecondCopyAtTheEnd)
{
    CopyComponent(mA->GetUniqueID(), 1);
    PasteComponent(mA->GetUniqueID());
    EXPECT_EQ(Types(*mA), (std::vector<int32_t>{kTag, 'EVNT', 'EVNT'}));
    // The copy is a component of its own, not a second entry for the same one.
    EXPECT_FALSE(mA->GetComponentList()[1].Equal(mA->GetComponentList()[2]));
    // Pasted onto the object it came from, the target still names A.
    EXPECT_EQ(LastAction(*mA)->GetTarget()->GetValue(), mA->GetIdentifier());
}

// A path pasted onto an object whose points are still its children takes
// them at once and gets bounds fitted; undone, the object has none again.
TEST_F(ComponentClipboardCommandsTest, APastedPathsFittedBoundsGoWithItsUndo)
{
    SetSelected(mB->GetUniqueID());
    AddPathComponent();
    mRoot.RunFrames(1);
    const int32_t path = mB->GetComponentCount() - 1;
    CopyComponent(mB->GetUniqueID(), path);
    DeleteComponent(mB->GetUniqueID(), path);
    ASSERT_EQ(mB->GetChildCount(), 2) << "the points went with their path: the case is gone";
    // Clears bounds the first path may have been given; without this the check after the paste
    // could pass on old ones.
    mB->SetBounds(KS::Region());
    // Forgets the preparing steps, so the undo below concerns the paste alone, and a frame then
    // runs so that the text taken next is settled.
    mRoot.Undo().FlushCheckpoints();
    mRoot.RunFrames(1);
    const std::string before = mRoot.SerializedScene();
    PasteComponent(mB->GetUniqueID());
    mRoot.RunFrames(1);
    ASSERT_GT(mB->GetBoundsPointCount(), 0u) << "the pasted path fits no bounds: the case is gone";
    ExpectUndoRedoRoundTrip(mRoot, before);
}

// A sprite animation's frame writes its cell into the object's image, a
// flipbook its frames' picture; the image keeps them when the component
// goes: undoing the paste gives the old ones back.
TEST(ImageWriterPasteTest, UndoingAPastedSpriteAnimationOrFlipbookGivesTheImageBackWhatItShowed)
{
    const struct {
        const char* source;
        int32_t type;
    } cases[] = {{"Walker", KS::FrameAnimationComponent::kTypeIdentifier},
                 {"Spinner", KS::FlipbookComponent::kTypeIdentifier}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.source);
        // A root for each case, so the second starts from the sample project as loaded, not from
        // the first one's paste.
        EditorTestRoot root;
        ASSERT_TRUE(root.LoadProject(std::string(KS_SAMPLE_PROJECT) + "/Sample.ksp"));
        ASSERT_TRUE(root.LoadScene(std::string(KS_SAMPLE_PROJECT) + "/Start.sne"));
        if (test.type == KS::FlipbookComponent::kTypeIdentifier) {
            // The flipbook's object is added here and its assets waited for, so that a frame can
            // show its picture after the paste.
            AddFlipbookToScene("Flipbooks/Spinner.flip", 0, 40);
            WaitForAssetLoads();
        }
        root.RunFrames(1);
        const uint64_t source = root.IdsOfObjectsNamed({test.source}).front();
        Handle<GameObject> gem = KS::Command::Resolve<GameObject>(root.IdsOfObjectsNamed({"Gem"}).front());
        ASSERT_TRUE(gem.Valid());
        const auto& components = KS::Command::Resolve<GameObject>(source)->GetComponentList();
        // Commands name a component by its index, so the list is searched for the type; reaching
        // the end means that there is none, which the assert below reports.
        int32_t index = 0;
        while (index < int32_t(components.size()) && components[size_t(index)]->GetTypeIdentifier() != test.type) {
            ++index;
        }
        ASSERT_LT(index, int32_t(components.size())) << "no such component to copy";
        CopyComponent(source, index);
        const std::string before = root.SerializedScene();
        // What the image shows is both its asset and the part of it drawn, because a sprite
        // animation changes the cell and a flipbook the picture. The component is fetched again on
        // each call.
        const auto shown = [&gem] {
            const Handle<KS::RenderImageComponent> image = gem->GetComponent<KS::RenderImageComponent>();
            float uv[4] = {};
            image->GetUVOffsetScale(uv);
            return std::make_pair(image->GetImage().GetUniqueID(), std::vector<float>(uv, uv + 4));
        };
        const auto showing = shown();
        PasteComponent(gem->GetUniqueID());
        // This frame is where the pasted component writes into the image, after the step was
        // recorded, and the undo has to reverse that too.
        root.RunFrames(1);
        ASSERT_NE(shown(), showing) << "the pasted component no longer writes the image: the case is gone";
        ExpectUndoRedoRoundTrip(root, before);
    }
}

TEST_F(ComponentCommandsTest, InAPlayerRootChangesAreMadeWithoutSteps)
{
    TestRootBuilder player(KS::AppRoot::kModePlayer);
    // With the player's pool current the commands record no step, though the objects found by ID
    // belong to the editor's scene. The pool is popped before the checks.
    KS::PushCurrentPool(player.Pool());
    EXPECT_TRUE(AddComponentByType(mB->GetUniqueID(), kTag));
    DeleteComponent(mA->GetUniqueID(), 0);
    AddTagComponent();  // no selection there
    KS::PopCurrentPool();
    EXPECT_EQ(Types(*mB), (std::vector<int32_t>{kTag}));
    EXPECT_TRUE(Types(*mA).empty());
    EXPECT_EQ(Steps(), 0);
}

} // namespace
