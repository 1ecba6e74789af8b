/*
 * Compares the variables, channels, debug log and text database panes with golden images in both
 * themes. Each test puts known data into the loaded project through the command API, creates its
 * pane in mPane and has Draw render a few frames before the target is compared. Data that would
 * differ from run to run, such as log times and profile samples, is replaced by fixed values. The
 * fixture owns both the editor root and the pane, and the pane must go first.
 */
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/ChannelCommands.h"
#include "api/DebugLogCommands.h"
#include "api/HostInterface.h"
#include "api/TextDatabaseCommands.h"
#include "api/VariableCommands.h"
#include "app/AppRoot.h"
#include "core/DebugLogFiles.h"
#include "core/DebugManager.h"
#include "core/DebugTag.h"
#include "core/TempFolder.h"
#include "panes/ChannelsPane.h"
#include "panes/DebugLogPane.h"
#include "panes/TextDBEditorPane.h"
#include "panes/VariablesPane.h"
#include "shell/EditorTheme.h"
#include "support/EditorTestRoot.h"
#include "ui/UIRendererFixture.h"

namespace {

// The data panes drawn by the UI renderer over the sample's Start scene, each
// alone in a window filling the target, in the light and the dark theme.
class DataPanesGoldenTest : public UIRendererFixture, public ::testing::WithParamInterface<bool> {
protected:
    DataPanesGoldenTest()
    {
        // Set in the constructor, so the size is known before SetUp of the base runs.
        mWidth = 420;
        mHeight = 900;
    }
    void SetUp() override
    {
        UIRendererFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mUI.AddIconsToFonts();
        KS::EditorTheme::Apply(Dark());
        mEditorRoot = std::make_unique<EditorTestRoot>();
        SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
        const std::string project = KS_SAMPLE_PROJECT;
        ASSERT_TRUE(mEditorRoot->LoadProject(project + "/Sample.ksp"));
        ASSERT_TRUE(mEditorRoot->LoadScene(project + "/Start.sne"));
    }
    void TearDown() override
    {
        // The reverse of the set-up: the pane goes before the root whose data it shows, and the
        // light theme is put back so that a dark run leaves nothing behind for the next test.
        mPane.reset();
        mEditorRoot.reset();
        KS::EditorTheme::Apply(false);
        UIRendererFixture::TearDown();
    }
    static bool Dark() { return GetParam(); }
    std::string Golden(const char* name) const { return std::string(name) + (Dark() ? "-dark.png" : "-light.png"); }
    void Draw(int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            UIFrame([&] {
                // Position and size are given again in each frame, so the window fills the target
                // even after ResizeTarget changed it.
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(float(mWidth), float(mHeight)));
                ImGui::Begin(mPane->GetTitle(), nullptr, ImGuiWindowFlags_NoCollapse);
                KS::EditorUIFrameParameters parameters;
                mPane->UpdatePane(parameters);
                ImGui::End();
            });
        }
    }
    // A folder of the project's variables holding nothing, at the end.
    static void AddEmptyFolder(const char* path)
    {
        const ::VariableNames names = GetVariableNamesAndEmptyFolders(~0ull, false);
        std::vector<uint64_t> ids;
        std::vector<const char*> texts;
        for (int i = 0; i < names.count; ++i) {
            // Only entries of source 1, the one the reorder below is called for, may be in the
            // lists.
            if (names.records[i].sourceTag == 1) {
                ids.push_back(names.records[i].id);
                texts.push_back(names.records[i].name);
            }
        }
        std::vector<uint64_t> newIds = ids;
        std::vector<const char*> newTexts = texts;
        // The new order is the old one plus an entry with id 0, which stands for a folder without
        // a variable: ids 7 and 9 become 7, 9, 0.
        newIds.push_back(0);
        newTexts.push_back(path);
        ReorderVariableDatabase(1, ids.data(), texts.data(), int(ids.size()), newIds.data(), newTexts.data(),
                                int(newIds.size()));
        // The texts gathered above point into these records, so they are released only after the
        // reorder has used them.
        ReleaseVariableNames(names);
    }
    uint64_t IdOf(const char* name) const { return mEditorRoot->IdsOfObjectsNamed({name}).front(); }

    std::unique_ptr<EditorTestRoot> mEditorRoot;
    std::unique_ptr<KS::Pane> mPane;
};

