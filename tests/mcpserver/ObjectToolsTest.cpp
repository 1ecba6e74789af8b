/*
 * Calls the object tools by name with JSON arguments, then checks the reply's text, the encoded
 * bytes of the current scene and the names on the undo history. Tests build their objects through
 * the create tool itself, turn the identifiers it prints into unique ids and read the results back
 * through the editor's API. Bytes taken before a call go to ExpectUndone, which walks the history
 * back and forward through the drawn Edit menu. A test's steps share one scene, selection and undo
 * history, so the bytes must be taken right before the call, with no other edit between the call
 * and the check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "api/ParentLayerCommands.h"
#include "api/ProjectCommands.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "api/VariableCommands.h"
#include "app/AppRoot.h"
#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "mcpserver/CatalogueFixture.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/EditorTestRoot.h"
#include "support/MenuBarGroups.h"
#include "support/UITestDriver.h"

namespace KS {

namespace {

// Tests hold objects by unique id, which the API calls take, and convert with Identifier where a
// tool wants the persistent id. Some helpers use ASSERT: a failed one leaves the helper, not the
// test that called it, so the test goes on with whatever state the helper left.
class ObjectToolsTest : public CatalogueFixture {
protected:
    // The shell's menu bar drawn on the headless driver, so steps are taken back as a game maker takes them.
    ObjectToolsTest()
    {
        // Set before Initialize, so the editor already has its preferences directory in the test's
        // temporary folder when it starts.
        mEditor.SetPreferencesDirectory(mTemp.Path() + "/");
        mEditor.Initialize();
        // The callback keeps this and runs for the frames the driver draws, so the editor must be
        // initialised before the first of them.
        mDriver.SetUI([this] {
            EditorUIFrameParameters parameters;
            mEditor.BeginFrame(parameters);
            mEditor.Update(parameters);
            mEditor.EndFrame();
        });
        // The menu bar has to have been drawn before ChooseFromEdit can find its window and the
        // place of "Edit" in it.
        mDriver.Frames(2);
    }
    // Edit > the item clicked on the menu bar, run after the frame as the client runs it.
    void ChooseFromEdit(const char* item)
    {
        // Takes two clicks: the first opens the menu at the centre of "Edit", the second hits the
        // item inside the popup that this opened. The click on the item leaves a command in the
        // editor's queue, and the history moves when RunQueuedCommands runs it at the end.
        ImVec2 centre;
        ASSERT_TRUE(MenuBarGroupCentre(mDriver.FindWindow("##MainMenuBar"), "Edit", &centre));
        mDriver.Click(centre);
        ImRect rect;
        // For "Undo" this gives "Undo###Undo". Dear ImGui takes an item's id from the part that
        // starts at ###, so the item is found even while its visible text also names the step.
        const std::string label = std::string(item) + "###" + item;
        ASSERT_TRUE(mDriver.FindItemRect("##Menu_00", label.c_str(), &rect)) << item;
        mDriver.Click(rect.GetCenter());
        mEditor.RunQueuedCommands();
    }
    // Encodes the scene that is current at the moment of the call, so during play mode and after
    // NewScene it follows the scene manager. The size is passed to the string because the bytes
    // may contain zeros, at which a plain char pointer would stop.
    static std::string SceneBytes()
    {
        const Handle<Scene> scene = GetEditorRoot(false)->Get<SceneManager>()->GetCurrentScene();
        const ByteBuffer bytes = scene->Serialize(false)->Encode();
        return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
    }
    // The unique ids of the identifiers a reply lists, in its order.
    static std::vector<uint64_t> Created(const std::string& text)
    {
        std::vector<uint64_t> ids;
        // Takes runs of three or more digits, which passes over the small counts in a reply. In
        // "Created 3 game objects with persistent IDs: [...]" the 3 is skipped and the identifiers
        // are kept. A reply without identifiers, such as "Updated 1 transform(s).", gives an empty
        // list.
        const std::regex number("[0-9]{3,}");
        for (auto match = std::sregex_iterator(text.begin(), text.end(), number); match != std::sregex_iterator();
             ++match) {
            ids.push_back(GetGameObjectUniqueID(std::strtoull(match->str().c_str(), nullptr, 10)));
        }
        return ids;
    }
    static size_t ObjectCount()
    {
        const ::GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectList(&records, &count);
        return size_t(count);
    }
    // The way back from Created: unique id to persistent id, written in decimal because the tools
    // take identifiers as strings.
    static std::string Identifier(uint64_t objectID) { return std::to_string(GetGameObjectPersistentID(objectID)); }
    // A call that must succeed, its text matched by pattern; the ids it names.
    std::vector<uint64_t> Succeeds(const std::string& tool, const mcp::json& arguments, const std::string& pattern)
    {
        const mcp::json reply = Call(tool, arguments);
        EXPECT_FALSE(IsError(reply)) << Text(reply);
        // regex_match wants the pattern to cover the whole reply, not a part of it, so callers
        // escape the dots, brackets and parentheses that are meant literally.
        EXPECT_TRUE(std::regex_match(Text(reply), std::regex(pattern))) << Text(reply);
        return Created(Text(reply));
    }
    // Undone from the Edit menu step by step, its item naming each step, the
    // call's steps give back the bytes of before; redone, those of after.
    void ExpectUndone(const std::string& before, const std::vector<std::string>& steps)
    {
        // Must be called while the scene still stands as the tool left it, since these bytes are
        // what the redo is compared with. It ends with the steps redone, so a test that needs the
        // earlier state afterwards has to call Undo itself.
        const std::string after = SceneBytes();
        // Steps are listed oldest first and checked from the back. For "Create Empty Object",
        // "Change Name", "Parent Object" the menu must offer "Parent Object" first. The test
        // step-- > 0 compares before it decrements, so the unsigned index stops after 0 and an
        // empty list does nothing.
        for (size_t step = steps.size(); step-- > 0;) {
            // Comparing a null char pointer with a std::string is undefined, so a history that has
            // run out ends the helper here.
            ASSERT_NE(mEditor.GetLastUndoName(), nullptr);
            EXPECT_EQ(mEditor.GetLastUndoName(), steps[step]);
            ChooseFromEdit("Undo");
        }
        // An empty text from Difference stands for equal bytes. A step too few or too many in the
        // list shows up here, even when the names that were checked agreed.
        EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");
        for (size_t step = 0; step < steps.size(); ++step) {
            ChooseFromEdit("Redo");
        }
        EXPECT_EQ(EditorTestRoot::Difference(after, SceneBytes()), "");
    }

    // A refused call: its whole error text, or only the start when the text ends in ": ".
    struct Refusal {
        mcp::json arguments;
        std::string error;
    };
    // Each refused as its row says, the scene left as it was.
    void ExpectRefused(const char* tool, const std::vector<Refusal>& refusals)
    {
        // Taken once for the whole table, so a change made by one row also shows in the rows after
        // it.
        const std::string before = SceneBytes();
        for (const Refusal& test : refusals) {
            SCOPED_TRACE(test.arguments.dump());
            const mcp::json reply = Call(tool, test.arguments);
            EXPECT_TRUE(IsError(reply));
            // Looks at the last character alone, so a row's error must not be empty and a text
            // meant to match exactly must not end in a space. "INTERNAL_ERROR: " accepts a reply
            // that starts with it, as rfind with position 0 tries no later place.
            if (test.error.back() == ' ') {
                EXPECT_EQ(Text(reply).rfind(test.error, 0), 0u) << Text(reply);
            } else {
                EXPECT_EQ(Text(reply), test.error);
            }
            EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");
        }
    }

    // ParentAndChild with the parent at x 40, turned by 90 degrees and scaled by 2 in x.
    std::vector<uint64_t> TurnedParentAndChild()
    {
        // A child under this parent has different local and world values. Code that mixed the two
        // up would still pass under a parent with no offset, turn or scale.
        const std::vector<uint64_t> family = ParentAndChild();
        ::ObjectInfo info = {};
        // Fills the whole record first, so the fields not set below are written back with the
        // values they had.
        DescribeObject(&info, family[0]);
        info.x = 40.0f;
        info.rotation = 90.0f;
        info.scaleX = 2.0f;
        UpdateObjectInfo(family[0], info);
        // Closes the set-up's undo step here, so that it stays apart from the step of the tool
        // call under test.
        CloseUndoCheckpoint();
        return family;
    }

    // The project's listing read again whenever the editor asks, as the client's hook does.
    void RescanOnRequest()
    {
        // A static local can be used in the lambda without a capture, which leaves the lambda
        // convertible to a plain function pointer. It names the fixture that called last, so the
        // hook must not run once that fixture is gone.
        static ObjectToolsTest* fixture;
        fixture = this;
        mEditor.Hooks().refreshDirectory = [] { fixture->RefreshListing(); };
    }

    // The editor comes from a base class, so it is built before the driver and destroyed after it.
    // The callback given to the driver in the constructor depends on that order.
    UITestDriver mDriver;
    // A parent and its child, both at the root's end of the scene.
    std::vector<uint64_t> ParentAndChild()
    {
        // Index 0 of the result is the parent and index 1 the child. Both are made through the
        // tool and leave their own steps in the undo history, so tests take their bytes of before
        // after calling this.
        const std::vector<uint64_t> parent =
            Succeeds("create_game_object", {{"name", "Parent"}}, "Created game object with persistent ID: [0-9]+");
        return {parent[0],
                Succeeds("create_game_object", {{"name", "Child"}, {"parentIdentifier", Identifier(parent[0])}},
                         "Created game object with persistent ID: [0-9]+")[0]};
    }
};

} // namespace

TEST_F(ObjectToolsTest, CreateMakesNamedObjectsEachUndoable)
{
    std::string before = SceneBytes();
    const std::vector<uint64_t> single =
        Succeeds("create_game_object", mcp::json::object(), "Created game object with persistent ID: [0-9]+");
    // Stops the test here if the count is wrong, because the next line reads the first element.
    ASSERT_EQ(single.size(), 1u);
    EXPECT_STREQ(GetObjectName(single[0]), "Untitled Game Object");
    ExpectUndone(before, {"Create Empty Object"});

    before = SceneBytes();
    // Creating is one step, a given name adds "Change Name" even when it is empty, and "enabled":
    // false adds a disabling step. The three items therefore give 2 + 3 + 2 = 7 steps. The step
    // reads "Disable B", so the item must have been named before it was disabled.
    const std::vector<uint64_t> three = Succeeds(
        "create_game_object", {{"objects", {{{"name", "A"}}, {{"name", "B"}, {"enabled", false}}, {{"name", ""}}}}},
        R"(Created 3 game objects with persistent IDs: \["[0-9]+","[0-9]+","[0-9]+"\])");
    ASSERT_EQ(three.size(), 3u);
    EXPECT_STREQ(GetObjectName(three[0]), "A");
    EXPECT_STREQ(GetObjectName(three[1]), "B");
    ExpectUndone(before, {"Create Empty Object", "Change Name", "Create Empty Object", "Change Name", "Disable B",
                          "Create Empty Object", "Change Name"});

    // One element and null "objects" are both the single form.
    Succeeds("create_game_object", {{"objects", {{{"name", "One"}}}}},
             "Created game object with persistent ID: [0-9]+");
    const std::vector<uint64_t> named = Succeeds("create_game_object", {{"objects", nullptr}, {"name", "Solo"}},
                                                 "Created game object with persistent ID: [0-9]+");
    EXPECT_STREQ(GetObjectName(named[0]), "Solo");
    // An empty parent leaves the object at the root.
    Succeeds("create_game_object", {{"parentIdentifier", ""}}, "Created game object with persistent ID: [0-9]+");
}

TEST_F(ObjectToolsTest, CreateRefusesBadItemsBeforeMakingAny)
{
    struct Case {
        mcp::json arguments;
        const char* error;
    };
    // In the row with the 7 the first two items are good, so the unchanged scene shows that the
    // shape of the items is checked before the first object is made. In the last row the top-level
    // name is null and still counts as passed, whereas a null "objects" counts as absent.
    const Case cases[] = {
        {{{"objects", mcp::json::array()}}, "USER_ERROR: 'objects' must be a non-empty array."},
        {{{"objects", "A"}}, "USER_ERROR: 'objects' must be a non-empty array."},
        {{{"objects", {{{"name", "A"}}, {{"name", "B"}}, 7}}}, "USER_ERROR: objects[2] must be an object."},
        {{{"objects", {{{"name", "A"}}}}, {"name", nullptr}},
         "USER_ERROR: Pass either 'objects' or a single 'name', not both.\nWhy: "
         "'objects' already carries the name of "
         "every object it creates.\nFix: Drop the top-level 'name' when using "
         "'objects'."},
    };
    const std::string before = SceneBytes();
    for (const Case& test : cases) {
        const mcp::json reply = Call("create_game_object", test.arguments);
        EXPECT_TRUE(IsError(reply)) << test.arguments.dump();
        EXPECT_EQ(Text(reply), test.error) << test.arguments.dump();
        // Compared inside the loop, so the failure names the row that changed the scene.
        EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "") << test.arguments.dump();
    }
    // A wrong type is the JSON library's error.
    const mcp::json typed = Call("create_game_object", {{"name", 5}});
    EXPECT_TRUE(IsError(typed));
    // Compares the prefix alone and leaves the library's own wording open.
    EXPECT_EQ(Text(typed).rfind("INTERNAL_ERROR: ", 0), 0u) << Text(typed);
}

TEST_F(ObjectToolsTest, CreateUnderANamedParentOnlyKeepsThePartsDoneBeforeAFailure)
{
    // Unlike an item of the wrong shape, a bad parent is found while the batch is already running:
    // the object has been made and named by then, and so have the items before it.
    const std::vector<uint64_t> family = ParentAndChild();
    // "0" names no object here; the item's object stays, named, at the root.
    const mcp::json reply = Call("create_game_object",
                                 {{"objects", {{{"name", "Kept"}}, {{"name", "Orphan"}, {"parentIdentifier", "0"}}}}});
    EXPECT_EQ(Text(reply), "USER_ERROR: objects[1] has an invalid "
                           "'parentIdentifier': no such object");
    // The failing item got as far as its name. A "Parent Object" step on top would mean that the
    // refused parent had still been recorded.
    EXPECT_EQ(GetLastUndoOperation(), std::string("Change Name"));
    // The single form reports the same error with "The object" in place of the zero-based
    // "objects[1]".
    const mcp::json single = Call("create_game_object", {{"parentIdentifier", "abc"}});
    EXPECT_EQ(Text(single), "USER_ERROR: The object has an invalid "
                            "'parentIdentifier': no such object");
    // A real parent: the steps of creating, naming and parenting undo together to
    // the bytes of before.
    const std::string before = SceneBytes();
    Succeeds("create_game_object", {{"name", "Second"}, {"parentIdentifier", Identifier(family[0])}},
             "Created game object with persistent ID: [0-9]+");
    ExpectUndone(before, {"Create Empty Object", "Change Name", "Parent Object"});
}

TEST_F(ObjectToolsTest, ParentMovesKeepingTheWorldPlacement)
{
    // The parent is moved, turned and scaled, so the child can keep its place in the world only if
    // its local values are worked out anew on both moves, out to the root and back in.
    const std::vector<uint64_t> family = TurnedParentAndChild();
    const uint64_t parent = family[0], child = family[1];
    float world[5] = {}, moved[5] = {};
    // Read before the refused calls as well, so it is the placement that the later moves are held
    // to.
    GetObjectWorldTransform(child, &world[0], &world[1], &world[2], &world[3], &world[4]);

    struct Case {
        mcp::json arguments;
        const char* answer;
        bool error;
    };
    const std::string p = Identifier(parent), c = Identifier(child);
    // "0" and the empty string mean the root, but "00" is refused, so the root is recognised by
    // its text and not by its number. The last two rows get the same answer: an object counts as
    // its own descendant here.
    const Case cases[] = {
        {mcp::json::object(), "USER_ERROR: Missing 'persistentIdentifier' parameter", true},
        {{{"persistentIdentifier", ""}}, "USER_ERROR: Missing 'persistentIdentifier' parameter", true},
        {{{"persistentIdentifier", "abc"}}, "USER_ERROR: Game object not found!", true},
        {{{"persistentIdentifier", c}, {"parentIdentifier", "00"}},
         "USER_ERROR: Invalid 'parentIdentifier' parameter: no such object",
         true},
        {{{"persistentIdentifier", p}, {"parentIdentifier", c}},
         "USER_ERROR: Failed to set parent (an object cannot be parented to its "
         "own descendant)",
         true},
        {{{"persistentIdentifier", p}, {"parentIdentifier", p}},
         "USER_ERROR: Failed to set parent (an object cannot be parented to its "
         "own descendant)",
         true},
    };
    const std::string unchanged = SceneBytes();
    for (const Case& test : cases) {
        const mcp::json reply = Call("set_game_object_parent", test.arguments);
        EXPECT_EQ(IsError(reply), test.error) << test.arguments.dump();
        EXPECT_EQ(Text(reply), test.answer) << test.arguments.dump();
    }
    EXPECT_EQ(EditorTestRoot::Difference(unchanged, SceneBytes()), "");

    // The first pass takes the child out of its parent and ExpectUndone leaves that redone. The
    // second pass therefore finds the child at the root already and must still answer the same and
    // leave it in place.
    for (const char* root : {"0", ""}) {
        const std::string before = SceneBytes();
        Succeeds("set_game_object_parent", {{"persistentIdentifier", c}, {"parentIdentifier", root}},
                 "Object moved to scene root\\.");
        GetObjectWorldTransform(child, &moved[0], &moved[1], &moved[2], &moved[3], &moved[4]);
        for (int value = 0; value < 5; ++value) {
            // The local values are computed from the world ones and multiplied out again, so they
            // agree to within rounding and not bit for bit.
            EXPECT_NEAR(moved[value], world[value], 1e-3f) << value;
        }
        // The undo step is checked for the pass that really moves the child. The pass with the
        // empty string starts at the root and has no move to take back.
        if (*root == '0') {
            ExpectUndone(before, {"Remove from Parent"});
        }
    }
    // The child stands at the root here, left there by the loop, so this covers the way back under
    // the turned parent.
    const std::string before = SceneBytes();
    Succeeds("set_game_object_parent", {{"persistentIdentifier", c}, {"parentIdentifier", p}}, "Parent set\\.");
    GetObjectWorldTransform(child, &moved[0], &moved[1], &moved[2], &moved[3], &moved[4]);
    for (int value = 0; value < 5; ++value) {
        EXPECT_NEAR(moved[value], world[value], 1e-3f) << value;
    }
    ExpectUndone(before, {"Parent Object"});
}

TEST_F(ObjectToolsTest, EnabledAnswersForEitherStateAndChecksItsArguments)
{
    const uint64_t object = ParentAndChild()[0];
    const std::string id = Identifier(object);
    struct Case {
        mcp::json arguments;
        const char* answer;
    };
    // The last identifier has 23 digits, while the largest 64-bit value has 20. It must be
    // answered like an unknown object and not be cut down to a number that might name one.
    const Case refusals[] = {
        {{{"enabled", true}}, "USER_ERROR: Missing 'persistentIdentifier' parameter"},
        {{{"persistentIdentifier", id}}, "USER_ERROR: Missing 'enabled' parameter"},
        {{{"persistentIdentifier", "12345678901234567890123"}, {"enabled", true}},
         "USER_ERROR: Game object not found!"},
    };
    for (const Case& test : refusals) {
        EXPECT_EQ(Text(Call("set_game_object_enabled", test.arguments)), test.answer) << test.arguments.dump();
    }
    // A null value counts as given, so it is not reported as missing; it fails when it is read as
    // a boolean.
    EXPECT_EQ(Text(Call("set_game_object_enabled", {{"persistentIdentifier", id}, {"enabled", nullptr}}))
                  .rfind("INTERNAL_ERROR: ", 0),
              0u);

    const std::string before = SceneBytes();
    Succeeds("set_game_object_enabled", {{"persistentIdentifier", id}, {"enabled", false}}, "Object disabled\\.");
    const std::string disabled = SceneBytes();
    EXPECT_NE(disabled, before);
    // The step's name is read from the history instead of being written out, so this checks that a
    // single step covers the change, whatever that step is called.
    ExpectUndone(before, {GetLastUndoOperation()});
    // Disabling an object that is already disabled succeeds and leaves the same bytes. The answer
    // tells the state asked for, not whether something changed.
    Succeeds("set_game_object_enabled", {{"persistentIdentifier", id}, {"enabled", false}}, "Object disabled\\.");
    EXPECT_EQ(EditorTestRoot::Difference(disabled, SceneBytes()), "");
    Succeeds("set_game_object_enabled", {{"persistentIdentifier", id}, {"enabled", true}}, "Object enabled\\.");
    // Switching back on must restore the scene exactly, leaving no trace of the two calls in its
    // bytes.
    EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");
}

TEST_F(ObjectToolsTest, DeleteCountsTheObjectsItRemoved)
{
    const std::vector<uint64_t> family = ParentAndChild();
    EXPECT_EQ(Text(Call("delete_game_object", mcp::json::object())),
              "USER_ERROR: Missing 'persistentIdentifiers' parameter");
    // Here null counts as missing, unlike the null "enabled" of set_game_object_enabled.
    EXPECT_EQ(Text(Call("delete_game_object", {{"persistentIdentifiers", nullptr}})),
              "USER_ERROR: Missing 'persistentIdentifiers' parameter");
    const std::string before = SceneBytes();
    // Identifiers that name nothing are passed over without an error, and the count in the answer
    // is what tells the caller.
    Succeeds("delete_game_object", {{"persistentIdentifiers", {"abc", ""}}}, "Deleted 0 game objects\\.");
    EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");
    // The child goes with its parent, so it is not counted although it is listed too: two
    // identifiers, one deletion and one undo step.
    Succeeds("delete_game_object", {{"persistentIdentifiers", {Identifier(family[0]), Identifier(family[1])}}},
             "Deleted 1 game objects\\.");
    EXPECT_FALSE(IsObjectInScene(family[1]));
    ExpectUndone(before, {"Delete Object"});
}

TEST_F(ObjectToolsTest, DuplicateCopiesTreesAndGivesTheSelectionBack)
{
    const std::vector<uint64_t> family = ParentAndChild();
    const std::string p = Identifier(family[0]), c = Identifier(family[1]);
    Succeeds("create_game_object", {{"name", "Second"}, {"parentIdentifier", p}}, "Created .*");
    const std::vector<uint64_t> others = Succeeds(
        "create_game_object", {{"objects", {{{"name", "X"}}, {{"name", "Y"}}, {{"name", "Z"}}}}}, "Created 3 .*");
    // SetSelected starts a new selection and AddSelected extends it. The selection holds three
    // objects that are not duplicated, so a copy left selected by the tool would show up in the
    // comparison further down.
    SetSelected(others[0]);
    AddSelected(others[1]);
    AddSelected(others[2]);

    struct Case {
        mcp::json arguments;
        const char* error;
    };
    // The row with "abc" has a good first item, so the unchanged scene shows that the sources are
    // looked up before the first copy is made. An invalid parent is found later, as the end of
    // this test shows.
    const Case refusals[] = {
        {mcp::json::object(), "USER_ERROR: The request is missing 'persistentIdentifier'."},
        {{{"persistentIdentifier", ""}}, "USER_ERROR: The request is missing 'persistentIdentifier'."},
        {{{"items", mcp::json::array()}}, "USER_ERROR: 'items' must be a non-empty array."},
        {{{"items", {{{"persistentIdentifier", p}}, 3}}}, "USER_ERROR: items[1] must be an object."},
        {{{"items", {{{"persistentIdentifier", p}}, {{"persistentIdentifier", "abc"}}}}},
         "USER_ERROR: Game object not found: abc"},
        {{{"items", {{{"persistentIdentifier", p}}}}, {"persistentIdentifier", p}},
         "USER_ERROR: Pass either 'items' or a single 'persistentIdentifier', not both.\nWhy: 'items' already names "
         "the source of every copy it makes.\nFix: Drop the top-level 'persistentIdentifier' when using 'items'."},
    };
    const std::string unchanged = SceneBytes();
    for (const Case& test : refusals) {
        EXPECT_EQ(Text(Call("duplicate_game_object", test.arguments)), test.error) << test.arguments.dump();
        EXPECT_EQ(EditorTestRoot::Difference(unchanged, SceneBytes()), "") << test.arguments.dump();
    }

    // The parent's tree, the parent again named and placed under Y, and the child's own subtree.
    std::string before = SceneBytes();
    // Counted before the copies, as the base for the sums below.
    const size_t count = ObjectCount();
    const std::vector<uint64_t> copies = Succeeds(
        "duplicate_game_object",
        {{"items",
          {{{"persistentIdentifier", p}, {"name", 7}},
           {{"persistentIdentifier", p}, {"name", "Named"}, {"parentIdentifier", Identifier(others[1])}},
           {{"persistentIdentifier", c}}}}},
        R"(Duplicated 3 objects; new root persistent IDs: \["[0-9]+","[0-9]+","[0-9]+"\])");
    ASSERT_EQ(copies.size(), 3u);
    // The parent's tree is Parent, Child and Second, so the first two items add 3 each and the
    // child alone adds 1, which makes 7.
    EXPECT_EQ(ObjectCount(), count + 3 + 3 + 1);
    // A name that is not a string is passed over: the first item records no "Change Name" below,
    // and its copy keeps the name that duplicating gave it. The create tool treats such a name as
    // an error.
    EXPECT_STRNE(GetObjectName(copies[0]), "Parent");
    EXPECT_STREQ(GetObjectName(copies[1]), "Named");
    // Checked before the undo steps run, since it is the tool call that must give back the
    // selection, in its order.
    EXPECT_EQ(EditorTestRoot::Selected(), others);
    // The named item adds its steps in the order copy, name, parent. The items beside it record
    // the copy alone.
    ExpectUndone(before, {"Duplicate", "Duplicate", "Change Name", "Parent Object", "Duplicate"});

    before = SceneBytes();
    Succeeds("duplicate_game_object", {{"persistentIdentifier", c}}, "Duplicated; new root persistent ID: [0-9]+");
    ExpectUndone(before, {"Duplicate"});
    // "0" names no parent: the copy made stays.
    EXPECT_EQ(Text(Call("duplicate_game_object", {{"persistentIdentifier", c}, {"parentIdentifier", "0"}})),
              "USER_ERROR: The request has an invalid 'parentIdentifier': no such object");
    // On top of count stand the 7 copies, the child's copy that ExpectUndone left redone and the
    // copy kept by the refused call, 9 in all.
    EXPECT_EQ(ObjectCount(), count + 3 + 3 + 1 + 1 + 1);
}

TEST_F(ObjectToolsTest, SnippetWritesInsideTheProjectOnlyAndRecordsNoStep)
{
    const std::vector<uint64_t> family = ParentAndChild();
    const std::string id = Identifier(family[0]);
    Succeeds("set_game_object_enabled", {{"persistentIdentifier", id}, {"enabled", true}}, "Object enabled\\.");
    std::filesystem::create_directory(mProject + "Parts");
    // A link inside the project that leads out of it. "Out/x.snip" has neither ".." nor an
    // absolute path, so it gets past the check on the text and has to be stopped when the file is
    // saved.
    std::filesystem::create_symlink(mTemp.Path(), mProject + "Out");
    const std::string leaves = "USER_ERROR: 'filename' must stay inside the project folder.\nWhy: Snippets are project "
                               "files; an absolute path or a '..' component could write elsewhere.\nFix: Pass a path "
                               "relative to the project folder, e.g. \"Snippets/\" or \"Snippets/Hero.snip\".";
    struct Case {
        mcp::json arguments;
        std::string answer;
    };
    // A backslash separates folders here too, so "a\..\..\x" climbs out of the project like
    // "../x". An absolute path is accepted when it lies inside the project. A path that ends in a
    // slash names a folder, and the file takes the object's name: "Parts/" gives
    // Parts/Parent.snip.
    const Case cases[] = {
        {{{"filename", "x.snip"}}, "USER_ERROR: Missing 'persistentIdentifier' parameter"},
        {{{"persistentIdentifier", id}}, "USER_ERROR: Missing 'filename' parameter"},
        {{{"persistentIdentifier", "abc"}, {"filename", "x.snip"}}, "USER_ERROR: Game object not found!"},
        {{{"persistentIdentifier", id}, {"filename", "../x.snip"}}, leaves},
        {{{"persistentIdentifier", id}, {"filename", mTemp.Path() + "/x.snip"}}, leaves},
        {{{"persistentIdentifier", id}, {"filename", "a\\..\\..\\x"}}, leaves},
        {{{"persistentIdentifier", id}, {"filename", "Out/x.snip"}}, "INTERNAL_ERROR: Failed to save snippet"},
        {{{"persistentIdentifier", id}, {"filename", "Parts/Hero.snip"}}, "Snippet saved."},
        {{{"persistentIdentifier", id}, {"filename", mProject + "Parts/"}}, "Snippet saved."},
    };
    // Copied into a string so the name can still be compared after the calls, whatever becomes of
    // the pointer.
    const std::string undo = GetLastUndoOperation();
    for (const Case& test : cases) {
        EXPECT_EQ(Text(Call("create_snippet", test.arguments)), test.answer) << test.arguments.dump();
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(mProject + "Parts/Hero.snip"));
    // The project's listing shows the files after the next frame, when the client rescans at the editor's request.
    RescanOnRequest();
    const mcp::json snippets = {{"glob", "*.snip"}};
    // The file is on disk by now, but the tool answers from a listing read earlier, so it does not
    // appear until a frame has let the editor ask for a new one.
    EXPECT_EQ(Text(Call("get_project_files", snippets)).find("Hero.snip"), std::string::npos);
    mDriver.Frame();
    const std::string listed = Text(Call("get_project_files", snippets));
    EXPECT_NE(listed.find("Parts/Hero.snip"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Parts/Parent.snip"), std::string::npos) << listed;
    EXPECT_TRUE(std::filesystem::is_regular_file(mProject + "Parts/Parent.snip"));
    // The links and paths that led out must have written nothing, either in the temporary folder
    // or at the top of the project.
    EXPECT_FALSE(std::filesystem::exists(mTemp.Path() + "/x.snip"));
    EXPECT_FALSE(std::filesystem::exists(mProject + "x.snip"));
    // Compared before the object named ".." is made, because creating and naming that object
    // records steps of its own.
    EXPECT_EQ(GetLastUndoOperation(), undo);
    // A name that makes no file name.
    const uint64_t dots = Succeeds("create_game_object", {{"name", ".."}}, "Created .*")[0];
    EXPECT_EQ(Text(Call("create_snippet", {{"persistentIdentifier", Identifier(dots)}, {"filename", "Parts/"}})),
              "INTERNAL_ERROR: Failed to save snippet");
    // Looks for a file left by the failed save both beside the Parts folder and inside it.
    EXPECT_FALSE(std::filesystem::exists(mProject + "Parts.snip"));
    EXPECT_FALSE(std::filesystem::exists(mProject + "Parts/..snip"));
}

TEST_F(ObjectToolsTest, ListingFiltersAndPagesTheSceneObjects)
{
    // The filter looks for its text anywhere in the name and ignores case: "CaT" finds Cat, bobcat
    // and CATALOG but not Dog.
    const std::vector<uint64_t> named = Succeeds(
        "create_game_object",
        {{"objects", {{{"name", "Cat"}}, {{"name", "bobcat"}}, {{"name", "CATALOG"}}, {{"name", "Dog"}}}}},
        "Created 4 .*");
    struct Case {
        mcp::json arguments;
        std::string text;
    };
    // The replies are compared as whole texts, so the order of the keys and the absence of spaces
    // belong to the expected result.
    const std::string cat = R"({"name":"Cat","persistentIdentifier":")" + Identifier(named[0]) + R"("})";
    const std::string bobcat = R"({"name":"bobcat","persistentIdentifier":")" + Identifier(named[1]) + R"("})";
    const std::string catalog = R"({"name":"CATALOG","persistentIdentifier":")" + Identifier(named[2]) + R"("})";
    // A "nextOffset" appears while matches remain: limit 2 of 3 gives 2, and starting at offset 2
    // gives the last match without it. Limit 0 is raised to 1 and offset -3 to 0, so one item
    // comes back with "nextOffset" 1. An offset past the end is kept as 9, with the full total and
    // no items.
    const Case cases[] = {
        {{{"name", "no such thing"}}, R"({"totalMatches":0,"offset":0,"items":[]})"},
        {{{"name", "CaT"}}, R"({"totalMatches":3,"offset":0,"items":[)" + cat + "," + bobcat + "," + catalog + "]}"},
        {{{"name", "CaT"}, {"limit", 2}}, R"({"totalMatches":3,"offset":0,"items":[)" + cat + "," + bobcat +
                                              R"(],"nextOffset":2})"},
        {{{"name", "CaT"}, {"offset", 2}}, R"({"totalMatches":3,"offset":2,"items":[)" + catalog + "]}"},
        {{{"name", "CaT"}, {"limit", 0}, {"offset", -3}},
         R"({"totalMatches":3,"offset":0,"items":[)" + cat + R"(],"nextOffset":1})"},
        {{{"name", "CaT"}, {"offset", 9}}, R"({"totalMatches":3,"offset":9,"items":[]})"},
        {{{"name", "Dog"}, {"includeDetails", true}},
         R"({"totalMatches":1,"offset":0,"items":[{"name":"Dog","persistentIdentifier":")" + Identifier(named[3]) +
             R"(","layer":)" + std::to_string(GetObjectLayer(named[3])) +
             R"(,"layerPath":"","enabled":true,"parentIdentifier":"0"}]})"},
    };
    for (const Case& test : cases) {
        const mcp::json reply = Call("get_game_object_list", test.arguments);
        EXPECT_FALSE(IsError(reply));
        EXPECT_EQ(Text(reply), test.text) << test.arguments.dump();
    }
    // A number is not taken for a boolean, not even 1.
    EXPECT_EQ(Text(Call("get_game_object_list", {{"includeDetails", 1}})).rfind("INTERNAL_ERROR: ", 0), 0u);
}

TEST_F(ObjectToolsTest, ListingWidensTransformsAndSurvivesANameThatIsNotUtf8)
{
    const std::vector<uint64_t> family = ParentAndChild();
    ::ObjectInfo info = {};
    DescribeObject(&info, family[0]);
    info.x = 100.0f;
    info.rotation = 90.0f;
    UpdateObjectInfo(family[0], info);
    // Read again for the child, or the parent's remaining values would be written into it.
    DescribeObject(&info, family[1]);
    // The byte 0xFF cannot occur in UTF-8, so a reply that copied the name unchanged would not be
    // valid JSON text. The hex escape ends before N because N is not a hex digit; a letter from A
    // to F there would be read as part of it.
    info.name = "Bad\xffName";
    info.x = 110.0f;
    info.rotation = 0.1f;
    UpdateObjectInfo(family[1], info);
    CloseUndoCheckpoint();
    // Finds the child by the part of its name after the bad byte. "Parent" does not contain
    // "name", so one item is expected.
    const mcp::json reply = Call("get_game_object_list", {{"name", "Name"}, {"includeTransform", true}});
    ASSERT_FALSE(IsError(reply)) << Text(reply);
    float world[5] = {};
    GetObjectWorldTransform(family[1], &world[0], &world[1], &world[2], &world[3], &world[4]);
    const mcp::json page = mcp::json::parse(Text(reply));
    ASSERT_EQ(page["items"].size(), 1u);
    const mcp::json& item = page["items"][0];
    // The bad byte is replaced by U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(item["name"], "Bad\xEF\xBF\xBDName");
    // The float 0.1f is widened to a double and printed with the digits that gives, not rounded
    // back to 0.1. A client that sends the number back therefore gets the same float again.
    EXPECT_EQ(Text(reply).find(R"("rotation":0.10000000149011612)") != std::string::npos, true) << Text(reply);
    EXPECT_DOUBLE_EQ(item["worldTransform"]["position"]["x"].get<double>(), double(world[0]));
    EXPECT_DOUBLE_EQ(item["worldTransform"]["position"]["y"].get<double>(), double(world[1]));
    // The parent's 90 degrees plus the child's own 0.1.
    EXPECT_NEAR(item["worldTransform"]["rotation"].get<double>(), 90.1, 1e-3);
    EXPECT_NE(item["localTransform"], item["worldTransform"]);
    // The key is left out when no channel is bound. The next test shows it present for a bound
    // one.
    EXPECT_FALSE(item.contains("transformVariables"));
    // The parent at 100 prints as a double.
    const std::string parent = Text(Call("get_game_object_list", {{"name", "Parent"}, {"includeTransform", true}}));
    EXPECT_NE(parent.find(R"("localTransform":{"position":{"x":100.0,"y":0.0},"rotation":90.0)"), std::string::npos)
        << parent;
}

TEST_F(ObjectToolsTest, TransformSetsLocalValuesAndBindsThemToVariables)
{
    const std::vector<uint64_t> family = ParentAndChild();
    const uint64_t parent = family[0], child = family[1];
    const std::string p = Identifier(parent), c = Identifier(child);
    const uint64_t speed = CreateNewVariable("Speed", 0);
    // The value a bound channel must take over, chosen to differ from the x values set directly in
    // the rows below.
    SetVariableValue(speed, 0, 30.0);
    // A variable of the parent's own, which the child sees but cannot own.
    SetSelected(parent);
    // The new variable belongs to the selected object, so the parent must be selected first. Its
    // owner is checked at the end of this test.
    const uint64_t own = CreateNewVariable("Own", 3);
    ASSERT_NE(own, 0u);
    CloseUndoCheckpoint();
    const std::string variable = std::to_string(speed), parentVariable = std::to_string(own);
    ::ObjectInfo start = {};
    DescribeObject(&start, child);
    // Puts the child at known values, since the rows below state its full transform and build on
    // one another.
    start.x = start.y = start.rotation = 0.0f;
    start.scaleX = start.scaleY = 1.0f;
    UpdateObjectInfo(child, start);
    CloseUndoCheckpoint();

    // A row without steps is the refused one, and its numbers are not looked at. An xVariable of 0
    // means that x is not bound.
    struct Case {
        mcp::json arguments;
        std::vector<std::string> steps;
        float x, y, rotation, scaleX;  // the child's after the call
        uint64_t xVariable;
    };
    // Each row starts from the child as the row before left it, because ExpectUndone ends with the
    // steps redone. The string "11" is passed over while the rotation beside it is applied, so x
    // stays 10. Binding x to Speed sets it to 30, and unbinding with an empty string keeps the 30.
    // The last row passes an object with an identifier and a name, the form the listing prints.
    const Case cases[] = {
        {{{"persistentIdentifier", c}, {"x", 10}}, {"Change Position"}, 10.0f, 0.0f, 0.0f, 1.0f, 0},
        {{{"persistentIdentifier", c}, {"x", "11"}, {"rotation", 45.5}}, {"Change Rotation"}, 10.0f, 0.0f, 45.5f,
         1.0f, 0},
        {{{"objects",
           {{{"persistentIdentifier", c}, {"y", -4}, {"scaleX", 2.5}}, {{"persistentIdentifier", p}, {"x", 3}}}},
          {"persistentIdentifier", nullptr}, {"x", 99}}, {}, 0, 0, 0, 0, 0},
        {{{"objects", {{{"persistentIdentifier", c}, {"y", -4}, {"scaleX", 2.5}}, {{"persistentIdentifier", p},
                                                                                  {"x", 3}}}}},
         {"Change Position", "Change Position"}, 10.0f, -4.0f, 45.5f, 2.5f, 0},
        {{{"persistentIdentifier", c}, {"xVariable", variable}}, {"Change Position"}, 30.0f, -4.0f, 45.5f, 2.5f, speed},
        {{{"persistentIdentifier", c}, {"xVariable", ""}}, {"Change Position"}, 30.0f, -4.0f, 45.5f, 2.5f, 0},
        {{{"persistentIdentifier", c}, {"xVariable", {{"identifier", variable}, {"name", "Speed"}}}},
         {"Change Position"}, 30.0f, -4.0f, 45.5f, 2.5f, speed},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments.dump());
        const std::string before = SceneBytes();
        const mcp::json reply = Call("set_game_object_transform", test.arguments);
        if (test.steps.empty()) {
            // A batch beside a top-level identifier, even a null one.
            EXPECT_EQ(Text(reply), "USER_ERROR: Pass either 'objects' or a single 'persistentIdentifier', not "
                                   "both.\nWhy: 'objects' already names the object each transform applies to.\nFix: "
                                   "Drop the top-level 'persistentIdentifier' when using 'objects'.");
            EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");
            continue;
        }
        // A batch reports its number of entries, a single call reports 1.
        const size_t entries = test.arguments.contains("objects") ? test.arguments["objects"].size() : 1;
        EXPECT_EQ(Text(reply), "Updated " + std::to_string(entries) + " transform(s).");
        ::ObjectInfo info = {};
        DescribeObject(&info, child);
        EXPECT_FLOAT_EQ(info.x, test.x);
        EXPECT_FLOAT_EQ(info.y, test.y);
        EXPECT_FLOAT_EQ(info.rotation, test.rotation);
        EXPECT_FLOAT_EQ(info.scaleX, test.scaleX);
        EXPECT_FLOAT_EQ(info.scaleY, 1.0f);
        EXPECT_EQ(info.xVariable, test.xVariable);
        // Speed has no owning object, so the owner stays 0 even in the rows where x is bound to
        // it.
        EXPECT_EQ(info.xVariableOwner, 0u);
        ExpectUndone(before, test.steps);
    }
    // The parent's own variable binds with the parent as its owner, and the listing names the binding.
    Succeeds("set_game_object_transform", {{"persistentIdentifier", p}, {"scaleYVariable", parentVariable}},
             "Updated 1 transform\\(s\\)\\.");
    ::ObjectInfo info = {};
    DescribeObject(&info, parent);
    EXPECT_EQ(info.scaleYVariable, own);
    EXPECT_EQ(info.scaleYVariableOwner, GetGameObjectPersistentID(parent));
    // The child is still bound to Speed by the last row, which was left redone, so the listing
    // must show that binding and no other.
    const std::string listed = Text(Call("get_game_object_list", {{"name", "Child"}, {"includeTransform", true}}));
    EXPECT_NE(listed.find(R"("transformVariables":{"xVariable":{"identifier":")" + variable + R"(","name":"Speed"}})"),
              std::string::npos)
        << listed;
}

TEST_F(ObjectToolsTest, TransformChecksEveryEntryBeforeApplyingAny)
{
    const std::vector<uint64_t> family = ParentAndChild();
    const uint64_t parent = family[0];
    const std::string p = Identifier(parent), c = Identifier(family[1]);
    SetSelected(parent);
    // Becomes the parent's own variable through the selection made just before.
    const std::string parentVariable = std::to_string(CreateNewVariable("Own", 3));
    CloseUndoCheckpoint();
    // A good entry placed in front of the faulty ones. If entries were applied as they are
    // checked, x would become 5 and the bytes would differ.
    const mcp::json first = {{"persistentIdentifier", c}, {"x", 5}};
    // Starts in the middle of the sentence, with the closing quote, because the rows put the
    // identifier in front of it.
    const std::string notVisible = "' is visible from this object.\nWhy: A channel can only be bound to a variable "
                                   "that exists and is in scope: scene, project and system variables, or this "
                                   "object's own. Another object's object-scoped variables are not bindable.\nFix: "
                                   "List what is in scope with get_variable_list (pass this object's "
                                   "persistentIdentifier to include its own variables) and use an 'identifier' from "
                                   "that.";
    // The JSON library makes an object of a brace list whose elements are all pairs starting with
    // a string, so the fourth row passes an object where an array is wanted. 1e39 is a valid
    // double but beyond the largest float, about 3.4e38. An empty "rotationVariable" would merely
    // unbind, yet it counts as a binding and clashes with "worldSpace". Rows that end in
    // "INTERNAL_ERROR: " are compared by that prefix.
    const std::vector<Refusal> cases = {
        {mcp::json::object(), "USER_ERROR: The transform is missing 'persistentIdentifier'."},
        {{{"persistentIdentifier", ""}, {"x", 1}}, "USER_ERROR: The transform is missing 'persistentIdentifier'."},
        {{{"objects", mcp::json::array()}}, "USER_ERROR: 'objects' must be a non-empty array."},
        {{{"objects", {{"persistentIdentifier", c}}}}, "USER_ERROR: 'objects' must be a non-empty array."},
        {{{"objects", 3}}, "USER_ERROR: 'objects' must be a non-empty array."},
        {{{"objects", {first, 7}}}, "USER_ERROR: objects[1] must be an object."},
        {{{"objects", {first, mcp::json::object()}}}, "USER_ERROR: objects[1] is missing 'persistentIdentifier'."},
        {{{"objects", {first, {{"persistentIdentifier", "abc"}}}}}, "USER_ERROR: Game object not found: abc"},
        {{{"persistentIdentifier", c}, {"worldSpace", true}, {"rotationVariable", ""}},
         "USER_ERROR: The transform sets 'worldSpace' together with a transform variable binding.\nWhy: Variables "
         "drive an object's LOCAL position, rotation and scale; there is no world-space equivalent to bind.\nFix: "
         "Drop 'worldSpace' for the call that binds variables, or bind them in a separate call."},
        {{{"persistentIdentifier", c}, {"x", 1e39}}, "USER_ERROR: The transform has 'x' outside the 32-bit float range."},
        {{{"objects", {first, {{"persistentIdentifier", p}, {"scaleY", -1e39}}}}},
         "USER_ERROR: objects[1] has 'scaleY' outside the 32-bit float range."},
        {{{"objects", {first, {{"persistentIdentifier", p}, {"worldSpace", 1}}}}}, "INTERNAL_ERROR: "},
        {{{"persistentIdentifier", 5}}, "INTERNAL_ERROR: "},
        {{{"persistentIdentifier", c}, {"xVariable", 123}},
         "USER_ERROR: 'xVariable' must be a variable identifier string.\nWhy: Transform channels bind by identifier "
         "because variable names are not unique across scopes.\nFix: Take the 'identifier' of the variable you want "
         "from get_variable_list, or pass \"\" to unbind."},
        {{{"objects", {first, {{"persistentIdentifier", c}, {"yVariable", "999999"}}}}},
         "USER_ERROR: No variable with identifier '999999" + notVisible},
        {{{"persistentIdentifier", c}, {"yVariable", "abc"}}, "USER_ERROR: No variable with identifier 'abc" + notVisible},
        // The child sees its parent's variable, but a binding of the child's would be owned by the child.
        {{{"persistentIdentifier", c}, {"scaleXVariable", {{"identifier", parentVariable}}}},
         "USER_ERROR: No variable with identifier '" + parentVariable + notVisible},
    };
    ExpectRefused("set_game_object_transform", cases);
}

TEST_F(ObjectToolsTest, WorldSpaceTransformsAreConvertedAndUndoable)
{
    const std::vector<uint64_t> family = TurnedParentAndChild();
    const uint64_t parent = family[0], child = family[1];
    ::ObjectInfo info = {};
    const std::string p = Identifier(parent), c = Identifier(child);

    // At the root the world values are stored as they are.
    std::string before = SceneBytes();
    // Leaves out the rotation and scaleX, which must keep the 90 and 2 of the set-up.
    Succeeds("set_game_object_transform",
             {{"persistentIdentifier", p}, {"worldSpace", true}, {"x", 7}, {"y", 8}, {"scaleY", 3}},
             "Updated 1 transform\\(s\\)\\.");
    DescribeObject(&info, parent);
    EXPECT_EQ(info.x, 7.0f);
    EXPECT_EQ(info.y, 8.0f);
    EXPECT_EQ(info.rotation, 90.0f);
    EXPECT_EQ(info.scaleX, 2.0f);
    EXPECT_EQ(info.scaleY, 3.0f);
    ExpectUndone(before, {"Change Position"});

    // ExpectUndone left the parent at its new place. This brings back the one at x 40 with scale
    // 2, which the numbers below are worked out for.
    Undo();
    // Under the turned parent of scale 2 in x: a world move, world scales 4 and 0, a turn.
    before = SceneBytes();
    Succeeds("set_game_object_transform", {{"persistentIdentifier", c}, {"worldSpace", true}, {"x", 100}, {"y", -20}},
             "Updated 1 transform\\(s\\)\\.");
    float world[5] = {};
    GetObjectWorldTransform(child, &world[0], &world[1], &world[2], &world[3], &world[4]);
    // Compared in world space and with a tolerance, since the tool stores local values that are
    // turned and scaled back on reading.
    EXPECT_NEAR(world[0], 100.0f, 1e-3f);
    EXPECT_NEAR(world[1], -20.0f, 1e-3f);
    ExpectUndone(before, {"Change Position"});
    DescribeObject(&info, child);
    // The child's local position, kept to check that the next call, which names no position, does
    // not disturb it even by rounding.
    const float x = info.x, y = info.y;
    before = SceneBytes();
    // World scale 4 under the parent's scale 2 is stored as 4 / 2 = 2, and world rotation 180
    // under its 90 as 180 - 90 = 90. The second entry names the same child in local space, so its
    // 5 is stored as it is, and it must keep what the first entry set.
    Succeeds("set_game_object_transform",
             {{"objects",
               {{{"persistentIdentifier", c}, {"worldSpace", true}, {"scaleX", 4}, {"rotation", 180}},
                {{"persistentIdentifier", c}, {"worldSpace", false}, {"scaleY", 5}}}}},
             "Updated 2 transform\\(s\\)\\.");
    DescribeObject(&info, child);
    EXPECT_EQ(info.x, x);
    EXPECT_EQ(info.y, y);
    EXPECT_FLOAT_EQ(info.scaleX, 2.0f);
    EXPECT_FLOAT_EQ(info.rotation, 90.0f);
    EXPECT_FLOAT_EQ(info.scaleY, 5.0f);
    // Two entries give two steps, even on one object. The entry that scales and turns is named for
    // the scale; in the test before, one that moves and scales is named for the move.
    ExpectUndone(before, {"Change Scale", "Change Scale"});
    // A scale of 0 is accepted and stored as 0, though a transform with it cannot be inverted.
    Succeeds("set_game_object_transform", {{"persistentIdentifier", c}, {"worldSpace", true}, {"scaleX", 0}},
             "Updated 1 transform\\(s\\)\\.");
    DescribeObject(&info, child);
    EXPECT_EQ(info.scaleX, 0.0f);
}

TEST_F(ObjectToolsTest, DrawOrderMovesRunsKeepingTheOthersAndTheEmptyFolders)
{
    // Starts from an empty scene, so the four objects take up layers 0 to 3 and the expected
    // orders can be written out in full.
    NewScene();
    const std::vector<uint64_t> objects = Succeeds(
        "create_game_object", {{"objects", {{{"name", "A"}}, {{"name", "B"}}, {{"name", "C"}}, {{"name", "D"}}}}},
        "Created 4 .*");
    // The id with every bit set marks an entry that is an empty folder and not an object. The
    // lambda below recognises folders in the list by the same value.
    const uint64_t folder = ~uint64_t(0);
    const uint64_t layers[] = {objects[0], objects[1], objects[2], objects[3], folder};
    const char* paths[] = {"", "", "", "", "Empty"};
    SetObjectLayersAndPaths(layers, paths, 5, 0);
    // Ends the set-up's step, so undoing a row's move brings back ABCD and keeps the folder.
    CloseUndoCheckpoint();
    const std::string a = Identifier(objects[0]), b = Identifier(objects[1]), c = Identifier(objects[2]),
                      d = Identifier(objects[3]);
    // The objects' names by layer, then the empty folders'.
    const auto order = [] {
        const ::GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectAndEmptyFolderList(&records, &count);
        std::vector<std::pair<int32_t, std::string>> listed;
        std::string folders;
        for (int index = 0; index < count; ++index) {
            if (records[index].id == ~uint64_t(0)) {
                folders += std::string(" +") + records[index].name;
            } else {
                listed.emplace_back(records[index].layer, records[index].name);
            }
        }
        // The pairs sort by layer first, so the text does not depend on the order in which the
        // list hands out the objects.
        std::sort(listed.begin(), listed.end());
        std::string text;
        for (const auto& [layer, name] : listed) {
            text += name;
        }
        return text + folders;
    };
    ASSERT_EQ(order(), "ABCD +Empty");

    struct Case {
        mcp::json arguments;
        const char* answer;
        const char* order;
    };
    // The moved objects are taken out, the others keep their order, and the run goes in at the
    // layer asked for, in the order it was listed. For c, a at layer 1 the rest is B D, so the
    // result is B, C A, D. A single object's layer is held within 0 and 3, even for 1e300. 1.9 is
    // cut to 1, true counts as 1, and a null list counts as not given.
    const Case cases[] = {
        {{{"persistentIdentifier", d}, {"layer", 0}}, "Draw order updated; object is now at layer 0.", "DABC"},
        {{{"persistentIdentifiers", {c, a}}, {"layer", 1}}, "Draw order updated; 2 objects now occupy layers 1..2.",
         "BCAD"},
        {{{"persistentIdentifier", a}, {"layer", 99}}, "Draw order updated; object is now at layer 3.", "BCDA"},
        {{{"persistentIdentifier", d}, {"layer", -5}}, "Draw order updated; object is now at layer 0.", "DABC"},
        {{{"persistentIdentifiers", {b}}, {"layer", 2}}, "Draw order updated; object is now at layer 2.", "ACBD"},
        {{{"persistentIdentifier", b}, {"layer", 1e300}}, "Draw order updated; object is now at layer 3.", "ACDB"},
        {{{"persistentIdentifier", c}, {"layer", -1e300}}, "Draw order updated; object is now at layer 0.", "CABD"},
        {{{"persistentIdentifier", c}, {"layer", 1.9}}, "Draw order updated; object is now at layer 1.", "ACBD"},
        {{{"persistentIdentifier", d}, {"layer", true}, {"persistentIdentifiers", nullptr}},
         "Draw order updated; object is now at layer 1.", "ADBC"},
        {{{"persistentIdentifiers", {d, c, b, a}}, {"layer", 0}},
         "Draw order updated; 4 objects now occupy layers 0..3.", "DCBA"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments.dump());
        const std::string before = SceneBytes();
        // Turns the expected text into a pattern by escaping its dots: "1..2." becomes "1\.\.2\.".
        // In the replacement text only the dollar sign is special, so the backslash goes in as it
        // is.
        Succeeds("set_game_object_draw_order", test.arguments, std::regex_replace(test.answer, std::regex("\\."), "\\."));
        // The folder must come through the move, although it holds no object that would keep it in
        // the list.
        EXPECT_EQ(order(), std::string(test.order) + " +Empty");
        ExpectUndone(before, {"Move Layer(s)"});
        // The rows are independent of each other: ExpectUndone leaves the move redone, and this
        // takes it back so the next one starts from ABCD.
        Undo();
        EXPECT_EQ(order(), "ABCD +Empty");
    }
}

TEST_F(ObjectToolsTest, DrawOrderRefusesUnclearRequestsChangingNothing)
{
    const std::vector<uint64_t> family = ParentAndChild();
    const std::string p = Identifier(family[0]), c = Identifier(family[1]);
    const std::string exactlyOne =
        "USER_ERROR: Pass exactly one of 'persistentIdentifier' or 'persistentIdentifiers'.\nWhy: One moves a single "
        "object to a layer; the other assigns a whole ordered run of objects in one pass. Supplying both, or neither, "
        "leaves the intended order undefined.\nFix: Use 'persistentIdentifiers' (an ordered array, front-most last) "
        "when ordering several objects; 'persistentIdentifier' for a single move.";
    const std::string strings = "USER_ERROR: 'persistentIdentifiers' elements must be strings.\nWhy: Object "
                                "identifiers are 64-bit; a JSON number loses precision above 2^53.\nFix: Pass each "
                                "ID as a string, e.g. \"9493690707741434526\".";
    const std::string repeated = "USER_ERROR: 'persistentIdentifiers' lists the same object more than once.\nWhy: "
                                 "Each object occupies exactly one layer, so a repeated ID has no single correct "
                                 "position.\nFix: List each object once, in the order you want it drawn.";
    // A null identifier counts as not given, while an empty one counts as given and is then
    // reported missing. In the row with "abc" and 5 the type error wins, so types are checked
    // before objects are looked up. "0" in front of p is another text for the same number, so
    // repeats are found by object and not by text. A null or string layer is present but cannot be
    // read as a number.
    const std::vector<Refusal> cases = {
        {{{"layer", 0}}, exactlyOne},
        {{{"persistentIdentifier", p}, {"persistentIdentifiers", {c}}, {"layer", 0}}, exactlyOne},
        {{{"persistentIdentifier", nullptr}, {"layer", 0}}, exactlyOne},
        {{{"persistentIdentifier", p}}, "USER_ERROR: Missing 'layer' parameter"},
        {{{"persistentIdentifier", ""}, {"layer", 0}}, "USER_ERROR: Missing 'persistentIdentifier' parameter"},
        {{{"persistentIdentifiers", mcp::json::array()}, {"layer", 0}},
         "USER_ERROR: 'persistentIdentifiers' must be a non-empty array of ID strings."},
        {{{"persistentIdentifiers", p}, {"layer", 0}},
         "USER_ERROR: 'persistentIdentifiers' must be a non-empty array of ID strings."},
        {{{"persistentIdentifiers", {"abc", 5}}, {"layer", 0}}, strings},
        {{{"persistentIdentifier", "abc"}, {"layer", 0}}, "USER_ERROR: Game object not found!"},
        {{{"persistentIdentifiers", {p, "abc"}}, {"layer", 0}}, "USER_ERROR: Game object not found!"},
        {{{"persistentIdentifiers", {p, c, "0" + p}}, {"layer", 0}}, repeated},
        {{{"persistentIdentifier", 12}, {"layer", 0}}, "INTERNAL_ERROR: "},
        {{{"persistentIdentifier", p}, {"layer", nullptr}}, "INTERNAL_ERROR: "},
        {{{"persistentIdentifier", p}, {"layer", "1"}}, "INTERNAL_ERROR: "},
    };
    ExpectRefused("set_game_object_draw_order", cases);
}

TEST_F(ObjectToolsTest, EveryEditIsRefusedInPlayModeChangingNothing)
{
    const std::string id = Identifier(ParentAndChild()[0]);
    const std::string before = SceneBytes();
    // Asserted, because without play mode the calls below would edit the scene instead of being
    // refused.
    ASSERT_EQ(Text(Call("play_start")), "Play mode started.");
    // The arguments name an object that exists, so a refusal here comes from play mode and not
    // from a failed lookup.
    const std::pair<const char*, mcp::json> calls[] = {
        {"create_game_object", mcp::json::object()},
        {"set_game_object_parent", {{"persistentIdentifier", id}}},
        {"set_game_object_enabled", {{"persistentIdentifier", id}, {"enabled", false}}},
        {"delete_game_object", {{"persistentIdentifiers", {id}}}},
        {"duplicate_game_object", {{"persistentIdentifier", id}}},
        {"create_snippet", {{"persistentIdentifier", id}, {"filename", "x.snip"}}},
        {"set_game_object_transform", {{"persistentIdentifier", id}, {"x", 5}}},
        {"set_game_object_draw_order", {{"persistentIdentifier", id}, {"layer", 0}}},
    };
    for (const auto& [tool, arguments] : calls) {
        EXPECT_EQ(Text(Call(tool, arguments)), std::string("STATE_ERROR: ") + tool +
                                                   " is disabled in play mode.\nWhy: Edits made while the "
                                                   "player is running apply to the running "
                                                   "player's state, not the real scene, and are discarded when "
                                                   "play stops.\nFix: Call play_stop "
                                                   "first, then retry.");
    }
    // The listing reads the running game's scene: its copy of the object, moved, not the edited one.
    const uint64_t played = GetGameObjectUniqueID(std::strtoull(id.c_str(), nullptr, 10));
    ::ObjectInfo info = {};
    DescribeObject(&info, played);
    // The record starts zeroed, so a name that is still null would mean that the identifier led to
    // no object.
    ASSERT_NE(info.name, nullptr);
    info.x = 321.0f;
    UpdateObjectInfo(played, info);
    const std::string listed = Text(Call("get_game_object_list", {{"name", "Parent"}, {"includeTransform", true}}));
    EXPECT_NE(listed.find(R"("localTransform":{"position":{"x":321.0,)"), std::string::npos) << listed;
    ASSERT_EQ(Text(Call("play_stop")), "Play mode stopped.");
    // Shows both that the refused calls changed nothing and that the move made during play did not
    // reach the edited scene.
    EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");
    EXPECT_EQ(Text(Call("get_game_object_list", {{"name", "Parent"}, {"includeTransform", true}})).find("321"),
              std::string::npos);
}

} // namespace KS
