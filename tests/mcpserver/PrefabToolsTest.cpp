/*
 * Tests add_to_scene, which builds scene objects from a list of typed items, against a copy of a
 * sample project. A test sends a call, reads the records in the reply, then checks the scene
 * itself through the editor's API and compares the undo steps left behind. Scene bytes captured
 * beforehand serve as the baseline for showing that a refused call changed nothing or that undoing
 * restores the scene. Sprites need more than one pass of the main loop, so their tests send the
 * call from a second thread while the test thread runs the passes and counts them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "../assets/AsepriteTestSupport.h"
#include "KSBuildPaths.h"
#include "api/ConstructionCommands.h"
#include "api/FrameAnimationCommands.h"
#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "api/ParentLayerCommands.h"
#include "api/SelectionCommands.h"
#include "api/SnippetCommands.h"
#include "api/UndoCommands.h"
#include "app/AppRoot.h"
#include "assets/AsepriteAsset.h"
#include "assets/AssetDatabase.h"
#include "mcpserver/SceneEditFixture.h"
#include "mcpserver/MainThreadDispatch.h"
#include "mcpserver/McpTestClient.h"
#include "mcpserver/ObjectIdentifiers.h"
#include "support/EditorTestRoot.h"

namespace KS {

namespace {

namespace fs = std::filesystem;

// The sample's copy with the assets each kind is built from: a sprite of
// three tags, a sound, a font, a snippet of three objects, a file of the
// wrong type and a link leading out of the project.
class PrefabToolsTest : public SceneEditFixture {
protected:
    // The order matters: the files and the snippet must exist before the listing is refreshed, and
    // the baseline is taken last so that the edits made while saving the snippet are already part
    // of it.
    PrefabToolsTest()
    {
        fs::create_directories(mProject + "Sprites");
        fs::create_directories(mProject + "Sounds");
        fs::create_directories(mProject + "Fonts");
        WriteSprite("Sprites/hero.aseprite");
        WriteSprite("Sprites/held.aseprite");
        fs::copy_file(std::string(KS_FUZZ_REGRESSIONS_DIR) + "/sound/seeds/mono-22050.wav",
                      mProject + "Sounds/beep.wav");
        fs::copy_file(std::string(KS_FUZZ_REGRESSIONS_DIR) + "/font/seeds/two-glyphs.ttf",
                      mProject + "Fonts/two.ttf");
        fs::copy_file(mProject + "Images/Crate.png", mTemp.Path() + "/outside.png");
        // The link's own path lies inside the project while its target does not, so checking the
        // path text alone would let it through.
        fs::create_symlink(mTemp.Path() + "/outside.png", mProject + "Images/out.png");
        WriteTrio();
        RefreshListing();
        mBefore = SceneBytes();
    }
    ~PrefabToolsTest() override
    {
        // Lifts the hold set by HoldBack(), so the asset isn't left marked as pending when the
        // test ends. Tests that held nothing back have no asset here.
        if (mHeld.Valid()) {
            mHeld->SetLoadPending(false);
        }
    }

    void WriteSprite(const std::string& path) const
    {
        // The three tags are what the reply later reports as three animation sequences.
        const std::vector<uint8_t> bytes = AsepriteTest::TaggedSprite({"Idle", "Walk", "Run"});
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the listing is refreshed or the sprite is read.
        std::ofstream(mProject + path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // "Trio": a root with two children, saved as a snippet and taken out of the scene again.
    static void WriteTrio()
    {
        // Root and two children make the three objects that the snippet's record must count. This
        // is a separate void function because the ASSERT_ macros return on failure, which a
        // constructor cannot do.
        const uint64_t root = CreateEmptyGameObject();
        const uint64_t first = CreateEmptyGameObject();
        const uint64_t second = CreateEmptyGameObject();
        SetObjectParent(first, root, -1);
        SetObjectParent(second, root, -1);
        ASSERT_TRUE(SaveObjectToSnippet(root, "Trio.snip"));
        ASSERT_TRUE(DeleteGameObject(root));
        // Ends the undo step of this setup before a tool call adds steps of its own.
        CloseUndoCheckpoint();
    }
    // The sprite's asset, its load held back as if queued, so the object made from it waits for its sequences.
    void HoldBack(const char* path)
    {
        const Handle<AssetDatabase> assets = GetEditorRoot(false)->Get<AssetDatabase>();
        // A synchronous load would take no notice of the hold.
        assets->SetSynchronous(false);
        mHeld = assets->GetOrCreateAsset<AsepriteAsset>(path);
        // Must be set before the call that uses the sprite: the tool then finds an asset whose
        // load never finishes and keeps polling it.
        mHeld->SetLoadPending(true);
    }
    // The call answered while the loop runs one pass (server update and engine frame) whenever work
    // is queued for the main thread: passes counts them, afterPass runs after each.
    mcp::json CallCountingPasses(const mcp::json& arguments, int& passes,
                                 const std::function<void(int)>& afterPass = {})
    {
        // The port and the arguments are copied into the task, so the second thread doesn't touch
        // the fixture while this one runs updates.
        const int port = mPort;
        // The client blocks until its reply comes, and the reply needs work done on the main
        // thread, so waiting here without running updates would stall both. A failed connection
        // yields a null value in place of a reply.
        std::future<mcp::json> answer = std::async(std::launch::async, [port, arguments] {
            McpTestClient client(port);
            return client.Connect().is_null() ? mcp::json() : client.Call("add_to_scene", arguments);
        });
        passes = 0;
        // Bounds the loop, so a call that is never answered ends in a null result and doesn't spin
        // here for ever.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < deadline) {
            // A pass runs only when something is queued, so idle waiting is not counted. That
            // makes the number of passes depend on the tool's own steps and not on how fast the
            // threads run.
            if (DispatchQueue::QueuedCount() == 0) {
                std::this_thread::yield();
                continue;
            }
            Update();
            // Raised before the callback, which therefore gets 1 for the pass that builds the
            // objects and 2 for the first poll.
            ++passes;
            if (afterPass) {
                afterPass(passes);
            }
        }
        return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready ? answer.get()
                                                                                         : mcp::json();
    }
    static mcp::json Records(const mcp::json& reply)
    {
        EXPECT_FALSE(IsError(reply)) << Text(reply);
        // An error reply is plain text and would make the parser throw. An empty array lets the
        // caller's size check fail instead.
        return IsError(reply) ? mcp::json::array() : mcp::json::parse(Text(reply));
    }
    static uint64_t Object(const mcp::json& record)
    {
        // Records carry the persistent identifier as a decimal string, while the editor calls used
        // here take the unique ID, so it is parsed and then looked up.
        return GetGameObjectUniqueID(std::strtoull(record["persistentIdentifier"].get<std::string>().c_str(),
                                                   nullptr, 10));
    }
    static uint64_t ParentOf(uint64_t objectID)
    {
        const ::GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectList(&records, &count);
        for (int index = 0; index < count; ++index) {
            if (records[index].id == objectID) {
                return records[index].parentId;
            }
        }
        // An object missing from the list gives all ones, which can't be mistaken for 0, the
        // parent of objects at the root.
        return ~uint64_t(0);
    }
    static ::ObjectInfo Info(uint64_t objectID)
    {
        ::ObjectInfo info = {};
        DescribeObject(&info, objectID);
        return info;
    }

    std::string mBefore;
    Handle<AsepriteAsset> mHeld;
};

TEST_F(PrefabToolsTest, BadItemsAreRefusedBeforeAnythingIsBuilt)
{
    struct Case {
        mcp::json arguments;
        const char* error;
    };
    // A valid item placed ahead of the faulty one in several cases. If items were checked one at a
    // time while building, this region would already be in the scene when the error came.
    const mcp::json region = {{"type", "region"}};
    // In the third case the braces make 'items' a single object and not an array of one, and it
    // gets the same refusal as a missing or empty list.
    const Case cases[] = {
        {mcp::json::object(), "USER_ERROR: 'items' must be a non-empty array."},
        {{{"items", mcp::json::array()}}, "USER_ERROR: 'items' must be a non-empty array."},
        {{{"items", {{"type", "region"}}}}, "USER_ERROR: 'items' must be a non-empty array."},
        {{{"items", {region, 5}}}, "USER_ERROR: items[1] requires a string 'type'."},
        {{{"items", {region, {{"type", 3}}}}}, "USER_ERROR: items[1] requires a string 'type'."},
        {{{"items", {region, {{"type", "Image"}}}}},
         "USER_ERROR: items[1] has unknown type 'Image'.\nWhy: Each type maps to one of the editor's Add-menu "
         "builders.\nFix: Use one of: image, flipbook, sound, snippet, font, button, region, clip_view."},
        {{{"items", {{{"type", "image"}, {"path", ""}}}}},
         "USER_ERROR: items[0] (image) requires 'path'.\nWhy: This type is built from a project asset.\nFix: Pass "
         "the project-relative path of the asset; get_project_files lists them."},
        {{{"items", {{{"type", "region"}, {"path", "Images/Crate.png"}}}}},
         "USER_ERROR: items[0] (region) does not take 'path'.\nWhy: This type is built from scratch rather than "
         "from an asset, so a path would be ignored.\nFix: Remove 'path' from this item."},
        {{{"items", {region, {{"type", "region"}, {"y", 1e39}}}}},
         "USER_ERROR: items[1] has 'y' outside the 32-bit float range."},
    };
    for (const Case& test : cases) {
        const mcp::json reply = Call("add_to_scene", test.arguments);
        EXPECT_TRUE(IsError(reply)) << test.arguments.dump();
        EXPECT_EQ(Text(reply), test.error) << test.arguments.dump();
        // Difference() gives an empty string for equal scenes. Comparing inside the loop ties a
        // stray change to the case that made it.
        EXPECT_EQ(EditorTestRoot::Difference(mBefore, SceneBytes()), "") << test.arguments.dump();
    }
}

TEST_F(PrefabToolsTest, EveryKindIsBuiltAsTheAddMenuBuildsItAndUndoesStepByStep)
{
    const mcp::json reply = Call(
        "add_to_scene",
        {{"items",
          {{{"type", "region"}, {"x", 0}},
           {{"type", "button"}, {"path", ""}, {"name", "Go"}},
           {{"type", "snippet"}, {"path", "Trio.snip"}},
           {{"type", "sound"}, {"path", "Sounds/beep.wav"}, {"x", "10"}},
           {{"type", "font"}, {"path", "Fonts/two.ttf"}, {"name", ""}},
           {{"type", "clip_view"}, {"x", 5.5}, {"y", -2}},
           {{"type", "flipbook"}, {"path", "Flipbooks/Spinner.flip"}},
           {{"type", "image"}, {"path", "Images/Crate.png"}}}}});
    const mcp::json records = Records(reply);
    ASSERT_EQ(records.size(), 8u) << Text(reply);
    const char* kinds[] = {"region", "button", "snippet", "sound", "font", "clip_view", "flipbook", "image"};
    // Objects made per item, in the order of the request. A button is built from four, the snippet
    // brings its three and a font makes two, yet each item gets one record, for the object at its
    // root.
    const size_t counts[] = {1, 4, 3, 1, 2, 1, 1, 1};
    for (size_t index = 0; index < records.size(); ++index) {
        const mcp::json& record = records[index];
        EXPECT_EQ(record["type"], kinds[index]);
        const uint64_t object = Object(record);
        ASSERT_NE(object, 0u) << record.dump();
        EXPECT_EQ(record["objectCount"], counts[index]) << record.dump();
        // An object without a name gives a null pointer here, while the record holds an empty
        // string.
        EXPECT_EQ(record["name"], GetObjectName(object) != nullptr ? GetObjectName(object) : "");
        EXPECT_EQ(ParentOf(object), 0u) << record.dump();
        // Keys in the record's order, and no animation keys for objects without a sprite.
        EXPECT_EQ(record.size(), 4u) << record.dump();
        // Sorted keys would put "name" first, so "type" in front shows that the order of insertion
        // is kept.
        EXPECT_EQ(record.begin().key(), "type");
    }
    EXPECT_EQ(records[1]["name"], "Go");
    // An empty name is applied like any other and takes its own "Change Name" step below, whereas
    // the button's empty path counts as no path.
    EXPECT_EQ(records[4]["name"], "");
    EXPECT_EQ(records[2]["name"], "Untitled Game Object");
    // The region keeps its y; a string "x" is ignored.
    EXPECT_EQ(Info(Object(records[0])).x, 0.0f);
    // The item gave x alone, so y stays where the builder put the region.
    EXPECT_EQ(Info(Object(records[0])).y, 342.0f);
    EXPECT_EQ(Info(Object(records[3])).x, 0.0f);
    EXPECT_EQ(Info(Object(records[5])).x, 5.5f);
    EXPECT_EQ(Info(Object(records[5])).y, -2.0f);
    EXPECT_EQ(GetSelectedCount(), 0) << "the empty selection of before";
    // Steps in the order they were made: a build, followed by a rename or a move where the item
    // asked for one. The region's x of 0 still records a move, while the sound's string "10"
    // records none.
    ExpectUndone(mBefore, {"Create Region", "Change Position", "Add Button", "Change Name", "Place Snippet",
                           "Add Sound", "Create Text Box", "Change Name", "Create Clipped View", "Change Position",
                           "Add Flipbook", "Add Image"});
}

TEST_F(PrefabToolsTest, AParentThatNamesNoObjectFailsAfterTheObjectWasMade)
{
    const uint64_t parent = CreateEmptyGameObject();
    const uint64_t other = CreateEmptyGameObject();
    CloseUndoCheckpoint();
    // Selects two objects in a known order, so the later checks can tell that the tool restores
    // the selection as well as its order.
    SetSelected(other);
    AddSelected(parent);
    const std::string before = SceneBytes();
    // An empty 'parentIdentifier' means no parent, so the first region is accepted. "0" names no
    // object and stops the call at the second item, before the button is reached.
    const mcp::json reply = Call("add_to_scene", {{"items",
                                                   {{{"type", "region"}, {"parentIdentifier", ""}},
                                                    {{"type", "region"}, {"name", "Lost"}, {"parentIdentifier", "0"}},
                                                    {{"type", "button"}}}}});
    EXPECT_EQ(Text(reply), "USER_ERROR: items[1] has an invalid 'parentIdentifier': no such object");
    // Both regions stay at the root, the second already named; the button was never built.
    EXPECT_EQ(EditorTestRoot::Selected(), (std::vector<uint64_t>{other, parent}));
    const std::vector<uint64_t> listed = ObjectIdentifiers::CurrentSceneObjectIDs();
    ASSERT_GE(listed.size(), 2u);
    // The last object listed is the one built last, so its name shows that renaming comes before
    // the parent is looked up.
    EXPECT_STREQ(GetObjectName(listed.back()), "Lost");
    EXPECT_EQ(ParentOf(listed.back()), 0u);
    // The steps made before the failure remain and can be undone one by one. There is no "Parent
    // Object" among them.
    ExpectUndone(before, {"Create Region", "Create Region", "Change Name"});

    // A real parent: the region becomes its last child, "x" in the parent's space.
    const std::string family = SceneBytes();
    const mcp::json records = Records(Call(
        "add_to_scene",
        {{"items",
          {{{"type", "region"}, {"x", 3}, {"parentIdentifier", std::to_string(GetGameObjectPersistentID(parent))}}}}}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(ParentOf(Object(records[0])), parent);
    EXPECT_EQ(Info(Object(records[0])).x, 3.0f);
    EXPECT_EQ(EditorTestRoot::Selected(), (std::vector<uint64_t>{other, parent}));
    // Parenting comes before the move. That order is what makes x = 3 a position in the parent's
    // space.
    ExpectUndone(family, {"Create Region", "Parent Object", "Change Position"});
}

TEST_F(PrefabToolsTest, AnAssetPathThatIsNoFileOfItsKindInsideTheProjectBuildsNothing)
{
    // The part both messages share. It ends in a space because the sentence on what the call had
    // already created follows directly.
    const char* fix = "\nWhy: The builder ran but created nothing, which for an asset type means the file could not "
                      "be loaded from the project.\nFix: Check the path with get_project_files. ";
    // A missing file, a file of another kind, a link leading outside, a path climbing out of the
    // project and a folder: all five give the same answer, so the reply doesn't tell which of
    // these it was.
    for (const char* path : {"Images/Missing.png", "Sounds/beep.wav", "Images/out.png", "../outside.png", "Images"}) {
        const mcp::json reply = Call("add_to_scene", {{"items", {{{"type", "image"}, {"path", path}}}}});
        EXPECT_EQ(Text(reply), std::string("USER_ERROR: items[0] (image '") + path +
                                   "') added no object to the scene." + fix + "Nothing was created by this call.");
        EXPECT_EQ(EditorTestRoot::Difference(mBefore, SceneBytes()), "") << path;
    }
    // Earlier items stay built and are counted.
    const mcp::json reply = Call("add_to_scene", {{"items",
                                                   {{{"type", "region"}},
                                                    {{"type", "button"}},
                                                    {{"type", "font"}, {"path", "Images/Crate.png"}}}}});
    EXPECT_EQ(Text(reply), std::string("USER_ERROR: items[2] (font 'Images/Crate.png') added no object to the "
                                       "scene.") +
                               fix + "2 earlier item(s) in this call WERE created and are not rolled back.");
    // The failed font item leaves no step of its own, so undoing the two earlier builds brings
    // back the baseline.
    ExpectUndone(mBefore, {"Create Region", "Add Button"});
}

TEST_F(PrefabToolsTest, ASpriteIsAnsweredWithItsSequencesOnceImported)
{
    int passes = 0;
    const mcp::json loaded = Records(CallCountingPasses(
        {{"items", {{{"type", "image"}, {"path", "Sprites/hero.aseprite"}}, {{"type", "region"}}}}}, passes));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0]["animationSequences"], 3);
    EXPECT_FALSE(loaded[0].contains("animationImportTimedOut"));
    // The key is absent for a region, not zero, so a client can tell an object without a sprite
    // from a sprite with no sequences.
    EXPECT_FALSE(loaded[1].contains("animationSequences"));
    EXPECT_EQ(passes, 2) << "the build, then one poll";

    // A load held back never imports: 188 polls after the build.
    HoldBack("Sprites/held.aseprite");
    const mcp::json held =
        Records(CallCountingPasses({{"items", {{{"type", "image"}, {"path", "Sprites/held.aseprite"}}}}}, passes));
    ASSERT_EQ(held.size(), 1u);
    // The text before "objectCount" is cut off. The rest is compared up to the closing brace,
    // which fixes the order of the keys and that none follows the timeout flag.
    EXPECT_EQ(held[0].dump().substr(held[0].dump().find("\"objectCount\"")),
              R"("objectCount":1,"animationSequences":0,"animationImportTimedOut":true})");
    // One pass for the build and 188 polls make 189, after which the tool gives up and still
    // answers with the object it made.
    EXPECT_EQ(passes, 189);
}

TEST_F(PrefabToolsTest, ASpriteDeletedBetweenPollsEndsItsPolling)
{
    HoldBack("Sprites/held.aseprite");
    int passes = 0;
    // After the build and the first poll the sprite goes, as an agent's other call or the user might take it.
    const auto deleteAfterFirstPoll = [](int pass) {
        // Pass 1 builds and pass 2 polls. The callback runs on the test thread between passes, so
        // the sprite vanishes while no pass is under way. As the object built last, it is the last
        // one listed.
        if (pass == 2) {
            ASSERT_TRUE(DeleteGameObject(ObjectIdentifiers::CurrentSceneObjectIDs().back()));
        }
    };
    const mcp::json records = Records(CallCountingPasses(
        {{"items", {{{"type", "image"}, {"path", "Sprites/held.aseprite"}}}}}, passes, deleteAfterFirstPoll));
    ASSERT_EQ(records.size(), 1u);
    // The sprite's record is still returned, with no sequences and the timeout flag set, although
    // the object is gone by then.
    EXPECT_EQ(records[0]["animationSequences"], 0);
    EXPECT_EQ(records[0]["animationImportTimedOut"], true);
    // Had the tool gone on polling, the count would have reached 189 as it does for a sprite that
    // stays.
    EXPECT_EQ(passes, 3) << "the build, a poll, and the poll that found it gone";
}

TEST_F(PrefabToolsTest, PlayModeRefusesTheBuildChangingNothing)
{
    ASSERT_EQ(Text(Call("play_start")), "Play mode started.");
    // Outside play these empty arguments would be refused for their missing 'items'. Getting the
    // state error instead shows that play mode is checked first.
    EXPECT_EQ(Text(Call("add_to_scene", mcp::json::object())),
              "STATE_ERROR: add_to_scene is disabled in play mode.\nWhy: Edits made while the player is running "
              "apply to the running player's state, not the real scene, and are discarded when play stops.\nFix: "
              "Call play_stop first, then retry.");
    // Play is stopped before the scene is compared with the baseline.
    ASSERT_EQ(Text(Call("play_stop")), "Play mode stopped.");
    EXPECT_EQ(EditorTestRoot::Difference(mBefore, SceneBytes()), "");
}

} // namespace

} // namespace KS
