/*
 * Calls the data tools the way an agent would and looks at what they leave behind: saved bytes,
 * undo names, selection and play state. File checks work on snapshots: a test takes SavedFiles,
 * makes its edit through Answer, then hands the snapshot to ExpectUndone, which saves again after
 * undoing and once more after redoing. SavedFiles writes the scene and the project before it
 * reads, so a snapshot shows the editor's present state and not an older save.
 */
#include "mcpserver/DataToolsFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "api/HostInterface.h"
#include "api/PlayerCommands.h"
#include "api/ProjectCommands.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "app/AppRoot.h"
#include "assets/AssetDatabase.h"

namespace KS {

std::string DataToolsFixture::Answer(const std::string& tool, const mcp::json& arguments)
{
    return Text(Call(tool, arguments));
}

uint64_t DataToolsFixture::TrailingNumber(const std::string& text)
{
    // Text made of digits alone is read from its start. A text that ends in another character
    // leaves strtoull at the terminator, which gives 0: "identifier: 123" gives 123, "OK" gives 0.
    const size_t digits = text.find_last_not_of("0123456789");
    return std::strtoull(text.c_str() + (digits == std::string::npos ? 0 : digits + 1), nullptr, 10);
}

std::string DataToolsFixture::MakeObject(const std::string& name, const std::string& parent)
{
    mcp::json arguments = {{"name", name}};
    if (!parent.empty()) {
        arguments["parentIdentifier"] = parent;
    }
    return std::to_string(TrailingNumber(Answer("create_game_object", arguments)));
}

std::map<std::string, std::string> DataToolsFixture::SavedFiles()
{
    EXPECT_TRUE(SaveScene((mProject + "Title.sne").c_str(), false));
    EXPECT_TRUE(SaveProject((mProject + "Sample.ksp").c_str()));
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(mProject)) {
        const std::string name = entry.path().filename().string();
        if (name == "Title.sne" || name == "Sample.ksp" || name.rfind("Text Database", 0) == 0) {
            // Binary mode keeps line endings untouched, so snapshots compare byte for byte.
            std::ifstream file(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << file.rdbuf();
            files[name] = bytes.str();
        }
    }
    return files;
}

// Ends with the edit redone, so the project keeps it and a later edit can build on it.
void DataToolsFixture::ExpectUndone(const std::map<std::string, std::string>& before,
                                    const std::vector<std::string>& steps)
{
    const std::map<std::string, std::string> after = SavedFiles();
    for (size_t step = steps.size(); step-- > 0;) {
        // A null name must stop here, since the next line compares it with a std::string.
        ASSERT_NE(GetLastUndoOperation(), nullptr) << steps[step];
        EXPECT_EQ(GetLastUndoOperation(), steps[step]);
        Undo();
    }
    // A database the edit wrote first stays on disk after the undo: only the files of before are compared.
    const std::map<std::string, std::string> undone = SavedFiles();
    for (const auto& [name, bytes] : before) {
        EXPECT_TRUE(undone.count(name) != 0 && undone.at(name) == bytes) << name << " after undo";
    }
    for (size_t step = 0; step < steps.size(); ++step) {
        Redo();
    }
    const std::map<std::string, std::string> redone = SavedFiles();
    for (const auto& [name, bytes] : after) {
        EXPECT_TRUE(redone.count(name) != 0 && redone.at(name) == bytes) << name << " after redo";
    }
}

std::vector<uint64_t> DataToolsFixture::Selection()
{
    std::vector<uint64_t> selection;
    for (int index = 0; index < GetSelectedCount(); ++index) {
        selection.push_back(GetSelectedID(index));
    }
    return selection;
}

std::string DataToolsFixture::PlayModeText(const std::string& tool)
{
    return "STATE_ERROR: " + tool +
           " is disabled in play mode.\nWhy: Edits made while the player is running apply to the running player's "
           "state, not the real scene, and are discarded when play stops.\nFix: Call play_stop first, then retry.";
}

void DataToolsFixture::Play()
{
    // A failed ASSERT leaves only this method; the calling test runs on.
    ASSERT_EQ(Answer("play_start"), "Play mode started.");
    ASSERT_TRUE(IsPlayerRunning());
    // Set after the start, when the player exists, and before the first updates, so these already
    // load at once.
    GetEditorPlayerRoot(false, 0)->Get<AssetDatabase>()->SetSynchronous(true);
    Update(2);
}

} // namespace KS
