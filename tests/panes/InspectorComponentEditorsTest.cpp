/*
 * Drives the Inspector's component sections with a simulated mouse and keyboard and checks what
 * reaches the scene. A test adds an object, selects it so that its sections are drawn, rebuilds
 * the ImGui id of a widget to find its rectangle, acts on that rectangle and runs a few frames
 * before reading the component back. Many tests also compare the serialized scene or the undo
 * checkpoint count, so that one gesture is held to one step or to none. The array helpers for
 * moving and removing elements are tested directly, without a window.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EditorPanesFixture.h"
#include "actions/ActionLibraryComponent.h"
#include "actions/ActionSequence.h"
#include "actions/DialogFlowComponent.h"
#include "api/ComponentCommands.h"
#include "api/ComponentFieldCommands.h"
#include "api/ObjectCommands.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "api/DialogPathCommands.h"
#include "api/FrameAnimationCommands.h"
#include "assets/ImageAsset.h"
#include "components/FrameAnimationComponent.h"
#include "components/NotesComponent.h"
#include "components/ParticleComponent.h"
#include "components/PathComponent.h"
#include "components/RenderImageComponent.h"
#include "components/TextComponent.h"
#include "components/TagComponent.h"
#include "core/FieldInstance.h"
#include "core/StructDescription.h"
#include "editor/UndoManager.h"
#include "panes/ActionEditorPane.h"
#include "panes/AnimationEditorPane.h"
#include "panes/DialogFlowPane.h"
#include "panes/InspectorComponentEditors.h"
#include "scene/GameObject.h"
#include "shell/Dock.h"
#include "support/BorderedImage.h"
#include "support/UndoRoundTrip.h"

namespace KS {
namespace {

// Shared ground for the section tests: a floating Inspector of known place and size, and helpers
// that compute widget ids by the same hashing that ImGui applies to nested id scopes. A test names
// the scopes from the outside in, for example section, then table, then label, and Find turns the
// resulting id into a rectangle.
class InspectorComponentEditorsTest : public EditorPanesFixture {
protected:
    void SetUp() override
    {
        Open("Start.sne");
        // Floating and tall, so that every section is on screen.
        Dock::DockContextProcessUndockWindow(WindowOf("Inspector"), true);
        // The window runs as a floating one before it is placed, since a docked window takes its
        // position and size from its dock node. The two frames after the sizing let the layout
        // settle before a test looks for widgets.
        mDriver.Frames(2);
        ImGui::SetWindowPos("Inspector", ImVec2(600, 0));
        ImGui::SetWindowSize("Inspector", ImVec2(600, 720));
        mDriver.Frames(2);
    }

    uint64_t Show(const Handle<GameObject>& object)
    {
        // Widgets can be found only once they have been drawn, so the selection is followed by
        // three frames. Call this after the object has its components and data, or the rectangles
        // found will belong to an earlier layout.
        SetSelected(object->GetUniqueID());
        mDriver.Frames(3);
        return object->GetUniqueID();
    }
    // The id scope of a component's section: its cells' address.
    static ImGuiID Section(uint64_t object, int component)
    {
        const FieldInstance* fields = GetComponentFields(object, component);
        // The hash runs over the bytes of the pointer, not over the fields it points to, which is
        // what ImGui's PushID does with a pointer. The id therefore changes if the component's
        // cells move to another address.
        return ImHashData(&fields, sizeof(fields), ImHashStr("Inspector"));
    }
    bool Find(ImGuiID id, ImRect* rect) { return FindItem("Inspector", id, rect); }
    // A length of 0 makes ImHashStr read up to the terminating zero. The scope is the seed, so the
    // same label gives different ids in two sections.
    static ImGuiID In(ImGuiID scope, const char* label) { return ImHashStr(label, 0, scope); }
    // Matches PushID with an int, which hashes the bytes of the number. In(scope, 1) and In(scope,
    // "1") are therefore different ids.
    static ImGuiID In(ImGuiID scope, int index) { return ImHashData(&index, sizeof(index), scope); }
};

TEST(InspectorComponentArrayTest, ElementsMoveAndGoWithinTheCountOnly)
{
    // One move on the values 0, 1, 2, 3. The target is the element's final index: moving 0 to 2
    // gives 1, 2, 0, 3, with the elements between shifting by one place. A move onto itself counts
    // as done, while an index outside the count is refused and changes nothing.
    struct Case {
        const char* what;
        int from;
        int to;
        bool moved;
        std::vector<int> after;
    };
    const Case cases[] = {
        {"forward", 0, 2, true, {1, 2, 0, 3}}, {"back", 3, 1, true, {0, 3, 1, 2}},
        {"in place", 2, 2, true, {0, 1, 2, 3}}, {"from past the count", 4, 0, false, {0, 1, 2, 3}},
        {"to past the count", 0, 4, false, {0, 1, 2, 3}}, {"negative", -1, 0, false, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Five elements exist but only four are counted. Index 4 is valid memory holding the value
        // 4, so the two cases past the count show that the limit is elementCount and not
        // elementCapacity.
        FieldInstance elements[5] = {};
        for (int i = 0; i < 5; ++i) {
            elements[i].value.intValue = i;
        }
        FieldInstance array = {};
        array.value.elements = elements;
        array.elementCount = 4;
        array.elementCapacity = 5;
        EXPECT_EQ(InspectorComponentEditors::MoveElement(array, c.from, c.to), c.moved);
        std::vector<int> order;
        for (int i = 0; i < array.elementCount; ++i) {
            order.push_back(array.value.elements[i].value.intValue);
        }
        EXPECT_EQ(order, c.after);
    }
    // The values are 0, 0, 7. Index 3 equals the count and removes nothing; removing index 0 then
    // shifts the 7 from place 2 to place 1 and lowers the count to 2.
    FieldInstance elements[3] = {};
    FieldInstance array = {};
    array.value.elements = elements;
    array.elementCount = 3;
    elements[2].value.intValue = 7;
    InspectorComponentEditors::RemoveElement(array, 3);
    EXPECT_EQ(array.elementCount, 3) << "outside the count, nothing goes";
    InspectorComponentEditors::RemoveElement(array, 0);
    EXPECT_EQ(array.elementCount, 2);
    EXPECT_EQ(elements[1].value.intValue, 7);
}

// An object whose action library holds three named rows, shown in the Inspector. The tests act on
// the table's cells and read the names back from the component, so what they compare is the stored
// order and not the drawn one.
class ActionLibraryEditorTest : public InspectorComponentEditorsTest {
protected:
    void SetUp() override
    {
        InspectorComponentEditorsTest::SetUp();
        Handle<GameObject> object = mRoot.AddObject("Library", 0, 0);
        mLibrary = object->AddComponent<ActionLibraryComponent>();
        for (const char* name : {"open", "shut", "wave"}) {
            mLibrary->AddAction(name);
        }
        // The rows are added before the object is shown, so that the table already has all three
        // when the first rectangle is looked up.
        mObject = Show(object);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < mLibrary->GetActionCount(); ++i) {
            names.push_back(mLibrary->GetActionName(i));
        }
        return names;
    }
    ImRect NameCell(int row)
    {
        ImRect rect;
        char label[32];
        std::snprintf(label, sizeof(label), "##_name_%d", row);
        // EXPECT and not ASSERT, because the fatal macros can be used only in functions that
        // return void. If the cell is missing the failure is recorded and an empty rectangle comes
        // back.
        EXPECT_TRUE(Find(In(In(Section(mObject, 0), "actions_table"), label), &rect));
        return rect;
    }

    Handle<ActionLibraryComponent> mLibrary;
    uint64_t mObject = 0;
};

TEST_F(ActionLibraryEditorTest, ARowDraggedBelowTheLastMovesToTheEndAsOneStep)
{
    const std::string before = mRoot.SerializedScene();
    const ImRect first = NameCell(0);
    const ImRect last = NameCell(2);
    // The drop point is 3 pixels under the bottom edge of the last row, which counts as the place
    // after it. The first row leaves index 0, so the other two move up and it lands at index 2.
    mDriver.DragAndHold(first.GetCenter(), ImVec2(first.GetCenter().x, last.Max.y + 3.0f));
    mDriver.MouseUp();
    mDriver.Frames(2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"shut", "wave", "open"}));
    ExpectUndoRedoRoundTrip(mRoot, before);
}

TEST_F(ActionLibraryEditorTest, ARowDroppedOnTheBandBelowItselfStaysWhereItWas)
{
    const ImRect first = NameCell(0);
    const ImRect second = NameCell(1);
    // The drop point is 3 pixels above the top of the second row, in the band between the two.
    // Putting row 0 in front of row 1 is the order it already has, so the names must not change.
    mDriver.DragAndHold(first.GetCenter(), ImVec2(first.GetCenter().x, second.Min.y - 3.0f));
    mDriver.MouseUp();
    mDriver.Frames(2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"open", "shut", "wave"}));
}

TEST_F(ActionLibraryEditorTest, ARenamedCommandOutlivesTheFramePoolAndKeepsItsSequence)
{
    // Taken before the rename and compared by address afterwards, since a rename that removed the
    // row and added a new one would give it another sequence.
    const Handle<ActionSequence> sequence = mLibrary->GetActionByIndex(1);
    const std::string before = mRoot.SerializedScene();
    TypeInto(NameCell(1), "close");
    mDriver.Frames(2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"open", "close", "wave"}));
    EXPECT_EQ(mLibrary->GetActionByIndex(1).Get(), sequence.Get());
    // The section's field cells must carry the new name as well as the component. They are read
    // two frames after the typing, so text that lasted only for the frame of the edit would not
    // pass.
    const FieldInstance* cells = GetComponentFields(mObject, 0);
    ASSERT_NE(cells, nullptr);
    EXPECT_STREQ(cells[0].value.elements[1].value.text, "close");
    ExpectUndoRedoRoundTrip(mRoot, before);
}

// One object with two particle emitters, each with its own gradient row on screen at once. Both
// start out equal, so an edit that reaches the wrong emitter shows up as a changed count or colour
// in the other.
class GradientEditorTest : public InspectorComponentEditorsTest {
protected:
    void SetUp() override
    {
        InspectorComponentEditorsTest::SetUp();
        Handle<GameObject> object = mRoot.AddObject("Emitters", 0, 0);
        for (int i = 0; i < 2; ++i) {
            Handle<ParticleComponent> emitter = object->AddComponent<ParticleComponent>();
            // Red first, then green. The tests tell the two apart by channel: g == 1 means the
            // green stop and r == 1 the red one.
            emitter->SetGradientColors({Color{1, 0, 0, 1}, Color{0, 1, 0, 1}});
            mEmitters.push_back(emitter);
        }
        mObject = Show(object);
    }
    // Stop 0 is the start colour; the middle stops follow.
    ImRect Stop(int component, int stop)
    {
        ImRect rect;
        // With the two middle stops set up above, index 1 is red, 2 is green and 3 is the end
        // colour. The end colours have indices here but are not part of GetGradientColors, which
        // holds the middle stops alone.
        EXPECT_TRUE(Find(In(In(Section(mObject, component), stop), "##stop"), &rect));
        return rect;
    }

    std::vector<Handle<ParticleComponent>> mEmitters;
    uint64_t mObject = 0;
};

// Both gradients see the drag; only the one the stop came from drops it.
TEST_F(GradientEditorTest, AStopReleasedFarFromItsRowIsRemovedFromItsOwnGradientOnly)
{
    const std::string before = mRoot.SerializedScene();
    const ImRect stop = Stop(0, 1);
    // The release is 300 pixels to the left and 200 below the stop, well away from its row, which
    // means removal. The rectangle was taken before the drag, so the path does not depend on how
    // the row is drawn meanwhile.
    mDriver.DragAndHold(stop.GetCenter(), ImVec2(stop.GetCenter().x - 300.0f, stop.GetCenter().y + 200.0f));
    mDriver.MouseUp();
    mDriver.Frames(2);
    ASSERT_EQ(mEmitters[0]->GetGradientColors().size(), 1u);
    EXPECT_EQ(mEmitters[0]->GetGradientColors()[0].g, 1.0f) << "the red stop went";
    EXPECT_EQ(mEmitters[1]->GetGradientColors().size(), 2u);
    ExpectUndoRedoRoundTrip(mRoot, before);
}

TEST_F(GradientEditorTest, AStopReleasedNearItsRowStays)
{
    const ImRect stop = Stop(1, 2);
    // 25 pixels under the row is still near enough to keep the stop. Nothing is removed from
    // either gradient, and the drag starts in the second emitter to cover the other section too.
    mDriver.DragAndHold(stop.GetCenter(), ImVec2(stop.GetCenter().x, stop.Max.y + 25.0f));
    mDriver.MouseUp();
    mDriver.Frames(2);
    EXPECT_EQ(mEmitters[0]->GetGradientColors().size(), 2u);
    EXPECT_EQ(mEmitters[1]->GetGradientColors().size(), 2u);
}

TEST_F(GradientEditorTest, PlusAddsAnOpaqueBlackStopToItsOwnGradient)
{
    ImRect plus;
    // The button sits directly in the section's scope, without a stop index between them. Section
    // 1 belongs to the second emitter, so the first must keep its two stops.
    ASSERT_TRUE(Find(In(Section(mObject, 1), "+"), &plus));
    mDriver.Click(plus.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(mEmitters[0]->GetGradientColors().size(), 2u);
    const std::vector<Color>& colours = mEmitters[1]->GetGradientColors();
    // The new stop follows red and green, so it is at index 2.
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[2].r, 0.0f);
    EXPECT_EQ(colours[2].g, 0.0f);
    EXPECT_EQ(colours[2].b, 0.0f);
    EXPECT_EQ(colours[2].a, 1.0f);
}

TEST_F(GradientEditorTest, AStopDroppedOnTheEndStopMovesToTheLastPlace)
{
    const ImRect first = Stop(0, 1);
    // Index 3 is the end colour, one past the last middle stop. Dropping red on it puts red behind
    // green, so the order turns from red, green into green, red, and the end colour does not join
    // the list.
    const ImRect end = Stop(0, 3);
    mDriver.DragAndHold(first.GetCenter(), end.GetCenter());
    mDriver.MouseUp();
    mDriver.Frames(2);
    const std::vector<Color>& colours = mEmitters[0]->GetGradientColors();
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0].g, 1.0f);
    EXPECT_EQ(colours[1].r, 1.0f);
}

TEST_F(ActionLibraryEditorTest, RowsGoDownToNoneAndComeBackOneAtATime)
{
    // The buttons move up with each row gone: found again before each press.
    const auto press = [this](const char* button) {
        ImRect rect;
        // The buttons are scoped under "actions", while the rows are under "actions_table". A
        // failed ASSERT here leaves the lambda and not the test, so the loop below would go on
        // with its next press.
        ASSERT_TRUE(Find(In(In(Section(mObject, 0), "actions"), button), &rect));
        mDriver.Click(rect.GetCenter());
        mDriver.Frames(2);
    };
    // Each number is the count expected after a press, starting from three rows. The second 0 is a
    // press on an empty table, which must neither fail nor take the count below zero.
    for (int left : {2, 1, 0, 0}) {
        press("-");
        EXPECT_EQ(mLibrary->GetActionCount(), left);
    }
    press("+");
    EXPECT_EQ(mLibrary->GetActionCount(), 1);
}

TEST_F(ActionLibraryEditorTest, EditOpensTheCommandsActionEditorAndASecondPressFocusesIt)
{
    for (int press = 0; press < 2; ++press) {
        ImRect button;
        // The number after ## is the row, so this is the button of "shut". It is looked up again
        // on each pass, because the pane opened by the first press may have changed the layout.
        ASSERT_TRUE(Find(In(In(Section(mObject, 0), "actions_table"), "Edit...##1"), &button));
        mDriver.Click(button.GetCenter());
        mDriver.Frames(30); // no double click with the next press
        ASSERT_EQ(mEditor.GetPopupPanes().size(), 1u);
        // The pane is found by the id of the action's sequence, while its owner is the object that
        // holds the library. Both must fit, since one object can have several actions to edit.
        const ActionEditorPane* pane = ActionEditorPane::FindActionEditorPane(mLibrary->GetActionByIndex(1).GetUniqueID());
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetOwnerObjectID(), mObject);
        // ImGui takes a window's identity from the part after ###, so the text before it is free
        // to carry the action's name.
        EXPECT_NE(std::string(pane->GetTitle()).find(" - shut###"), std::string::npos) << pane->GetTitle();
    }
}

TEST_F(InspectorComponentEditorsTest, EditOfADialogFlowOpensItsPaneOnce)
{
    Handle<GameObject> object = mRoot.AddObject("Flow", 0, 0);
    object->AddComponent<DialogFlowComponent>();
    const uint64_t id = Show(object);
    for (int press = 0; press < 2; ++press) {
        ImRect button;
        ASSERT_TRUE(Find(In(Section(id, 0), "Edit...##0"), &button));
        mDriver.Click(button.GetCenter());
        mDriver.Frames(30);
        EXPECT_EQ(mEditor.GetPopupPanes().size(), 1u);
        // A dialog flow pane is found by object id and component index; the component is the
        // object's first, hence 0. The popup count stays at 1 through both presses, which shows
        // that the second one opens no further pane.
        EXPECT_NE(DialogFlowPane::FindDialogFlowPane(id, 0), nullptr);
    }
}

TEST_F(InspectorComponentEditorsTest, MissingActionsThatCannotBeAddedAreReportedInTheAlert)
{
    Handle<GameObject> object = mRoot.AddObject("Flow", 0, 0);
    // The component is left as it was created, with no script or library chosen, and that is the
    // state in which the button has to answer with a message.
    object->AddComponent<DialogFlowComponent>();
    const uint64_t id = Show(object);
    ImRect button;
    ASSERT_TRUE(Find(In(Section(id, 0), "Add Missing Actions##0"), &button));
    mDriver.Click(button.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(mEditor.GetModalDialog().GetMessage(), "Could not add missing actions!");
    EXPECT_EQ(mEditor.GetModalDialog().GetSubMessage(),
              "Make sure the dialog script and action library fields are not empty.");
}

// The chosen clip is shared by every sprite animation shown and kept below the clip count of the one drawn.
TEST_F(InspectorComponentEditorsTest, PreviewPlaysTheChosenClipClampedToTheClipsThereAre)
{
    const auto animated = [this](const char* name, int clips) {
        Handle<GameObject> object = mRoot.AddObject(name, 0, 0);
        object->AddComponent<FrameAnimationComponent>();
        for (int i = 0; i < clips; ++i) {
            // The clip names differ by index, and the loop gives the object exactly the number of
            // clips asked for, so the upper bound checked below is known: 3 for one object and 1
            // for the other.
            CreateSequence(object->GetUniqueID(), ("clip " + std::to_string(i)).c_str());
        }
        return object;
    };
    const Handle<GameObject> three = animated("Three", 3);
    const Handle<GameObject> one = animated("One", 1);
    // This id is computed once for both objects, because the button is scoped by the window and
    // not by the address of a component's cells.
    const ImGuiID preview = IdIn("Inspector", {"Preview##0"});
    // The order matters: the object with three clips comes first, so a clip number kept from it
    // has to be brought under the count of the second. With a single clip the one index in range
    // is 0, which the last check confirms.
    for (const Handle<GameObject>& object : {three, one}) {
        const uint64_t id = Show(object);
        ImRect button;
        ASSERT_TRUE(Find(preview, &button));
        mDriver.Click(button.GetCenter());
        mDriver.Frames(2);
        FrameAnimationInfo info = {};
        GetFrameAnimationInfo(&info, id);
        EXPECT_GE(info.currentSequence, 0);
        EXPECT_LT(info.currentSequence, info.sequenceCount);
    }
    FrameAnimationInfo info = {};
    GetFrameAnimationInfo(&info, one->GetUniqueID());
    EXPECT_EQ(info.currentSequence, 0);
}

// A path keeps two points: its remove buttons wait for a third.
TEST_F(InspectorComponentEditorsTest, PathPointsComeAndGoThroughTheCommandsDownToTwo)
{
    Handle<GameObject> object = mRoot.AddObject("Route", 0, 0);
    Handle<PathComponent> path = object->AddComponent<PathComponent>();
    const uint64_t id = object->GetUniqueID();
    // Brings the path to two points whatever number a new component starts with. The loop relies
    // on each call adding a point.
    while (path->GetPointCount() < 2) {
        AddPathPoint(id, 0);
    }
    Show(object);
    const ImGuiID section = Section(id, 0);
    ImRect plus;
    ASSERT_TRUE(Find(In(In(section, "points"), "+"), &plus));
    mDriver.Click(plus.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(path->GetPointCount(), 3);
    // The operation's name shows that the button went through the command that records undo, and
    // did not change the component behind its back.
    EXPECT_STREQ(GetLastUndoOperation(), "Create Path Point Object");

    ImRect first;
    ASSERT_TRUE(Find(In(In(In(section, "spline_table"), "X_0"), "##icon"), &first));
    mDriver.Click(first.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(path->GetPointCount(), 2);
    // The same spot is clicked again without another lookup, because with two points left the
    // remove button need not be there to find. Whether it is hidden or disabled, the click must
    // leave both points.
    mDriver.Click(first.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(path->GetPointCount(), 2) << "the last two stay";
}

// The outline of the image's opaque pixels becomes the bounds, one step that Ctrl+Z gives back.
TEST_F(InspectorComponentEditorsTest, FitBoundsOutlinesTheImageAsOneStep)
{
    Handle<GameObject> tile = mRoot.AddObject("Tile", 0, 0);
    const Handle<ImageAsset> image = MakeBorderedImage(mRoot.Pool(), 12, 10);
    tile->AddComponent<RenderImageComponent>()->SetImage(image);
    Show(tile);
    // The outline before the fit is copied, because the bounds themselves are about to change. A
    // fitted box also has four points, so the later comparison with this copy is what shows that
    // something happened.
    const std::vector<Vector2> whole = tile->GetBounds().points;
    const std::string before = mRoot.SerializedScene();
    // Counted after the object has been built and shown, so that the steps of the setup do not
    // count as steps of the button.
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    ImRect button;
    ASSERT_TRUE(Find(IdIn("Inspector", {"Fit Bounds##0"}), &button));
    mDriver.Click(button.GetCenter());
    mDriver.Frames(2);
    ASSERT_EQ(tile->GetBounds().points.size(), 4u);
    EXPECT_NE(tile->GetBounds().points, whole) << "the border is left out";
    EXPECT_STREQ(GetLastUndoOperation(), "Fit To Bounds");
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps + 1);
    const std::string after = mRoot.SerializedScene();
    // The flag adds Shift: false sends Ctrl+Z and true Ctrl+Shift+Z. The scene is compared with
    // the text from before the fit and then with the text from after it.
    PressShortcut('Z', false);
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
    PressShortcut('Z', true);
    EXPECT_EQ(EditorTestRoot::Difference(after, mRoot.SerializedScene()), "");
}

TEST_F(InspectorComponentEditorsTest, TheImageButtonsLabelsFitTheirButtonsInANarrowInspector)
{
    Handle<GameObject> tile = mRoot.AddObject("Tile", 0, 0);
    tile->AddComponent<RenderImageComponent>()->SetImage(MakeBorderedImage(mRoot.Pool(), 12, 10));
    for (const float width : {250.0f, 600.0f}) {
        SCOPED_TRACE(width);
        ImGui::SetWindowSize("Inspector", ImVec2(width, 720));
        // Shown again after each resize, so that the buttons are laid out for the new width before
        // they are measured.
        Show(tile);
        ImRect remove, fit;
        ASSERT_TRUE(Find(IdIn("Inspector", {"Remove Background...##0"}), &remove));
        ASSERT_TRUE(Find(IdIn("Inspector", {"Fit Bounds##0"}), &fit));
        // FramePadding.x applies on the left and on the right, so a button needs its text width
        // plus twice that value to hold the label uncut.
        const float padding = 2.0f * ImGui::GetStyle().FramePadding.x;
        EXPECT_GE(remove.GetWidth(), ImGui::CalcTextSize("Remove Background...").x + padding);
        EXPECT_GE(fit.GetWidth(), ImGui::CalcTextSize("Fit Bounds").x + padding);
        // Either layout is accepted: the second button under the first or to the right of it. The
        // test does not fix the width at which the row breaks.
        EXPECT_TRUE(fit.Min.y >= remove.Max.y || fit.Min.x >= remove.Max.x) << "the buttons do not overlap";
    }
}

TEST_F(InspectorComponentEditorsTest, EditClipsOpensTheObjectsAnimationEditorOnceAndRecordsNothing)
{
    Handle<GameObject> object = mRoot.AddObject("Dancer", 0, 0);
    object->AddComponent<FrameAnimationComponent>();
    const uint64_t id = Show(object);
    // Taken after the component was added and shown, so the comparison at the end covers the two
    // presses alone. Opening an editor must leave the undo history as it is.
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    for (int press = 0; press < 2; ++press) {
        ImRect button;
        ASSERT_TRUE(Find(IdIn("Inspector", {"Edit Clips...##0"}), &button));
        mDriver.Click(button.GetCenter());
        mDriver.Frames(3);
        ASSERT_NE(AnimationEditorPane::FindEditorPane(id), nullptr);
        EXPECT_EQ(mEditor.GetPopupPanes().size(), 1u) << "the second press focuses the one open";
    }
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps);
}

// A section's close button and its right-click menu, and the menu of the space below the sections.
class InspectorSectionCommandsTest : public InspectorComponentEditorsTest {
protected:
    void SetUp() override
    {
        InspectorComponentEditorsTest::SetUp();
        Handle<GameObject> object = mRoot.AddObject("Holder", 0, 0);
        // The order gives the section indices used below: the tag component is 0 and the notes
        // component is 1.
        object->AddComponent<TagComponent>();
        object->AddComponent<NotesComponent>();
        mObject = Show(object);
    }
    std::vector<uint32_t> Types() const
    {
        ::ObjectInfo info = {};
        DescribeObject(&info, mObject);
        std::vector<uint32_t> types;
        for (int i = 0; i < info.componentCount; ++i) {
            // A component without a description is listed as 0 and not skipped, so a position in
            // the result stays equal to the component's index.
            const StructDescription* description = GetComponentDescription(mObject, i);
            types.push_back(description != nullptr ? description->typeIdentifier : 0);
        }
        return types;
    }
    ImRect CloseButton(int component)
    {
        ImRect rect;
        EXPECT_TRUE(Find(In(Section(mObject, component), "##sect_close"), &rect));
        return rect;
    }
    // Below the last section, where the spacer is.
    ImVec2 BelowTheSections() const
    {
        const ImRect window = mDriver.WindowRect("Inspector");
        // 60 pixels above the window's lower edge. This needs the tall window from the base
        // fixture, since in a short one the sections could reach down to this point and the click
        // would open a section's menu.
        return ImVec2(window.GetCenter().x, window.Max.y - 60.0f);
    }
    // Right-clicks there and clicks the row of the menu that opens; false when the row is not drawn.
    bool ChooseFromMenu(ImVec2 at, const char* menu, const char* row)
    {
        mDriver.Click(at, 1);
        mDriver.Frame();
        char window[32];
        // ImGui names a popup's window after the popup's id in eight hex digits. The menu's id is
        // hashed in the Inspector's scope, and the row is then searched for in that separate
        // window.
        std::snprintf(window, sizeof(window), "##Popup_%08x", IdIn("Inspector", {menu}));
        ImRect rect;
        if (!mDriver.FindItemRect(window, row, &rect)) {
            return false;
        }
        mDriver.Click(rect.GetCenter());
        mDriver.Frames(2);
        return true;
    }
    // Ctrl+Z gives back the scene before the step, Ctrl+Shift+Z the one after it.
    void ExpectCtrlZRoundTrip(const std::string& before)
    {
        // The state to redo to is captured here, so call this directly after the step under test
        // and before any other edit.
        const std::string after = mRoot.SerializedScene();
        PressShortcut('Z', false);
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
        PressShortcut('Z', true);
        EXPECT_EQ(EditorTestRoot::Difference(after, mRoot.SerializedScene()), "");
    }

    uint64_t mObject = 0;
};

TEST_F(InspectorSectionCommandsTest, TheCloseButtonDeletesItsComponentAsOneStep)
{
    const std::string before = mRoot.SerializedScene();
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    mDriver.Click(CloseButton(0).GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(Types(), std::vector<uint32_t>{'NTSC'}) << "the tag went, the notes stayed";
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps + 1);
    ExpectCtrlZRoundTrip(before);
}

TEST_F(InspectorSectionCommandsTest, ACopiedSectionPastesAtTheEndAsOneStepAndNothingPastesBeforeACopy)
{
    const std::vector<uint32_t> types = Types();
    ASSERT_EQ(types.size(), 2u);
    const std::string before = mRoot.SerializedScene();
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    // An empty clipboard: Paste is offered disabled, and the space below has no Copy.
    ChooseFromMenu(BelowTheSections(), "##_CopyComponentMenu_End", "Paste Component");
    // The results of both calls are left unused on purpose: whether a row is drawn disabled or is
    // absent, choosing it must put nothing on the clipboard and leave the components as they were.
    ChooseFromMenu(BelowTheSections(), "##_CopyComponentMenu_End", "Copy Component");
    EXPECT_FALSE(CanPasteComponent());
    EXPECT_EQ(Types(), types);

    ASSERT_TRUE(ChooseFromMenu(CloseButton(0).GetCenter(), "##_CopyComponentMenu_0", "Copy Component"));
    EXPECT_TRUE(CanPasteComponent());
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps) << "a copy records nothing";
    EXPECT_EQ(mRoot.SerializedScene(), before);

    ASSERT_TRUE(ChooseFromMenu(BelowTheSections(), "##_CopyComponentMenu_End", "Paste Component"));
    // The copy goes behind the last component and not next to its source: tag, notes, tag.
    EXPECT_EQ(Types(), (std::vector<uint32_t>{types[0], types[1], types[0]}));
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps + 1);
    ExpectCtrlZRoundTrip(before);

    // A section's own menu pastes at the end too.
    const std::string twice = mRoot.SerializedScene();
    // The menu is opened on the notes section while the tag is on the clipboard. The fourth
    // component has to be a tag again, so the section clicked decides neither what is pasted nor
    // where.
    ASSERT_TRUE(ChooseFromMenu(CloseButton(1).GetCenter(), "##_CopyComponentMenu_1", "Paste Component"));
    EXPECT_EQ(Types().size(), 4u);
    EXPECT_EQ(Types().back(), types[0]);
    ExpectCtrlZRoundTrip(twice);
}

// The editors' edge cases, each on an object of its own in the floating Inspector.
TEST_F(InspectorComponentEditorsTest, EdgeCasesOfTheEditors)
{
    const auto fieldRow = [this](uint64_t id, int component, uint32_t tag, const char* scope) {
        // The field is looked up by its tag and its index is then put into the label, so the test
        // does not depend on the order of the component's fields. Some rows sit in a further
        // scope, such as "size_", and the others directly in the section; null means the latter.
        const int field = GetFieldIndex(GetComponentDescription(id, component), tag);
        char label[32];
        std::snprintf(label, sizeof(label), "##_%d_slider", field);
        ImGuiID row = Section(id, component);
        if (scope != nullptr) {
            row = In(row, scope);
        }
        ImRect rect;
        EXPECT_TRUE(Find(In(row, label), &rect)) << label;
        return rect;
    };
    const auto emitter = [this](bool linked) {
        Handle<GameObject> object = mRoot.AddObject("Emitter", 0, 0);
        object->AddComponent<ParticleComponent>();
        const uint64_t id = object->GetUniqueID();
        if (linked) {
            FieldInstance* fields = GetComponentFields(id, 0);
            const int link = GetFieldIndex(GetComponentDescription(id, 0), 'PDRV');
            fields[link].value.objectID = int64_t(mRoot.IdsOfObjectsNamed({"Walker"})[0]);
            // The cell is marked as changed before the whole set is handed to
            // UpdateComponentFields. The link is written through the fields because the widget
            // under test is another one, which should react to it.
            fields[link].modified = 1;
            UpdateComponentFields(id, 0, fields);
        }
        return Show(object);
    };
    const auto spawnRangeTakes = [this, fieldRow](uint64_t id) {
        TypeNumber(fieldRow(id, 0, 'PPSX', nullptr), "33");
        // The cells are fetched again after the typing and not reused from before. 33 has an exact
        // float form, so a plain comparison is enough; a greyed field keeps its old number and
        // gives false.
        const FieldInstance* fields = GetComponentFields(id, 0);
        return fields[GetFieldIndex(GetComponentDescription(id, 0), 'PPSX')].value.floatValue == 33.0f;
    };
    // The Width field's row against the Height field's: stacked or side by side.
    const auto heightBelowWidth = [this, fieldRow](float inspectorWidth) {
        // Resized before the object is shown, so the rows are laid out for this width. Side by
        // side, the top of Height is not under the bottom of Width and the result is false.
        ImGui::SetWindowSize("Inspector", ImVec2(inspectorWidth, 720));
        Handle<GameObject> object = mRoot.AddObject("Caption", 0, 0);
        object->AddComponent<TextComponent>();
        const uint64_t id = Show(object);
        return fieldRow(id, 0, 'BOXY', "size_").Min.y > fieldRow(id, 0, 'BOXX', "size_").Max.y;
    };
    // Each case is a name for the failure message and a function that returns whether the rule
    // holds. The lambdas refer to the helpers above by reference, so the table must not outlive
    // this test.
    struct Case {
        const char* what;
        std::function<bool()> holds;
    };
    // The cases share one window and run in this order. The narrow case leaves the Inspector 250
    // wide, and the wide case after it sets 600 again before the library case drags its row.
    const Case cases[] = {
        {"a linked emitter's spawn range is greyed", [&] { return !spawnRangeTakes(emitter(true)); }},
        {"an unlinked emitter's spawn range takes a number", [&] { return spawnRangeTakes(emitter(false)); }},
        {"a gradient without middle stops shows its two ends and +",
         [&] {
             Handle<GameObject> object = mRoot.AddObject("Plain", 0, 0);
             object->AddComponent<ParticleComponent>()->SetGradientColors({});
             const uint64_t id = Show(object);
             ImRect rect;
             // Without middle stops the end colour moves up to index 1, right after the start
             // colour at 0. Nothing may be drawn at index 2, while the + button has to stay so
             // that a first stop can be added.
             return Find(In(In(Section(id, 0), 0), "##stop"), &rect) &&
                    Find(In(In(Section(id, 0), 1), "##stop"), &rect) &&
                    !Find(In(In(Section(id, 0), 2), "##stop"), &rect) && Find(In(Section(id, 0), "+"), &rect);
         }},
        {"a narrow text box stacks Width over Height", [&] { return heightBelowWidth(250.0f); }},
        {"a wide text box keeps them on one row", [&] { return !heightBelowWidth(600.0f); }},
        {"an action library of one row reorders nothing",
         [&] {
             Handle<GameObject> object = mRoot.AddObject("Single", 0, 0);
             object->AddComponent<ActionLibraryComponent>()->AddAction("only");
             const uint64_t id = Show(object);
             const int32_t steps = mRoot.Undo().GetCheckpointCount();
             ImRect cell;
             // A missing cell is returned as false, since the lambda returns a bool and the ASSERT
             // macros need a void function.
             if (!Find(In(In(Section(id, 0), "actions_table"), "##_name_0"), &cell)) {
                 return false;
             }
             // The same gesture as moving a row below the last, but here the row is itself the
             // last. No place differs from its own, so no undo step may be recorded.
             mDriver.DragAndHold(cell.GetCenter(), ImVec2(cell.GetCenter().x, cell.Max.y + 3.0f));
             mDriver.MouseUp();
             mDriver.Frames(2);
             return mRoot.Undo().GetCheckpointCount() == steps;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.holds());
    }
}

} // namespace
} // namespace KS
