#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DataCommandFixture.h"
#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "core/TempFolder.h"

namespace {

constexpr int kScene = 0;
constexpr int kProject = 1;

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The sample opened in an editor root and edited as the Variables pane, the
// list editor and an agent edit it; played; every step undone; saved.
TEST(DataCommandsSampleTest, EditsPlayAndUndoBackToTheSampleFilesByteForByte)
{
    const std::string folder = KS_SAMPLE_PROJECT;
    const std::string projectFile = folder + "/Sample.ksp";
    const std::string sceneFile = folder + "/Meadow.sne";
    EditorTestRoot root;
    ASSERT_TRUE(root.LoadProject(projectFile));
    ASSERT_TRUE(root.LoadScene(sceneFile));
    // As the editor writes them back: the editor's scene file holds more than the sample's writer put there.
    const std::string sceneBytes = root.SerializedScene();
    TempFolder saved;
    ASSERT_TRUE(saved.Valid());
    auto saveProject = [&](const char* name) {
        EXPECT_TRUE(root.Root().Get<KS::Project>()->Save((saved / name).c_str(), root.Root().GetStorage(), 0));
        return ReadFile(saved / name);
    };
    const std::string projectBytes = saveProject("Loaded.ksp");

    // Variables.
    const uint64_t visits = CreateNewVariable("Visits", kScene);
    SetVariableName(visits, kScene, "Story/Visit");
    SetVariableName(visits, kScene, "Story/Visits");
    SetVariableValue(visits, kScene, 3);
    const uint64_t coins = CreateNewVariable("Coins", kProject);
    SetVariableValue(coins, kProject, 12);
    VariableNames listed = GetVariableNamesAndEmptyFolders(0, false);
    std::vector<uint64_t> oldIDs;
    std::vector<const char*> oldNames;
    for (int32_t i = 0; i < listed.count; ++i) {
        if (listed.records[i].sourceTag == kScene) {
            oldIDs.push_back(listed.records[i].id);
            oldNames.push_back(listed.records[i].name);
        }
    }
    std::vector<uint64_t> newIDs(oldIDs.rbegin(), oldIDs.rend());
    std::vector<const char*> newNames(oldNames.rbegin(), oldNames.rend());
    ReorderVariableDatabase(kScene, oldIDs.data(), oldNames.data(), int(oldIDs.size()), newIDs.data(),
                            newNames.data(), int(newIDs.size()));
    ReleaseVariableNames(listed);
    EXPECT_STREQ(GetLastUndoOperation(), "Change variables");

    // A list.
    const uint64_t shop = CreateNewList("Shop", kScene, 0);
    ListInsertRow(-1, shop, kScene, 0, 5);
    ListInsertRow(-1, shop, kScene, 0, 2);
    for (const char* typed : {"l", "la", "lamp"}) {
        SetListEntryString(0, 1, typed, shop, kScene, 0);
    }
    SortListRows(1, shop, kScene, 0);
    EXPECT_EQ(GetListEntryValue(0, 0, shop, kScene, 0), 2.0);
    EXPECT_STREQ(GetListEntryString(1, 1, shop, kScene, 0), "lamp");

    {
        // Played: the game sees the edits, and an agent's import there stays in the game.
        GameBeside game(root);
        RunFrame();
        EXPECT_EQ(GetVariableValue(visits, kScene), 3.0);
        EXPECT_STREQ(GetVariableName(visits, 0), "Story/Visits");
        EXPECT_EQ(GetListRowCount(shop, kScene, 0), 2);
        const std::string file = "Data commands test " + std::to_string(getpid()) + ".csv";
        {
            std::ofstream(folder + "/" + file) << "apple,3\npear,4\n";
        }
        ListImportAsset(file.c_str(), "Fruit", kScene, 0, false, false);
        std::remove((folder + "/" + file).c_str());
        EXPECT_EQ(GetListAndEmptyFoldersCount(kScene, 0), 2);
        EXPECT_STREQ(GetListEntryString(1, 0, GetListID(1, kScene, 0), kScene, 0), "pear");
    }

    while (GetLastUndoOperation() != nullptr) {
        Undo();
    }
    EXPECT_EQ(EditorTestRoot::Difference(sceneBytes, root.SerializedScene()), "");
    EXPECT_EQ(EditorTestRoot::Difference(projectBytes, saveProject("Undone.ksp")), "");
}

} // namespace
