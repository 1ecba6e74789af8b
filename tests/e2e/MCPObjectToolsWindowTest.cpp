/*
 * Builds a small object tree through the agent and checks it from four sides: the replies, a
 * second agent on the other transport, the window's picture, and the saved scene file. Listing()
 * turns the agent's view into a map by persistent identifier, and snapshots of that map are
 * compared before the reorder, after it and after the undo. Once the editor has quit, the test
 * process loads the saved scene itself and holds each record against the last snapshot.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "McpAgent.h"
#include "McpWindowFixture.h"
#include "api/HostInterface.h"
#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "api/SelectionCommands.h"
#include "support/EditorTestRoot.h"
#include "support/GoldenImage.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kGolden = KS_TEST_SOURCE_DIR "/e2e/golden/mcp_object_tools.png";

// The identifiers a reply names, in its order.
std::vector<std::string> Identifiers(const std::string& text)
{
    std::vector<std::string> found;
    // Six digits or more, so that counts and layer numbers in a reply are passed over: "Updated 4"
    // yields nothing, "ID 4815162" yields one. A shorter identifier would be missed.
    const std::regex number("[0-9]{6,}");
    // The iterator points into text, which must outlive the loop; a default-made iterator marks
    // the end.
    for (auto match = std::sregex_iterator(text.begin(), text.end(), number); match != std::sregex_iterator();
         ++match) {
        found.push_back(match->str());
    }
    return found;
}

// What a listing with details and transforms says of one object.
struct Listed {
    // Starts at -1, which differs from the layers 0 and 1 the test expects. The parent is kept as
    // text, "0" standing for none.
    int layer = -1;
    std::string parent;
    double x = 0.0, y = 0.0, rotation = 0.0;
};

// The whole scene as the agent lists it: identifier to what the listing says.
std::map<std::string, Listed> Listing(McpAgent& agent)
{
    const std::string text =
        agent.Text("get_game_object_list", {{"includeDetails", true}, {"includeTransform", true}, {"limit", 1000}});
    std::map<std::string, Listed> listed;
    // With exceptions off, text that is not JSON gives a discarded value, which is no object. The
    // raw reply then becomes the failure message and the map comes back empty.
    const Json page = Json::parse(text, nullptr, false);
    if (!page.is_object()) {
        ADD_FAILURE() << text;
        return listed;
    }
    for (const Json& item : page["items"]) {
        const Json& local = item["localTransform"];
        // The order follows Listed's fields. The keys must all be present with the right types, as
        // the values are converted implicitly; an identifier listed twice would keep its last
        // entry.
        listed[item["persistentIdentifier"]] = {item["layer"], item["parentIdentifier"], local["position"]["x"],
                                                local["position"]["y"], local["rotation"]};
    }
    return listed;
}

class MCPObjectToolsWindowTest : public McpWindowFixture {};

} // namespace

// An agent builds a little tree on the sample's title scene as a game maker
// would: three objects made, one copied under another, all placed and
// ordered. The window shows them; Ctrl+Z takes the order back and Ctrl+S
// saves the scene as the agent then lists it.
TEST_F(MCPObjectToolsWindowTest, AnAgentsObjectsAreShownUndoneAndSavedAsListed)
{
    const std::filesystem::path project = McpSample("ObjectTools");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForTitleScene(editor);
    ASSERT_NE(window, 0u);

    McpAgent agent(Url(), "http");
    ASSERT_TRUE(agent.Connected());
    const std::string made = agent.Text(
        "create_game_object", {{"objects", {{{"name", "Alpha"}}, {{"name", "Beta"}}, {{"name", "Gamma"}}}}});
    const std::vector<std::string> ids = Identifiers(made);
    ASSERT_EQ(ids.size(), 3u) << made;
    // References into ids, which stays unchanged to the end of the test. The reply is taken to
    // name the objects in the order they were asked for.
    const std::string &alpha = ids[0], &beta = ids[1], &gamma = ids[2];
    const std::string copied = agent.Text(
        "duplicate_game_object", {{"persistentIdentifier", alpha}, {"name", "Alpha Copy"}, {"parentIdentifier", beta}});
    ASSERT_EQ(Identifiers(copied).size(), 1u) << copied;
    const std::string copy = Identifiers(copied)[0];
    // Mixes both coordinate spaces in one call. The copy asks for world (0, 0) while its parent
    // goes to (150, -50), so later checks take its local position from a listing instead of a
    // literal.
    EXPECT_EQ(agent.Text("set_game_object_transform",
                         {{"objects",
                           {{{"persistentIdentifier", alpha}, {"x", -200}, {"y", 100}},
                            {{"persistentIdentifier", beta}, {"worldSpace", true}, {"x", 150}, {"y", -50}},
                            {{"persistentIdentifier", gamma}, {"y", 200}, {"rotation", 45}},
                            {{"persistentIdentifier", copy}, {"worldSpace", true}, {"x", 0}, {"y", 0}}}}}),
              "Updated 4 transform(s).");
    // The state the undo must return to, so it is taken after the transforms and just before the
    // reorder.
    const std::map<std::string, Listed> unordered = Listing(agent);
    EXPECT_EQ(agent.Text("set_game_object_draw_order", {{"persistentIdentifiers", {gamma, alpha}}, {"layer", 0}}),
              "Draw order updated; 2 objects now occupy layers 0..1.");
    // The legacy stream's agent reads the order the other made.
    McpAgent streamed(Base() + "/sse", "sse");
    ASSERT_TRUE(streamed.Connected());
    const std::map<std::string, Listed> ordered = Listing(streamed);
    // A failed listing is empty, and at() would throw on it.
    ASSERT_EQ(ordered.count(gamma), 1u);
    EXPECT_EQ(ordered.at(gamma).layer, 0);
    EXPECT_EQ(ordered.at(alpha).layer, 1);
    EXPECT_EQ(ordered.at(copy).parent, beta);
    // Reordering may change layers, but must leave the copy's parent and position alone.
    EXPECT_DOUBLE_EQ(ordered.at(copy).x, unordered.at(copy).x);

    // The trailing * marks unsaved changes; Ctrl+S below must make it go.
    ASSERT_TRUE(WaitForTitle(window, "Kestrine - Title.sne *")) << Title(window);
    int width = 0, height = 0;
    EXPECT_TRUE(GoldenImage::Matches(kGolden, CaptureSettled(window, width, height), width, height));

    // Ctrl+Z takes back the order, and only it.
    ASSERT_TRUE(Key("ctrl+z", [&] { return Listing(agent).at(gamma).layer == unordered.at(gamma).layer; }));
    const std::map<std::string, Listed> undone = Listing(agent);
    // The positions are compared as well as the layers: an undo that went one step too far would
    // also take back the transforms.
    for (const auto& [id, listed] : unordered) {
        EXPECT_EQ(undone.at(id).layer, listed.layer) << id;
        EXPECT_DOUBLE_EQ(undone.at(id).x, listed.x) << id;
    }
    ASSERT_TRUE(Key("ctrl+s", [&] { return Title(window) == "Kestrine - Title.sne"; })) << Title(window);
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();

    // From here on the scene is read from disk in this process, so the checks rest on the file and
    // not on the editor's memory.
    SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
    EditorTestRoot root;
    ASSERT_TRUE(root.LoadProject((project / "Sample.ksp").string()));
    ASSERT_TRUE(root.LoadScene((project / "Title.sne").string()));
    const GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectList(&records, &count);
    EXPECT_EQ(size_t(count), undone.size());
    // Records name their parent by id, the listing by persistent identifier. The map is filled in
    // a pass of its own because a child may come before its parent.
    std::map<uint64_t, std::string> identifiers;
    for (int index = 0; index < count; ++index) {
        identifiers[records[index].id] = std::to_string(records[index].persistentId);
    }
    for (int index = 0; index < count; ++index) {
        const std::string id = std::to_string(records[index].persistentId);
        // Together with the equal counts, this shows that file and listing hold the same objects.
        ASSERT_EQ(undone.count(id), 1u) << records[index].name;
        const Listed& listed = undone.at(id);
        EXPECT_EQ(records[index].layer, listed.layer) << records[index].name;
        // A parent missing from the map would give an empty string, which matches no listed
        // parent.
        EXPECT_EQ(records[index].parentId == 0 ? "0" : identifiers[records[index].parentId], listed.parent)
            << records[index].name;
        ObjectInfo info = {};
        DescribeObject(&info, records[index].id);
        EXPECT_DOUBLE_EQ(double(info.x), listed.x) << records[index].name;
        EXPECT_DOUBLE_EQ(double(info.y), listed.y) << records[index].name;
        EXPECT_DOUBLE_EQ(double(info.rotation), listed.rotation) << records[index].name;
    }
    EXPECT_EQ(root.IdsOfObjectsNamed({"Alpha", "Beta", "Gamma", "Alpha Copy"}).size(), 4u);
}