TEST_P(DataPanesGoldenTest, VariablesWithAnOpenFolderAnEmptyFolderAndTheClocks)
{
    // The part before the slash is the folder, so this variable and "stats/lives" both land in
    // "stats".
    const uint64_t score = CreateNewVariable("stats/score", 1);
    SetVariableValue(score, 1, 5.0);
    CreateNewVariable("stats/lives", 1);
    AddEmptyFolder("spare");
    auto pane = std::make_unique<KS::VariablesPane>("Variables", 0);
    // Done before the move, since mPane knows the pane only as a KS::Pane.
    pane->SetFolderOpen(1, "stats", true);
    mPane = std::move(pane);
    Draw(3);
    ExpectMatchesGolden(ReadTarget(), Golden("variables-pane").c_str());
}

TEST_P(DataPanesGoldenTest, ChannelsWithABoundDefaultChannelAndACustomOne)
{
    SetObjectToChannel(5, IdOf("Walker"));
    AddCustomChannel();
    int* slots = nullptr;
    int count = 0;
    GetCustomChannelIDs(&slots, &count);
    // Makes sure that slots[0] exists and is the channel just added.
    ASSERT_EQ(count, 1);
    const float colour[4] = {0.2f, 0.6f, 0.9f, 1.0f};
    SetCustomChannelColor(slots[0], colour);
    // Custom channels are numbered after the built-in range: slot 0 is channel 1024, slot 3 would
    // be 1027.
    SetObjectToChannel(1024 + slots[0], IdOf("Moon"));
    mPane = std::make_unique<KS::ChannelsPane>("Channels", 0);
    Draw(3);
    ExpectMatchesGolden(ReadTarget(), Golden("channels-pane").c_str());
}

TEST_P(DataPanesGoldenTest, DebugLogWithTheTagsColours)
{
    // The lines as a played game writes them, with a fixed frame and time: the engine stamps the real time.
    TempFolder folder;
    const std::string base = folder.Path() + "/Last Run Log";
    {
        // The inner scope ends the writer's life before the log's name is set, so the pane is
        // given files that nobody is still writing.
        KS::DebugLogFiles files;
        ASSERT_TRUE(files.Open((base + ".idx").c_str(), (base + ".log").c_str()));
        const std::pair<const char*, KS::DebugTag> lines[] = {
            {"[12 (0.4)] Start: Start\n", KS::kDebugTagStart},    {"[30 (1)] Click: the Walker\n", KS::kDebugTagClick},
            {"[41 (1.36667)] Drag: the lantern\n", KS::kDebugTagDrag}, {"[45 (1.5)] Hover: a hint\n", KS::kDebugTagHover},
            {"[60 (2)] Error: no such clip\n", KS::kDebugTagError},  {"[61 (2.03333)] Info: saved\n", KS::kDebugTagInfo},
            {"[90 (3)] Dialog: Talk\n", KS::kDebugTagDialog},
        };
        for (const auto& [line, tag] : lines) {
            ASSERT_GE(files.Append(line, uint16_t(std::strlen(line)), tag), 0);
        }
    }
    SetDebugFileName(base.c_str());
    // Passing through 0 makes the second call a change whatever the filter was before; it ends
    // with all bits set, so no tag is filtered out.
    SetDebugLogFilter(0);
    SetDebugLogFilter(~uint64_t(0));
    mPane = std::make_unique<KS::DebugLogPane>("Debug Log", 0);
    Draw(3);
    ExpectMatchesGolden(ReadTarget(), Golden("debug-log-pane").c_str());
}

