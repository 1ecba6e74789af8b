/*
 * Tests the Inspector as a whole: which selection it shows, how typed names, texts and numbers
 * reach the object, how fields bind to variables, and what it offers for snippets and project
 * files. Widgets are found by recomputing their ImGui ids, then clicked and typed into frame by
 * frame. Scene edits are checked against the undo history by counting checkpoints and comparing
 * the serialized scene, while camera flags and import settings must leave that history alone. The
 * file tests work on a copy of the sample project, because they add or rewrite files in it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "EditorPanesFixture.h"
#include "api/ComponentFieldCommands.h"
#include "api/ConstructionCommands.h"
#include "api/FlipbookCommands.h"
#include "api/ImportSettingsCommands.h"
#include "api/ObjectCommands.h"
#include "api/ObjectEditCommands.h"
#include "api/SelectionCommands.h"
#include "api/SnippetCommands.h"
#include "api/UndoCommands.h"
#include "core/FieldInstance.h"
#include "core/StructDescription.h"
#include "editor/UndoManager.h"
#include "panes/InspectorPane.h"
#include "platform/FileDescription.h"
#include "platform/FolderDescription.h"
#include "panes/ObjectsPane.h"
#include "panes/ProjectPane.h"
#include "panes/StagePane.h"
#include "scene/GameObject.h"
#include "widgets/DragDrop.h"
#include "widgets/DragPayloads.h"
#include "widgets/VariableListCache.h"
#include "support/FlipbookFile.h"
#include "support/PictureFile.h"
#include "support/UndoRoundTrip.h"

namespace KS {
namespace {

// Opens the sample scene with its project files listed and keeps the ids of two of its objects, so
// that a test can switch between objects and files.
class InspectorPaneTest : public EditorPanesFixture {
protected:
    void SetUp() override
    {
        Open("Start.sne");
        ListSample();
        const std::vector<uint64_t> ids = mRoot.IdsOfObjectsNamed({"Walker", "Moon"});
        // The ids are taken by position below, so both objects must exist. A fatal failure in
        // SetUp makes GoogleTest skip the test body, which would otherwise work with ids of 0.
        ASSERT_EQ(ids.size(), 2u);
        mWalker = ids[0];
        mMoon = ids[1];
    }

    ProjectPane& Project() { return *dynamic_cast<ProjectPane*>(mEditor.GetStaticPane(kProjectPane)); }
    ::ObjectInfo Describe(uint64_t id)
    {
        ::ObjectInfo info = {};
        DescribeObject(&info, id);
        return info;
    }
    ImRect Field(std::initializer_list<const char*> path)
    {
        ImRect rect;
        // The path lists the scopes from the outside in and ends with the widget's label, for
        // example "position_" and then "##_0_slider". The field must have been drawn, so select
        // something and run frames before calling this.
        EXPECT_TRUE(FindItem("Inspector", IdIn("Inspector", path), &rect));
        return rect;
    }

    uint64_t mWalker = 0;
    uint64_t mMoon = 0;
};

// Whichever of the two selections changed last owns the pane.
TEST_F(InspectorPaneTest, TheLaterOfTheObjectAndTheFileSelectionIsShown)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        bool showsObject;
    };
    // The steps build on each other and cannot be reordered. Picking the file that is already
    // picked changes no selection, so after the click on the stage the object view stays; a
    // different file does change it. Emptying the object selection counts as a change of the
    // object side.
    const Step steps[] = {
        {"an object selected", [this] { SetSelected(mWalker); }, true},
        {"a file picked", [this] { Project().SelectPath("Images/Crate.png"); }, false},
        {"the stage clicked",
         [this] {
             mDriver.Click(mDriver.WindowRect("Stage").GetCenter());
         },
         true},
        {"the same file again", [this] { Project().SelectPath("Images/Crate.png"); }, true},
        {"another file", [this] { Project().SelectPath("Images/Box.png"); }, false},
        {"another object", [this] { SetSelected(mMoon); }, true},
        {"the selection emptied", [] { ClearSelected(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        mDriver.Frames(2);
        EXPECT_EQ(Inspector().ShowsObject(), step.showsObject);
    }
    // An emptied selection shows nothing: no name field is drawn.
    ImRect rect;
    EXPECT_FALSE(FindItem("Inspector", IdIn("Inspector", {"##_Name"}), &rect));
}

// A click on the selected object's row in the Objects pane brings the Inspector back from a file.
TEST_F(InspectorPaneTest, AClickOnTheSelectedObjectsRowShowsItAgainAfterAFile)
{
    mEditor.Window_Show(kObjectsPane);
    mDriver.Frames(2);
    ImRect tab;
    // When the pane shares its dock with others it may lie behind them, and its rows cannot be
    // clicked until its tab is in front. Without a tab there is nothing to bring forward.
    if (mDriver.FindTabRect("Objects", &tab)) {
        mDriver.Click(tab.GetCenter());
        mDriver.Frames(2);
    }
    SetSelected(mWalker);
    mDriver.Frames(2);
    Project().SelectPath("Images/Crate.png");
    mDriver.Frames(2);
    ASSERT_FALSE(Inspector().ShowsObject());
    auto& objects = *dynamic_cast<ObjectsPane*>(mEditor.GetStaticPane(kObjectsPane));
    const ObjectsPane::RowRects* row = objects.FindRow(mWalker);
    ASSERT_NE(row, nullptr);
    // The object is already selected, so this click does not change which object that is. The pane
    // has to react to the click itself, which is more than comparing the old selection with the
    // new one.
    mDriver.Click(row->name.GetCenter());
    mDriver.Frames(2);
    EXPECT_TRUE(Inspector().ShowsObject());
    EXPECT_EQ(GetSelectedID(0), mWalker);
}

TEST_F(InspectorPaneTest, ATypedNameIsOneUndoStepAndBackspaceInItKeepsTheObject)
{
    SetSelected(mWalker);
    mDriver.Frames(2);
    const std::string before = mRoot.SerializedScene();
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    const ImRect name = Field({"##_Name"});
    mDriver.Click(name.GetCenter());
    // Ctrl+A selects the old name and Backspace empties the field. If either key got past the text
    // field, it could act on the scene's objects instead, which the check of the selected id would
    // show.
    Press(ImGuiKey_A, true);
    Press(ImGuiKey_Backspace);
    // One letter a frame, as from a real keyboard. The name passes through several states on the
    // way, and still the whole edit may add one checkpoint.
    for (const char* key : {"R", "o", "v", "e", "r"}) {
        mDriver.Text(key);
        mDriver.Frame();
    }
    Press(ImGuiKey_Enter);
    mDriver.Frames(2);
    EXPECT_STREQ(GetObjectName(mWalker), "Rover");
    EXPECT_EQ(GetSelectedID(0), mWalker) << "the keys went to the field, not to the stage";
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps + 1);
    ExpectUndoRedoRoundTrip(mRoot, before);
}

// A new text box's Text field typed into, at its end and after selecting
// all, keeps what it held and what was typed once the field is left, and the
// typing is one step that undo takes back whole.
TEST_F(InspectorPaneTest, TextTypedIntoANewTextBoxKeepsItsTextAsOneUndoStep)
{
    // caretKey is pressed together with Ctrl: End puts the caret behind the last character, and A
    // selects everything so that the typing replaces it. The flag says whether the old text is
    // still expected in front.
    struct Case {
        const char* what;
        ImGuiKey caretKey;
        const char* typed;
        bool appended;
    };
    const Case cases[] = {
        {"appended", ImGuiKey_End, "!", true},
        {"replacing all", ImGuiKey_A, "Hi", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AddFontToScene(nullptr, 0, 0);
        // Adding the text box leaves it selected, so its id can be read from the selection. Each
        // case makes a box of its own and does not inherit the text typed in the case before.
        const uint64_t box = GetSelectedID(0);
        ASSERT_NE(box, 0u);
        mDriver.Frames(2);
        const StructDescription* description = GetComponentDescription(box, 0);
        const FieldInstance* cells = GetComponentFields(box, 0);
        ASSERT_NE(cells, nullptr);
        const int text = GetFieldIndex(description, 'TCTX');
        ASSERT_GE(text, 0);
        char key[64];
        // The label holds the object's id and the field's index, and it is hashed under the
        // section's scope, the address of the cells. The id has to be built from the current cells
        // for each new box.
        std::snprintf(key, sizeof(key), "##mls_%llu_%d_", static_cast<unsigned long long>(box), text);
        const ImGuiID id = ImHashStr(key, 0, ImHashData(&cells, sizeof(cells), ImHashStr("Inspector")));
        ImRect field;
        ASSERT_TRUE(FindItem("Inspector", id, &field));
        // Copied into a string, because the cell's text is what the typing is about to change. The
        // message below needs the old wording to compare with.
        const std::string old = cells[text].value.text != nullptr ? cells[text].value.text : "";
        ASSERT_NE(old, "");
        const std::string before = mRoot.SerializedScene();
        const int32_t steps = mRoot.Undo().GetCheckpointCount();
        mDriver.Click(field.GetCenter());
        Press(c.caretKey, true);
        for (const char* character = c.typed; *character != '\0'; ++character) {
            // The driver takes a zero-terminated string, so each character is wrapped in one. This
            // works byte by byte, so the typed texts in the table have to stay plain ASCII.
            const char one[2] = {*character, '\0'};
            mDriver.Text(one);
            mDriver.Frame();
            EXPECT_NE(std::string(GetComponentFields(box, 0)[text].value.text), "") << "the box never goes blank";
        }
        // Left by a click on the pane's empty foot.
        const ImRect pane = mDriver.WindowRect("Inspector");
        // Clicking elsewhere takes the focus from the field and ends the edit. The checkpoint is
        // counted after that, so the step must be complete once the field is left.
        mDriver.Click(ImVec2(pane.GetCenter().x, pane.Max.y - 4.0f));
        mDriver.Frames(2);
        EXPECT_EQ(std::string(GetComponentFields(box, 0)[text].value.text), (c.appended ? old : "") + c.typed);
        EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps + 1);
        ExpectUndoRedoRoundTrip(mRoot, before);
    }
}

// Ctrl+Z and Ctrl+Shift+Z while the name field has the keyboard act on the typing; the scene's steps stay.
TEST_F(InspectorPaneTest, UndoAndRedoKeysInTheNameFieldActOnItsTypingAlone)
{
    // The client maps the keys of the text fields' shortcuts as its UI starts.
    for (ImGuiKey key : {ImGuiKey_Y, ImGuiKey_Z}) {
        // Pressed and released without Ctrl and before any field has the focus, so that nothing is
        // typed or undone by it.
        mDriver.KeyDown(key);
        mDriver.KeyUp(key);
    }
    ::ObjectInfo moon = Describe(mMoon);
    moon.name = "Sun";
    UpdateObjectInfo(mMoon, moon);
    // Closes the rename as a step of its own. Without a finished scene step there would be nothing
    // for a stray Ctrl+Z to take back, and the test could not fail.
    CloseUndoCheckpoint();
    SetSelected(mWalker);
    mDriver.Frames(2);
    mDriver.Click(Field({"##_Name"}).GetCenter());
    Press(ImGuiKey_End);
    mDriver.Text("x");
    mDriver.Frame();
    PressShortcut('Z', false);
    EXPECT_STREQ(GetObjectName(mMoon), "Sun") << "the scene's step stays";
    EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "the field keeps the keyboard";
    // Redo also has to stay inside the field: it brings back the x, and Enter then commits the
    // name. The other object keeps its new name throughout.
    PressShortcut('Z', true);
    Press(ImGuiKey_Enter);
    mDriver.Frames(2);
    EXPECT_STREQ(GetObjectName(mWalker), "Walkerx") << "the letter undone came back";
    EXPECT_STREQ(GetObjectName(mMoon), "Sun");
}

// Longer than any fixed buffer, and with a character cut at byte 255.
TEST_F(InspectorPaneTest, ALongNameIsKeptWhole)
{
    std::string longName(254, 'a');
    // The two bytes of this character are at offsets 254 and 255, so a cut after 255 bytes would
    // keep its first half alone. With "tail" the name has 260 bytes, and 261 once "!" is typed. A
    // hex escape takes in every hex digit that follows, so a letter from a to f must not come
    // right after it.
    longName += "\xC3\xA9tail";
    ::ObjectInfo info = Describe(mWalker);
    info.name = longName.c_str();
    UpdateObjectInfo(mWalker, info);
    SetSelected(mWalker);
    mDriver.Frames(2);
    const ImRect name = Field({"##_Name"});
    mDriver.Click(name.GetCenter());
    Press(ImGuiKey_End);
    mDriver.Text("!");
    mDriver.Frame();
    Press(ImGuiKey_Enter);
    mDriver.Frames(2);
    EXPECT_EQ(std::string(GetObjectName(mWalker)), longName + "!");
}

TEST_F(InspectorPaneTest, TypedNumbersAreWrittenAndNonFiniteOnesRefused)
{
    SetSelected(mWalker);
    mDriver.Frames(2);
    const std::string before = mRoot.SerializedScene();
    // The number in a slider's label runs on from one row to the next: 0 is x, 3 is scaleY and 4
    // is rotation, and each row has a scope of its own name.
    TypeNumber(Field({"position_", "##_0_slider"}), "12.5");
    EXPECT_FLOAT_EQ(Describe(mWalker).x, 12.5f);
    ExpectUndoRedoRoundTrip(mRoot, before);

    const std::string typed = mRoot.SerializedScene();
    // "1e999" looks like a number but is beyond the range of float and double, so it would turn
    // into infinity. After each refusal the scene must equal the state left by the valid edit
    // above, not the one the test began with.
    for (const char* refused : {"nan", "1e999", "-inf"}) {
        SCOPED_TRACE(refused);
        TypeNumber(Field({"scale_", "##_3_slider"}), refused);
        EXPECT_TRUE(std::isfinite(Describe(mWalker).scaleY));
        EXPECT_EQ(EditorTestRoot::Difference(typed, mRoot.SerializedScene()), "");
    }
    TypeNumber(Field({"rotation_", "##_4_slider"}), "45");
    EXPECT_FLOAT_EQ(Describe(mWalker).rotation, 45.0f);
}

// Typed a key a frame, as a user types, a number is one step when Enter
// commits it, and its undo gives back the exact bytes.
TEST_F(InspectorPaneTest, ANumberTypedKeyByKeyIsOneUndoStep)
{
    SetSelected(mWalker);
    mDriver.Frames(2);
    const std::string before = mRoot.SerializedScene();
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    // Ctrl and a click turn an ImGui slider or drag field into a text input. Ctrl is released
    // before the typing, and Ctrl+A then selects the old number so that the keys replace it.
    mDriver.Modifiers(true, false, false, false);
    mDriver.Click(Field({"position_", "##_0_slider"}).GetCenter());
    mDriver.Modifiers(false, false, false, false);
    Press(ImGuiKey_A, true);
    for (const char* key : {"-", "2", "0", "0"}) {
        mDriver.Text(key);
        mDriver.Frame();
    }
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps) << "nothing is written before Enter";
    Press(ImGuiKey_Enter);
    mDriver.Frames(2);
    EXPECT_FLOAT_EQ(Describe(mWalker).x, -200.0f);
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps + 1);
    ExpectUndoRedoRoundTrip(mRoot, before);
}

TEST(InspectorNumberEditTest, BindingsAndTextDecideWhatIsWritten)
{
    // The value starts at 1, so a result of 1 means the text was not taken over. The written flag
    // is separate from that, because an edit can be worth writing for its binding alone.
    struct Case {
        const char* text;
        uint64_t variable;
        bool written;
        float value;
    };
    // Variable 0 is no binding, and the text must then be a whole finite number; "2x" fails for
    // its tail. From 65536 upwards the edit is written but the typed 9 is ignored, and the value
    // stays 1. From 1 to 65535 nothing is written.
    const Case cases[] = {
        {"3.25", 0, true, 3.25f},     {"-7", 0, true, -7.0f},        {"nan", 0, false, 1.0f},
        {"1e999", 0, false, 1.0f},    {"inf", 0, false, 1.0f},       {"", 0, false, 1.0f},
        {"2x", 0, false, 1.0f},       {"9", 65536, true, 1.0f},      {"9", 1u << 20, true, 1.0f},
        {"9", 1, false, 1.0f},        {"9", 65535, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " bound to " + std::to_string(c.variable));
        float value = 1.0f;
        EXPECT_EQ(InspectorPane::ApplyNumberEdit(c.text, c.variable, value), c.written);
        EXPECT_EQ(value, c.value) << "a binding keeps the value as the field left it";
    }
}

// A user variable at 65536 and above, and a system one below it.
::VariableRecord sBindable[] = {{"Speed", 70000, 7, 1}, {"Clock", 300, 8, 2}};
::VariableNames ListBindable(uint64_t, bool, bool)
{
    // The arguments are ignored and the static array is handed out as it is, with its count.
    // Nothing is allocated, so the matching release function has nothing to do.
    return {sBindable, 2};
}
void ReleaseNothing(::VariableNames) {}

// A variable dropped onto a number field binds it when it is a user's
// variable; a system variable's binding is not written.
TEST_F(InspectorPaneTest, AFieldBindsToAUserVariableAndNotToASystemOne)
{
    // The source belongs to the class and not to this test, so it is reset at the end; otherwise
    // later tests would see these two variables.
    VariableListCache::SetSource(ListBindable, ReleaseNothing);
    SetSelected(mWalker);
    mDriver.Frames(2);
    struct Case {
        const ::VariableRecord& variable;
        bool written;
    };
    // The refused variable comes first, while the field is still unbound, so that xVariable can be
    // compared with 0. After the accepted case the field has a binding.
    const Case cases[] = {{sBindable[1], false}, {sBindable[0], true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable.name);
        DragDrop::DragDropData row;
        // The payload is given the variable's id and source tag but not its owner. The owner
        // expected on the object below therefore has to be found by way of the variable list.
        row.id = c.variable.id;
        row.number = c.variable.sourceTag;
        const std::string payload = row.Encode();
        // The overlay is drawn again in later frames, so it holds its own copy of the payload. It
        // stands in for a variable row: a small window whose button can be dragged.
        mOverlay = [payload] {
            ImGui::SetNextWindowPos(ImVec2(100, 600));
            ImGui::SetNextWindowSize(ImVec2(150, 80));
            ImGui::Begin("Variables here");
            ImGui::Button("variable");
            // True only while the button is being dragged, so the payload is published during the
            // gesture and not in the frames before it.
            if (ImGui::BeginDragDropSource()) {
                DragPayloads::Publish(DragPayloads::kVariableRow, payload);
                ImGui::EndDragDropSource();
            }
            ImGui::End();
        };
        mDriver.Frames(2);
        ImRect source;
        ASSERT_TRUE(mDriver.FindItemRect("Variables here", "variable", &source));
        const std::string before = mRoot.SerializedScene();
        const int32_t steps = mRoot.Undo().GetCheckpointCount();
        mDriver.DragAndHold(source.GetCenter(), Field({"position_", "##_0_slider"}).GetCenter());
        mDriver.MouseUp();
        mDriver.Frames(2);
        const ::ObjectInfo info = Describe(mWalker);
        if (!c.written) {
            EXPECT_EQ(info.xVariable, 0u);
            EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps);
            EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
            continue;
        }
        EXPECT_EQ(info.xVariable, c.variable.id);
        EXPECT_EQ(info.xVariableOwner, c.variable.ownerIdentifier);
        EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps + 1);
        ExpectUndoRedoRoundTrip(mRoot, before);
    }
    mOverlay = nullptr;
    VariableListCache::SetSource(nullptr, nullptr);
}

// The camera flags are no scene edit of their own: Ctrl+Z after them takes back the edit before.
TEST_F(InspectorPaneTest, TheCameraFlagsRecordNoStepAndUndoTakesBackTheEditBefore)
{
    SetSelected(mWalker);
    mDriver.Frames(2);
    // The position before the edit is what the final Ctrl+Z has to bring back. The checkpoints are
    // counted after the edit, so that the edit is the newest step when the flags are toggled.
    const float x = Describe(mWalker).x;
    TypeNumber(Field({"position_", "##_0_slider"}), "12");
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    const uint64_t flags = GetObjectFlags(mWalker);
    char menu[32];
    // ImGui names a popup's window after the popup's id in eight hex digits, so the menu's rows
    // have to be searched for in that window and not in the Inspector.
    std::snprintf(menu, sizeof(menu), "##Popup_%08x", IdIn("Inspector", {"##flagsMenu"}));
    const struct {
        const char* row;
        uint64_t bit;
    } rows[] = {{"Ignore Camera Pan", 2}, {"Ignore Camera Zoom", 4}};
    uint64_t expected = flags;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        // The caret right of the name field opens the menu.
        const ImRect name = Field({"##_Name"});
        // The caret is aimed at by layout: one item spacing to the right of the name field and 5
        // pixels into the next item.
        mDriver.Click(ImVec2(name.Max.x + ImGui::GetStyle().ItemSpacing.x + 5.0f, name.GetCenter().y));
        mDriver.Frame();
        ImRect item;
        ASSERT_TRUE(mDriver.FindItemRect(menu, row.row, &item));
        mDriver.Click(item.GetCenter());
        mDriver.Frames(2);
        // Each row toggles its own bit and leaves the others as they were. The expected value
        // carries over, so the second pass also checks that the first flag stays set or cleared.
        expected ^= row.bit;
        EXPECT_EQ(GetObjectFlags(mWalker), expected);
        EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps);
    }
    PressShortcut('Z', false);
    EXPECT_FLOAT_EQ(Describe(mWalker).x, x);
    EXPECT_EQ(GetObjectFlags(mWalker), expected) << "the flags stay";
}

TEST_F(InspectorPaneTest, TwoSelectedShowTheFirstAndItsEditsReachItAlone)
{
    // The order of selection decides, not the order in the scene: the object selected first is the
    // one shown and edited, and the one added after it must keep its position.
    SetSelected(mMoon);
    AddSelected(mWalker);
    mDriver.Frames(2);
    const float walkerX = Describe(mWalker).x;
    TypeNumber(Field({"position_", "##_0_slider"}), "77");
    EXPECT_FLOAT_EQ(Describe(mMoon).x, 77.0f);
    EXPECT_FLOAT_EQ(Describe(mWalker).x, walkerX);
}

TEST_F(InspectorPaneTest, ALockedObjectKeepsItsTransformButNotItsName)
{
    ::ObjectInfo info = Describe(mWalker);
    // The lock is set on the object itself and before it is selected, so the fields are drawn
    // disabled from the first frame on.
    info.locked = 1;
    UpdateObjectInfo(mWalker, info);
    SetSelected(mWalker);
    mDriver.Frames(2);
    const float x = Describe(mWalker).x;
    TypeNumber(Field({"position_", "##_0_slider"}), "5");
    EXPECT_FLOAT_EQ(Describe(mWalker).x, x);
    // The disabled field took no text input, so its Ctrl+A was Edit > Select All.
    EXPECT_GT(GetSelectedCount(), 1);
    // The object is selected alone again, because the first entry of the larger selection need not
    // be this one. The name field is still enabled on a locked object.
    SetSelected(mWalker);
    mDriver.Frames(2);
    TypeInto(Field({"##_Name"}), "Still");
    EXPECT_STREQ(GetObjectName(mWalker), "Still");
}

// A snippet's root offers to write its changes back; an object inside the instance only names its source.
class InspectorSnippetFooterTest : public EditorPanesFixture {};

TEST_F(InspectorSnippetFooterTest, TheFooterNamesTheSnippetAndOnlyItsRootOffersToApply)
{
    // The snippet is written into the project folder, so the test needs a copy of the sample, made
    // before the scene is opened from it.
    CopySample();
    Open("Start.sne");
    const Handle<GameObject> parent = mRoot.AddObject("Lamp", 10, 10);
    const Handle<GameObject> child = mRoot.AddChild(parent, "Wick", 0, 0);
    ASSERT_TRUE(SaveObjectToSnippet(parent->GetUniqueID(), "Lamp.snip"));
    // The child must report a snippet as well. Otherwise the absence of the button below could
    // simply mean that the child is outside the instance.
    ASSERT_NE(GetSnippetPath(child->GetUniqueID()), nullptr);
    const ImGuiID apply = IdIn("Inspector", {"Apply Changes to Snippet"});
    ImRect rect;
    SetSelected(child->GetUniqueID());
    mDriver.Frames(2);
    EXPECT_FALSE(FindItem("Inspector", apply, &rect)) << "not the root";
    SetSelected(parent->GetUniqueID());
    mDriver.Frames(2);
    EXPECT_TRUE(FindItem("Inspector", apply, &rect));
}

// The file view on a copy of the sample with an Aseprite file and an audio set of its own.
class InspectorFileViewTest : public EditorPanesFixture {
protected:
    void SetUp() override
    {
        CopySample();
        // Both files are empty: the tests need them to be listed and to get import settings by
        // their kind, not to have content. They are created before the project is opened and
        // listed, so that the listing includes them.
        for (const char* file : {"Art/Hero.aseprite", "Sounds/Steps.aset"}) {
            const std::filesystem::path path = std::filesystem::path(mProject) / file;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << "";
        }
        Open("Start.sne");
        ListSample();
    }
    ProjectPane& Project() { return *dynamic_cast<ProjectPane*>(mEditor.GetStaticPane(kProjectPane)); }
};

TEST_F(InspectorFileViewTest, EachImportableFileShowsItsSettingsAndOthersShowNone)
{
    const struct {
        const char* path;
        uint32_t type;
    } files[] = {
        {"Images/Crate.png", 'IAIS'}, {"Flipbooks/Spinner.flip", 'FAIS'}, {"Art/Hero.aseprite", 'AAIS'},
        {"Sounds/Steps.aset", 'ASIS'}, {"Talk.txt", 0},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.path);
        Project().SelectPath(file.path);
        mDriver.Frames(2);
        ASSERT_FALSE(Inspector().ShowsObject());
        const StructDescription* description = GetImportSettingDescription(file.path);
        // A file without import settings has no description and is compared as 0, so "Talk.txt"
        // passes here and then skips the search for a settings section.
        EXPECT_EQ(description != nullptr ? description->typeIdentifier : 0, file.type);
        if (description == nullptr) {
            continue;
        }
        // The settings' rows are drawn under their section's scope, the cells' address.
        const FieldInstance* cells = GetImportSettingFields(file.path);
        // The scope is the hash of the pointer to the cells, the same rule as for a component's
        // section. It has to be computed for each file, since each has cells of its own.
        const ImGuiID section = ImHashData(&cells, sizeof(cells), ImHashStr("Inspector"));
        ImRect header;
        EXPECT_TRUE(FindItem("Inspector", ImHashStr("##sect_close", 0, section), &header));
    }
}

int sThumbnailRequests = 0;

// The Inspector asks for a picked image's thumbnail each frame until it has one, and a text file asks for none.
TEST_F(InspectorFileViewTest, APickedImageAsksForItsThumbnailUntilItComes)
{
    // The counter is at namespace scope, so it is reset here and does not keep requests from an
    // earlier run of this test in the same process.
    sThumbnailRequests = 0;
    mEditor.Hooks().loadThumbnailAsync = [](FileDescription& file, int width, int height) {
        EXPECT_EQ(file.relativePath, "Images/Crate.png");
        EXPECT_EQ(width, 128);
        EXPECT_EQ(height, 128);
        // The second request finds the picture ready, as the client's hand-over fills it a frame later.
        if (++sThumbnailRequests == 2) {
            file.thumbnail = ThumbnailRecord{3, false, 24, 24};
        }
    };
    Project().SelectPath("Talk.txt");
    mDriver.Frames(3);
    EXPECT_EQ(sThumbnailRequests, 0);
    Project().SelectPath("Images/Crate.png");
    mDriver.Frames(4);
    EXPECT_EQ(sThumbnailRequests, 2);
    // The picture is read from the project listing, which shows that the hook was handed the
    // listed file itself and not a copy of it.
    const auto* crate = dynamic_cast<FileDescription*>(mEditor.GetProjectListing().FindItem("Images/Crate.png"));
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->thumbnail.texture, 3);
}

// An import setting is no scene edit: written at once and into the project, no undo step, the scene untouched.
TEST_F(InspectorFileViewTest, AToggledImageSettingIsWrittenBackWithoutAnUndoStep)
{
    const char* path = "Images/Crate.png";
    Project().SelectPath(path);
    mDriver.Frames(2);
    ASSERT_NE(GetImportSettingFields(path), nullptr);
    ASSERT_EQ(GetImportSettingFields(path)[0].value.boolValue, 0) << "smooth scaling starts off";
    const std::string before = mRoot.SerializedScene();
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    // The cells are fetched for their address, which is the scope of the settings' rows. The
    // toggle is the row of field 0, the same field that is read before and after the click.
    const FieldInstance* cells = GetImportSettingFields(path);
    ImRect toggle;
    ASSERT_TRUE(FindItem("Inspector", ImHashStr("##_0_text", 0, ImHashData(&cells, sizeof(cells), ImHashStr("Inspector"))),
                         &toggle));
    // Static, so that the lambda can count without capturing anything. The hook returns true,
    // since the count is above 0 from the first call on.
    static int sProjectSaves = 0;
    mEditor.Hooks().saveProject = [] { return ++sProjectSaves > 0; };
    mDriver.Click(toggle.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(GetImportSettingFields(path)[0].value.boolValue, 1);
    EXPECT_EQ(sProjectSaves, 1) << "a committed setting saves the project";
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps);
    EXPECT_EQ(mRoot.SerializedScene(), before);
}

// A copy of the sample holding "Walk.flip", built from four frames of its own at 0.7.
class InspectorFlipbookTest : public EditorPanesFixture {
protected:
    void SetUp() override
    {
        CopySample();
        const std::filesystem::path walk = std::filesystem::path(mProject) / "Walk";
        std::filesystem::create_directories(walk);
        std::vector<std::string> frames;
        for (int i = 0; i < 4; ++i) {
            // The frames are 12, 13, 14 and 15 pixels wide, so the flipbook is built from pictures
            // of different sizes.
            frames.push_back((walk / ("walk_0" + std::to_string(i) + ".png")).string());
            WritePictureFile(frames.back(), 12 + i, 10, mRoot.Pool());
        }
        Open("Start.sne");
        // These pointers refer to the strings in frames. They are collected after the last
        // push_back, since a growing vector may move its strings and leave earlier pointers
        // dangling.
        std::vector<const char*> paths;
        for (const std::string& frame : frames) {
            paths.push_back(frame.c_str());
        }
        CreateFlipbook(paths.data(), int32_t(paths.size()), 0.7f);
        // The flipbook is not complete when the call returns, so frames are run until its file
        // exists. The project is listed after that, or "Walk.flip" would not be there to select.
        RunUntil([this] { return std::filesystem::exists(std::filesystem::path(mProject) / "Walk.flip"); });
        ListSample();
    }
    template <typename Done>
    void RunUntil(Done done)
    {
        // At most 2000 frames, so a condition that never comes true ends as a failed check and not
        // as an endless loop. The ASSERT leaves this helper alone; the caller goes on.
        for (int frame = 0; frame < 2000 && !done(); ++frame) {
            mDriver.Frame();
        }
        ASSERT_TRUE(done());
    }
    float CompressionOnDisk() const
    {
        // Reads the value from the file, apart from the loaded one that GetFlipbookCompression
        // gives. The test compares both, since one could change without the other.
        return FlipbookCompressionOnDisk(std::filesystem::path(mProject) / "Walk.flip", mRoot.Pool());
    }
    ProjectPane& Project() { return *dynamic_cast<ProjectPane*>(mEditor.GetStaticPane(kProjectPane)); }
};

// The slider shows the loaded compression; moving it changes nothing until "Apply" encodes the frames again.
TEST_F(InspectorFlipbookTest, TheCompressionRowAppliesTheSlidersValue)
{
    Project().SelectPath("Walk.flip");
    mDriver.Frames(2);
    ImRect slider;
    ASSERT_TRUE(FindItem("Inspector", IdIn("Inspector", {"##_Compression"}), &slider));
    TypeNumber(slider, "0.25");
    mDriver.Frames(3);
    EXPECT_FLOAT_EQ(GetFlipbookCompression("Walk.flip"), 0.7f) << "the slider alone changes nothing";
    EXPECT_FLOAT_EQ(CompressionOnDisk(), 0.7f);

    ImRect apply;
    ASSERT_TRUE(FindItem("Inspector", IdIn("Inspector", {"Apply"}), &apply));
    mDriver.Click(apply.GetCenter());
    // Encoding takes an unknown number of frames, so the test waits for the loaded value to come
    // within a millionth of 0.25. The file is checked after that, and must already hold the new
    // value by then.
    RunUntil([] { return std::fabs(GetFlipbookCompression("Walk.flip") - 0.25f) < 1e-6f; });
    EXPECT_FLOAT_EQ(CompressionOnDisk(), 0.25f) << "written again with the new value";
}

} // namespace
} // namespace KS
