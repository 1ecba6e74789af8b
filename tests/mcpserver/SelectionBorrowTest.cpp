/*
 * Tests how a tool borrows the editor's selection: preparing selects the object named by its
 * persistent identifier and returns the selection that was there, and restoring puts a saved
 * selection back. The tests run against the sample's start scene and compare lists of unique ids,
 * so the order counts as well as the members.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/ConstructionCommands.h"
#include "api/HostInterface.h"
#include "api/ObjectListCommands.h"
#include "api/ProjectSettingsCommands.h"
#include "api/SelectionCommands.h"
#include "mcp/mcp_exception.h"
#include "mcpserver/SelectionBorrow.h"
#include "mcpserver/ServerThread.h"
#include "support/EditorTestRoot.h"

namespace KS {

namespace {

// The sample opened in an editor root at its start scene, as the editor opens it.
class SampleStartScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServerThread::Record(nullptr);
        const std::string folder = KS_SAMPLE_PROJECT;
        ASSERT_TRUE(mRoot.LoadProject(folder + "/Sample.ksp"));
        ::ProjectInfo info{};
        GetProjectInfo(&info);
        // Checked before use, because the path below is built from this pointer. The scene's path
        // is relative to the project folder.
        ASSERT_NE(info.firstScene, nullptr);
        ASSERT_TRUE(mRoot.LoadScene((std::filesystem::path(folder) / info.firstScene).string()));
    }

    // The scene's objects' unique ids and persistent identifiers, in creation order.
    static std::vector<::GameObjectRecord> Objects()
    {
        const ::GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectList(&records, &count);
        // Copied out, so a test can go on using the ids after it has deleted objects.
        return std::vector<::GameObjectRecord>(records, records + count);
    }

    static std::vector<uint64_t> Selected() { return EditorTestRoot::Selected(); }

    EditorTestRoot mRoot;
};

} // namespace

TEST_F(SampleStartScene, AnIdentifierIsReadUpToItsFirstNonDigitAndAnUnknownOneLeavesTheSelection)
{
    const std::vector<::GameObjectRecord> objects = Objects();
    ASSERT_GE(objects.size(), 3u);
    const uint64_t target = objects[2].id;
    const std::string digits = std::to_string(objects[2].persistentId);
    SetSelected(objects[0].id);
    AddSelected(objects[1].id);

    // The letters after the digits are ignored. The return value is the selection from before the
    // call, while the target is now the one selected.
    const std::vector<uint64_t> saved = PrepareGameObjectSelection(digits + "abc");
    EXPECT_EQ(saved, (std::vector<uint64_t>{objects[0].id, objects[1].id}));
    EXPECT_EQ(Selected(), (std::vector<uint64_t>{target}));
    // Leading spaces are skipped too, and the returned list is the target that the call before
    // selected.
    EXPECT_EQ(PrepareGameObjectSelection("  " + digits), (std::vector<uint64_t>{target}));

    // No digits, no text, and a number beyond 32 bits are all refused. The code -32602 is
    // JSON-RPC's "invalid params", and the empty text gets a message of its own.
    for (const char* text : {"abc", "", "99999999999"}) {
        SCOPED_TRACE(text);
        try {
            PrepareGameObjectSelection(text);
            ADD_FAILURE() << "no refusal";
        } catch (const mcp::mcp_exception& error) {
            EXPECT_EQ(error.code(), -32602);
            EXPECT_STREQ(error.what(), text[0] == '\0'
                                           ? "'persistentIdentifier' is required when source is 'game_object'"
                                           : ("Game object not found: " + std::string(text)).c_str());
        }
        EXPECT_EQ(Selected(), (std::vector<uint64_t>{target}));
    }
}

TEST_F(SampleStartScene, ASavedSelectionComesBackInItsOrderWithoutTheObjectsDeletedMeanwhile)
{
    const std::vector<::GameObjectRecord> objects = Objects();
    ASSERT_GE(objects.size(), 3u);
    // The order 2, 0, 1 differs from the creation order, so a restore that followed the scene's
    // order would be noticed.
    const uint64_t first = objects[2].id, second = objects[0].id, third = objects[1].id;
    SetSelected(first);
    AddSelected(second);
    AddSelected(third);
    const std::vector<uint64_t> saved = SaveSelection();
    ASSERT_EQ(saved, (std::vector<uint64_t>{first, second, third}));

    ClearSelected();
    // Deleted between saving and restoring, so the saved list still holds an id that no longer has
    // an object; it must be left out without disturbing the other two.
    ASSERT_TRUE(DeleteGameObject(second));
    RestoreSelection(saved);
    EXPECT_EQ(Selected(), (std::vector<uint64_t>{first, third}));

    // An empty saved list clears the selection instead of leaving it alone.
    RestoreSelection({});
    EXPECT_TRUE(Selected().empty());
}

} // namespace KS