// The Profile tab over frames of fixed times, as a played game's frames fill it:
// a name twice in a frame, a nested sample, and a frame of no time.
TEST_P(DataPanesGoldenTest, DebugLogProfileTab)
{
    static const char* const kNames[] = {"Update", "Render", "Actions"};
    ResizeTarget(900, 300);
    ASSERT_FALSE(HasFatalFailure());
    const KS::Handle<KS::DebugManager> debug = KS::DebugManager::FindForPool(KS::GetAppRoot()->GetPool());
    ASSERT_TRUE(debug.Valid());
    // Only the frames below: the scene's loading ran real ones.
    debug->Init();
    // Records one frame through the manager's normal calls, so that it is counted and kept, and
    // then swaps the samples of the newest frame, at count - 1, for the given ones.
    const auto frame = [&debug](std::vector<KS::ProfileSample> samples) {
        debug->StartFrame();
        debug->PushSample(kNames[0]);
        debug->PopSample();
        debug->EndFrame();
        std::vector<KS::ProfileSample>* kept = nullptr;
        ASSERT_TRUE(debug->GetSamples(GetProfileSampleFrameCount() - 1, &kept));
        *kept = std::move(samples);
    };
    // Begin and end are both 100, so this is the frame of no time.
    frame({{0, 100, 100, kNames[0], 1, 0}});
    for (uint64_t i = 0; i < 12; ++i) {
        // For i = 0, Update runs from 0 to 2000000, Render to 8000000 and the second Update to
        // 8500000. Actions ends at 500000 and names sample 2, the first Update, as its parent.
        // Update grows by 250000 a frame and Actions by 100000, so the nested sample stays inside
        // its parent.
        const uint64_t update = 2000000 + i * 250000;
        frame({{1, 0, update, kNames[0], 2, 0},
               {1, update, update + 6000000, kNames[1], 3, 0},
               {1, 0, 500000 + i * 100000, kNames[2], 4, 2},
               {1, update + 6000000, update + 6500000, kNames[0], 5, 0}});
    }
    mPane = std::make_unique<KS::DebugLogPane>("Debug Log", 0);
    // ImGui creates the tab bar while drawing, so one frame must pass before it can be looked up.
    // The count of one alive bar then makes index 0 the pane's own.
    Draw(1);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ASSERT_EQ(g.TabBars.GetAliveCount(), 1) << "the pane's own tab bar";
    ImGuiTabBar* bar = g.TabBars.TryGetMapData(0);
    ASSERT_NE(bar, nullptr);
    // As a click on the tab leaves it.
    bar->NextSelectedTabId = ImHashStr("Profile", 0, bar->ID);
    Draw(3);
    ExpectMatchesGolden(ReadTarget(), Golden("debug-log-profile").c_str());
}

TEST_P(DataPanesGoldenTest, TextDatabaseEditorWithAFolderAndAKeyLackingATranslation)
{
    // A short table: the sample's keys but two go.
    std::vector<std::string> keys;
    const char** list = GetTextDatabaseKeyList("Default");
    for (int i = 0; i < GetTextDatabaseKeyCount("Default"); ++i) {
        // Copied as strings, since the removals below change the table that the list was read
        // from.
        keys.emplace_back(list[i]);
    }
    for (const std::string& key : keys) {
        if (key != "StoryEnd" && key != "StoryQuit") {
            RemoveKeyFromAllTextDatabases(key.c_str());
        }
    }
    // Greeting gets its text in Default alone, while StoryEnd gets a French one below, so the pane
    // shows both kinds of key.
    SetTextDatabaseValue("Default", "Greeting", "Hello");
    SetTextDatabaseFolder("Default", "Greeting", "stats");
    LoadTextDatabaseFromDBName("fr");
    SetTextDatabaseValue("fr", "StoryEnd", "Fin");
    auto pane = std::make_unique<KS::TextDBEditorPane>("Text Database Editor", 0);
    pane->SetFolderOpen("stats", true);
    pane->SetKeyExpanded("Greeting", true);
    mPane = std::move(pane);
    Draw(3);
    ExpectMatchesGolden(ReadTarget(), Golden("text-database-editor").c_str());
}

INSTANTIATE_TEST_SUITE_P(Themes, DataPanesGoldenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

} // namespace
