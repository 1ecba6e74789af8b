#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DataCommandFixture.h"
#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "core/FieldInstance.h"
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

// The sequence of the object's first component with one, through its cells.
uint64_t StartSequenceOf(uint64_t objectID)
{
    for (int index = 0; GetComponentDescription(objectID, index) != nullptr; ++index) {
        const StructDescription* description = GetComponentDescription(objectID, index);
        const FieldInstance* cells = GetComponentFields(objectID, index);
        for (int32_t f = 0; f < description->fieldCount; ++f) {
            if (description->fields[f].type == KS::FieldType::kActionObject) {
                return cells[f].value.id;
            }
        }
    }
    return 0;
}

// As the palette finds a type: by its name.
int32_t ActionTypeNamed(const char* name)
{
    const TypeRegistryList types = GetActionNames();
    for (int32_t i = 0; i < types.count; ++i) {
        if (std::strcmp(types.names[i], name) == 0) {
            return types.types[i];
        }
    }
    return 0;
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

    // Actions: a Set Variable added at the head of the Director's start
    // sequence, found through its component's cells as the inspector finds
    // it, and its cells set as the action editor sets them.
    const uint64_t greeting = CreateNewVariable("Greeting", kScene);
    const uint64_t director = root.IdsOfObjectsNamed({"Director"})[0];
    const uint64_t start = StartSequenceOf(director);
    ASSERT_TRUE(IsActionSequence(start));
    const int32_t setVariable = ActionTypeNamed("Set Variable");
    ActionList* actions = AddActionAtIndex(setVariable, start, 0);
    ASSERT_NE(actions, nullptr);
    KS::FieldInstance* cells = actions->fields[0];
    cells[0].variableID = greeting;
    cells[0].modified = 1;
    const std::string typed = "40 + 2";
    cells[1].value.text = typed.c_str();
    cells[1].modified = 1;
    WriteActionList(actions, start);
    actions = AddAction(ActionTypeNamed("Wait"), start);
    ASSERT_NE(MoveAction(actions->count - 1, 0, start), nullptr);
    ASSERT_NE(DeleteAction(0, start), nullptr);
    EXPECT_STREQ(GetLastUndoOperation(), "Remove Wait Action");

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
        EXPECT_EQ(GetVariableValue(greeting, kScene), 42.0) << "the added action ran on scene start";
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
