#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "api/ParentLayerCommands.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "app/AppRoot.h"
#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "mcpserver/CatalogueFixture.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/EditorTestRoot.h"

namespace KS {

namespace {

class ObjectToolsTest : public CatalogueFixture {
protected:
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
    static std::string Identifier(uint64_t objectID) { return std::to_string(GetGameObjectPersistentID(objectID)); }
    // A call that must succeed, its text matched by pattern; the ids it names.
    std::vector<uint64_t> Succeeds(const std::string& tool, const mcp::json& arguments, const std::string& pattern)
    {
        const mcp::json reply = Call(tool, arguments);
        EXPECT_FALSE(IsError(reply)) << Text(reply);
        EXPECT_TRUE(std::regex_match(Text(reply), std::regex(pattern))) << Text(reply);
        return Created(Text(reply));
    }
    // Undone step by step, the call's steps give back the bytes of before;
    // redone, those of after.
    void ExpectUndone(const std::string& before, const std::vector<std::string>& steps)
    {
        const std::string after = SceneBytes();
        for (size_t step = steps.size(); step-- > 0;) {
            ASSERT_NE(GetLastUndoOperation(), nullptr);
            EXPECT_EQ(GetLastUndoOperation(), steps[step]);
            Undo();
        }
        EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");
        for (size_t step = 0; step < steps.size(); ++step) {
            Redo();
        }
        EXPECT_EQ(EditorTestRoot::Difference(after, SceneBytes()), "");
    }
    // A parent and its child, both at the root's end of the scene.
    std::vector<uint64_t> ParentAndChild()
    {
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
    ASSERT_EQ(single.size(), 1u);
    EXPECT_STREQ(GetObjectName(single[0]), "Untitled Game Object");
    ExpectUndone(before, {"Create Empty Object"});

    before = SceneBytes();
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
        EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "") << test.arguments.dump();
    }
    // A wrong type is the JSON library's error.
    const mcp::json typed = Call("create_game_object", {{"name", 5}});
    EXPECT_TRUE(IsError(typed));
    EXPECT_EQ(Text(typed).rfind("INTERNAL_ERROR: ", 0), 0u) << Text(typed);
}

TEST_F(ObjectToolsTest, CreateUnderANamedParentOnlyKeepsThePartsDoneBeforeAFailure)
{
    const std::vector<uint64_t> family = ParentAndChild();
    // "0" names no object here; the item's object stays, named, at the root.
    const mcp::json reply = Call("create_game_object",
                                 {{"objects", {{{"name", "Kept"}}, {{"name", "Orphan"}, {"parentIdentifier", "0"}}}}});
    EXPECT_EQ(Text(reply), "USER_ERROR: objects[1] has an invalid "
                           "'parentIdentifier': no such object");
    EXPECT_EQ(GetLastUndoOperation(), std::string("Change Name"));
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
    const std::vector<uint64_t> family = ParentAndChild();
    const uint64_t parent = family[0], child = family[1];
    ::ObjectInfo info = {};
    DescribeObject(&info, parent);
    info.x = 40.0f;
    info.rotation = 90.0f;
    info.scaleX = 2.0f;
    UpdateObjectInfo(parent, info);
    CloseUndoCheckpoint();
    float world[5] = {}, moved[5] = {};
    GetObjectWorldTransform(child, &world[0], &world[1], &world[2], &world[3], &world[4]);

    struct Case {
        mcp::json arguments;
        const char* answer;
        bool error;
    };
    const std::string p = Identifier(parent), c = Identifier(child);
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

    for (const char* root : {"0", ""}) {
        const std::string before = SceneBytes();
        Succeeds("set_game_object_parent", {{"persistentIdentifier", c}, {"parentIdentifier", root}},
                 "Object moved to scene root\\.");
        GetObjectWorldTransform(child, &moved[0], &moved[1], &moved[2], &moved[3], &moved[4]);
        for (int value = 0; value < 5; ++value) {
            EXPECT_NEAR(moved[value], world[value], 1e-3f) << value;
        }
        if (*root == '0') {
            ExpectUndone(before, {"Remove from Parent"});
        }
    }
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
    const Case refusals[] = {
        {{{"enabled", true}}, "USER_ERROR: Missing 'persistentIdentifier' parameter"},
        {{{"persistentIdentifier", id}}, "USER_ERROR: Missing 'enabled' parameter"},
        {{{"persistentIdentifier", "12345678901234567890123"}, {"enabled", true}},
         "USER_ERROR: Game object not found!"},
    };
    for (const Case& test : refusals) {
        EXPECT_EQ(Text(Call("set_game_object_enabled", test.arguments)), test.answer) << test.arguments.dump();
    }
    EXPECT_EQ(Text(Call("set_game_object_enabled", {{"persistentIdentifier", id}, {"enabled", nullptr}}))
                  .rfind("INTERNAL_ERROR: ", 0),
              0u);

    const std::string before = SceneBytes();
    Succeeds("set_game_object_enabled", {{"persistentIdentifier", id}, {"enabled", false}}, "Object disabled\\.");
    const std::string disabled = SceneBytes();
    EXPECT_NE(disabled, before);
    ExpectUndone(before, {GetLastUndoOperation()});
    Succeeds("set_game_object_enabled", {{"persistentIdentifier", id}, {"enabled", false}}, "Object disabled\\.");
    EXPECT_EQ(EditorTestRoot::Difference(disabled, SceneBytes()), "");
    Succeeds("set_game_object_enabled", {{"persistentIdentifier", id}, {"enabled", true}}, "Object enabled\\.");
    EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");
}

TEST_F(ObjectToolsTest, DeleteCountsTheObjectsItRemoved)
{
    const std::vector<uint64_t> family = ParentAndChild();
    EXPECT_EQ(Text(Call("delete_game_object", mcp::json::object())),
              "USER_ERROR: Missing 'persistentIdentifiers' parameter");
    EXPECT_EQ(Text(Call("delete_game_object", {{"persistentIdentifiers", nullptr}})),
              "USER_ERROR: Missing 'persistentIdentifiers' parameter");
    const std::string before = SceneBytes();
    Succeeds("delete_game_object", {{"persistentIdentifiers", {"abc", ""}}}, "Deleted 0 game objects\\.");
    EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");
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
    SetSelected(others[0]);
    AddSelected(others[1]);
    AddSelected(others[2]);

    struct Case {
        mcp::json arguments;
        const char* error;
    };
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
    const size_t count = ObjectCount();
    const std::vector<uint64_t> copies = Succeeds(
        "duplicate_game_object",
        {{"items",
          {{{"persistentIdentifier", p}, {"name", 7}},
           {{"persistentIdentifier", p}, {"name", "Named"}, {"parentIdentifier", Identifier(others[1])}},
           {{"persistentIdentifier", c}}}}},
        R"(Duplicated 3 objects; new root persistent IDs: \["[0-9]+","[0-9]+","[0-9]+"\])");
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(ObjectCount(), count + 3 + 3 + 1);
    EXPECT_STRNE(GetObjectName(copies[0]), "Parent");
    EXPECT_STREQ(GetObjectName(copies[1]), "Named");
    EXPECT_EQ(EditorTestRoot::Selected(), others);
    ExpectUndone(before, {"Duplicate", "Duplicate", "Change Name", "Parent Object", "Duplicate"});

    before = SceneBytes();
    Succeeds("duplicate_game_object", {{"persistentIdentifier", c}}, "Duplicated; new root persistent ID: [0-9]+");
    ExpectUndone(before, {"Duplicate"});
    // "0" names no parent: the copy made stays.
    EXPECT_EQ(Text(Call("duplicate_game_object", {{"persistentIdentifier", c}, {"parentIdentifier", "0"}})),
              "USER_ERROR: The request has an invalid 'parentIdentifier': no such object");
    EXPECT_EQ(ObjectCount(), count + 3 + 3 + 1 + 1 + 1);
}

TEST_F(ObjectToolsTest, SnippetWritesInsideTheProjectOnlyAndRecordsNoStep)
{
    const std::vector<uint64_t> family = ParentAndChild();
    const std::string id = Identifier(family[0]);
    Succeeds("set_game_object_enabled", {{"persistentIdentifier", id}, {"enabled", true}}, "Object enabled\\.");
    std::filesystem::create_directory(mProject + "Parts");
    std::filesystem::create_symlink(mTemp.Path(), mProject + "Out");
    const std::string leaves = "USER_ERROR: 'filename' must stay inside the project folder.\nWhy: Snippets are project "
                               "files; an absolute path or a '..' component could write elsewhere.\nFix: Pass a path "
                               "relative to the project folder, e.g. \"Snippets/\" or \"Snippets/Hero.snip\".";
    struct Case {
        mcp::json arguments;
        std::string answer;
    };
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
    const std::string undo = GetLastUndoOperation();
    for (const Case& test : cases) {
        EXPECT_EQ(Text(Call("create_snippet", test.arguments)), test.answer) << test.arguments.dump();
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(mProject + "Parts/Hero.snip"));
    EXPECT_TRUE(std::filesystem::is_regular_file(mProject + "Parts/Parent.snip"));
    EXPECT_FALSE(std::filesystem::exists(mTemp.Path() + "/x.snip"));
    EXPECT_FALSE(std::filesystem::exists(mProject + "x.snip"));
    EXPECT_EQ(GetLastUndoOperation(), undo);
    // A name that makes no file name.
    const uint64_t dots = Succeeds("create_game_object", {{"name", ".."}}, "Created .*")[0];
    EXPECT_EQ(Text(Call("create_snippet", {{"persistentIdentifier", Identifier(dots)}, {"filename", "Parts/"}})),
              "INTERNAL_ERROR: Failed to save snippet");
    EXPECT_FALSE(std::filesystem::exists(mProject + "Parts.snip"));
    EXPECT_FALSE(std::filesystem::exists(mProject + "Parts/..snip"));
}

TEST_F(ObjectToolsTest, ListingFiltersAndPagesTheSceneObjects)
{
    const std::vector<uint64_t> named = Succeeds(
        "create_game_object",
        {{"objects", {{{"name", "Cat"}}, {{"name", "bobcat"}}, {{"name", "CATALOG"}}, {{"name", "Dog"}}}}},
        "Created 4 .*");
    struct Case {
        mcp::json arguments;
        std::string text;
    };
    const std::string cat = R"({"name":"Cat","persistentIdentifier":")" + Identifier(named[0]) + R"("})";
    const std::string bobcat = R"({"name":"bobcat","persistentIdentifier":")" + Identifier(named[1]) + R"("})";
    const std::string catalog = R"({"name":"CATALOG","persistentIdentifier":")" + Identifier(named[2]) + R"("})";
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
    DescribeObject(&info, family[1]);
    info.name = "Bad\xffName";
    info.x = 110.0f;
    info.rotation = 0.1f;
    UpdateObjectInfo(family[1], info);
    CloseUndoCheckpoint();
    const mcp::json reply = Call("get_game_object_list", {{"name", "Name"}, {"includeTransform", true}});
    ASSERT_FALSE(IsError(reply)) << Text(reply);
    float world[5] = {};
    GetObjectWorldTransform(family[1], &world[0], &world[1], &world[2], &world[3], &world[4]);
    const mcp::json page = mcp::json::parse(Text(reply));
    ASSERT_EQ(page["items"].size(), 1u);
    const mcp::json& item = page["items"][0];
    EXPECT_EQ(item["name"], "Bad\xEF\xBF\xBDName");
    EXPECT_EQ(Text(reply).find(R"("rotation":0.10000000149011612)") != std::string::npos, true) << Text(reply);
    EXPECT_DOUBLE_EQ(item["worldTransform"]["position"]["x"].get<double>(), double(world[0]));
    EXPECT_DOUBLE_EQ(item["worldTransform"]["position"]["y"].get<double>(), double(world[1]));
    EXPECT_NEAR(item["worldTransform"]["rotation"].get<double>(), 90.1, 1e-3);
    EXPECT_NE(item["localTransform"], item["worldTransform"]);
    EXPECT_FALSE(item.contains("transformVariables"));
    // The parent at 100 prints as a double.
    const std::string parent = Text(Call("get_game_object_list", {{"name", "Parent"}, {"includeTransform", true}}));
    EXPECT_NE(parent.find(R"("localTransform":{"position":{"x":100.0,"y":0.0},"rotation":90.0)"), std::string::npos)
        << parent;
}

TEST_F(ObjectToolsTest, EveryEditIsRefusedInPlayModeChangingNothing)
{
    const std::string id = Identifier(ParentAndChild()[0]);
    const std::string before = SceneBytes();
    ASSERT_EQ(Text(Call("play_start")), "Play mode started.");
    const std::pair<const char*, mcp::json> calls[] = {
        {"create_game_object", mcp::json::object()},
        {"set_game_object_parent", {{"persistentIdentifier", id}}},
        {"set_game_object_enabled", {{"persistentIdentifier", id}, {"enabled", false}}},
        {"delete_game_object", {{"persistentIdentifiers", {id}}}},
        {"duplicate_game_object", {{"persistentIdentifier", id}}},
        {"create_snippet", {{"persistentIdentifier", id}, {"filename", "x.snip"}}},
    };
    for (const auto& [tool, arguments] : calls) {
        EXPECT_EQ(Text(Call(tool, arguments)), std::string("STATE_ERROR: ") + tool +
                                                   " is disabled in play mode.\nWhy: Edits made while the "
                                                   "player is running apply to the running "
                                                   "player's state, not the real scene, and are discarded when "
                                                   "play stops.\nFix: Call play_stop "
                                                   "first, then retry.");
    }
    ASSERT_EQ(Text(Call("play_stop")), "Play mode stopped.");
    EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");
}

} // namespace KS
