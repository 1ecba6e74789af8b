/*
 * Edits project settings through the host interface and checks that the undo stack can take the
 * edits back exactly. A test usually reads the current record, changes a few fields, hands the
 * whole record back and then compares saved project files as text. The project and its undo stack
 * belong to the fixture's root, which is built anew for each test, so checkpoint counts start from
 * zero. The later tests cover settings that leave the stack alone: those of a running game, the
 * viewport, the port, the view flags and the camera.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "../core/TempFolder.h"
#include "api/HostInterface.h"
#include "assets/AssetDatabase.h"
#include "editor/UndoManager.h"
#include "input/CameraManager.h"
#include "project/Project.h"
#include "support/EditorTestRoot.h"
#include "support/TestRootBuilder.h"

// The project settings commands on an editor root whose project folder is a
// temporary one; every step is judged by the project file a save writes.
namespace {

class ProjectSettingsCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid());
        mRoot.Root().Get<KS::AssetDatabase>()->mRootFolder = mFolder.Path() + "/";
        ASSERT_TRUE(mRoot.SelectEmptyScene());
    }

    // The live project, for setting or reading stored fields directly where the record would hide
    // their exact value.
    KS::Project& Project() const { return *mRoot.Root().Get<KS::Project>(); }

    // Each call overwrites the same file, so callers keep the returned text and compare that. The
    // check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    std::string SavedProject() const
    {
        const std::string path = mFolder / "Game.ksp";
        EXPECT_TRUE(SaveProject(path.c_str()));
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // A change starts from this record because SetProjectInfo takes all fields at once: a zeroed
    // record would count as changing many settings together.
    static ProjectInfo Current()
    {
        ProjectInfo info{};
        GetProjectInfo(&info);
        return info;
    }

    TempFolder mFolder;
    EditorTestRoot mRoot;
};

// Each kind of change is one named step; undo and redo give back the saved
// project file byte for byte, start scene made relative both ways.
TEST_F(ProjectSettingsCommandsTest, EachChangeIsOneStepThatUndoesAndRedoesToTheSameFile)
{
    // An absolute path to a scene that is never created here; setting a start scene does not need
    // the file to exist.
    const std::string scene = mFolder / "Rooms/Hall.sne";
    const struct {
        const char* name;
        const char* step;
        // A plain function pointer, which accepts only lambdas without captures. The scene path is
        // therefore passed in as an argument.
        void (*change)(ProjectInfo& info, const std::string& scene);
    } cases[] = {
        {"title", "Change Title", [](ProjectInfo& info, const std::string&) { info.title = "Lanterns"; }},
        {"company", "Change Company", [](ProjectInfo& info, const std::string&) { info.company = "Kestrel Works"; }},
        {"copyright", "Change Copyright", [](ProjectInfo& info, const std::string&) { info.copyright = "(c) 2026"; }},
        {"grid", "Change Project Settings", [](ProjectInfo& info, const std::string&) { info.gridUnits = 25; }},
        {"rulers", "Change Project Settings", [](ProjectInfo& info, const std::string&) { info.rulerUnits = 10; }},
        {"origin", "Change Project Settings", [](ProjectInfo& info, const std::string&) { info.originLocation = 0; }},
        {"resize", "Change Project Settings", [](ProjectInfo& info, const std::string&) { info.resizeBehavior = 4; }},
        {"anti-aliasing", "Change Project Settings",
         [](ProjectInfo& info, const std::string&) { info.antiAliasing = true; }},
        {"analytics", "Change Project Settings",
         [](ProjectInfo& info, const std::string&) { info.analyticsEnabled = false; }},
        {"start scene", "Change Project Settings",
         [](ProjectInfo& info, const std::string& path) { info.firstScene = path.c_str(); }},
    };
    // The cases build on each other: each ends with a redo, so its change stays in place and the
    // next case takes its own "before" from there.
    for (const auto& test : cases) {
        const std::string before = SavedProject();
        ProjectInfo info = Current();
        test.change(info, scene);
        SetProjectInfo(&info);
        // Ends the step here, so that no later edit can merge into it.
        CloseUndoCheckpoint();
        ASSERT_STREQ(GetLastUndoOperation(), test.step) << test.name;
        const std::string after = SavedProject();
        // Guards the comparisons below: if the change never reached the file, undo and redo would
        // match trivially.
        EXPECT_NE(after, before) << test.name;
        Undo();
        EXPECT_EQ(EditorTestRoot::Difference(before, SavedProject()), "") << test.name;
        Redo();
        EXPECT_EQ(EditorTestRoot::Difference(after, SavedProject()), "") << test.name;
        EXPECT_STREQ(Current().firstScene, Project().GetStartScenePath()) << test.name;
    }
    EXPECT_STREQ(Current().firstScene, "Rooms/Hall.sne");
    Undo();
    Redo();
    EXPECT_STREQ(Current().firstScene, "Rooms/Hall.sne") << "an absolute path never reaches the project";
}

// Typing merges into one step until the field is left; other settings never merge.
TEST_F(ProjectSettingsCommandsTest, TypedTextMergesAndOtherSettingsDoNot)
{
    const std::string original = SavedProject();
    std::string typed;
    // Four calls set "M", "Mo", "Mot" and "Moth", each replacing the title before it.
    for (char letter : std::string("Moth")) {
        typed += letter;
        ProjectInfo info = Current();
        info.title = typed.c_str();
        SetProjectInfo(&info);
    }
    ProjectInfo info = Current();
    info.company = "Dusk";
    SetProjectInfo(&info);
    for (int32_t units : {20, 30}) {
        info = Current();
        info.gridUnits = units;
        SetProjectInfo(&info);
    }
    // One step for the four title edits, one for the company and two for the grid values 20 and
    // 30, which stay apart although they change the same field.
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), 4);
    // Newest first, the order in which undo takes them back.
    for (const char* step : {"Change Project Settings", "Change Project Settings", "Change Company", "Change Title"}) {
        EXPECT_STREQ(GetLastUndoOperation(), step);
        Undo();
    }
    EXPECT_EQ(EditorTestRoot::Difference(original, SavedProject()), "");
}

// The first changed field names the step, which restores every field it changed.
TEST_F(ProjectSettingsCommandsTest, OneCallChangingTitleAndGridIsOneTitleStep)
{
    const std::string original = SavedProject();
    ProjectInfo info = Current();
    info.title = "Fen";
    info.gridUnits = 64;
    SetProjectInfo(&info);
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Change Title");
    Undo();
    // The grid returns to its default along with the title, although the step's name mentions the
    // title alone.
    EXPECT_EQ(Current().gridUnits, 50);
    EXPECT_EQ(EditorTestRoot::Difference(original, SavedProject()), "");
}

// The record of an unchanged project records nothing, and a stored analytics
// byte other than 0 or 1 survives a record that read it as true.
TEST_F(ProjectSettingsCommandsTest, AnUnchangedRecordRecordsNothingAndKeepsTheStoredBytes)
{
    // Stored directly, as the record can only say true or false. Writing that true back as 1 would
    // change the saved file, which the comparison after the undo would show.
    Project().mAnalyticsEnabled = 2;
    const std::string original = SavedProject();
    ProjectInfo info = Current();
    EXPECT_EQ(info.reserved, 0);
    // A different reserved value must not count as a change.
    info.reserved = 7;
    SetProjectInfo(&info);
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), 0);
    EXPECT_EQ(Project().mAnalyticsEnabled, 2);
    info = Current();
    info.title = "Reed";
    SetProjectInfo(&info);
    Undo();
    EXPECT_EQ(EditorTestRoot::Difference(original, SavedProject()), "");
    SetProjectInfo(nullptr);
    // The undone title step is still counted, so 1 means that the null record added nothing.
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), 1);

    ProjectInfo empty = Current();
    // A null string is accepted and reads back as empty, not as null.
    empty.title = nullptr;
    SetProjectInfo(&empty);
    EXPECT_STREQ(Current().title, "");
}

// A running game's settings change without an undo step: it has no stack.
TEST_F(ProjectSettingsCommandsTest, WhileAGameRunsItsOwnCopyChangesWithoutUndo)
{
    TestRootBuilder game(KS::AppRoot::kModePlayer);
    game.Add<KS::Project>();
    // From here until the matching pop, the host calls act on the game's root instead of the
    // fixture's. The pop must come before anything that expects the editor root to be current.
    KS::PushCurrentPool(game.Pool());
    ProjectInfo info = Current();
    info.title = "Played";
    SetProjectInfo(&info);
    // Nothing is checked about the camera; the call just has to return on a root to which this
    // test added no more than a project.
    RecenterTo(3.0f);
    KS::PopCurrentPool();
    EXPECT_STREQ(game.Root().Get<KS::Project>()->mTitle->CString(), "Played");
    EXPECT_STREQ(Project().mTitle->CString(), "");
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), 0);
}

// These setters neither clamp nor record: a viewport of 0 by -5 comes back unchanged, and the undo
// stack is still empty after all of them.
TEST_F(ProjectSettingsCommandsTest, OtherSettingsAreStoredAsGiven)
{
    int width = 0;
    int height = 0;
    for (const auto& [w, h] : {std::pair{0, -5}, std::pair{1920, 1080}}) {
        SetViewportSize(w, h);
        GetViewportSize(&width, &height);
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, h);
    }
    SetMCPEnabled(1);
    EXPECT_TRUE(GetMCPEnabled());
    // 0x100 is not zero as an integer, but its low byte is, so it reads as off. By the same rule
    // 0x101 below turns the grid on and 0x100 turns the rulers off.
    SetMCPEnabled(0x100);
    EXPECT_FALSE(GetMCPEnabled()) << "only the low byte counts";
    // Above 65535, the highest 16-bit port. A 16-bit field would have wrapped it to 4464.
    SetMCPPort(70000);
    EXPECT_EQ(GetMCPPort(), 70000);
    SetGridVisible(0x101);
    SetRulersVisible(0x100);
    EXPECT_TRUE(Project().mGridVisible);
    EXPECT_FALSE(Project().mRulersVisible);
    NewProject();
    EXPECT_TRUE(Project().mGridVisible) << "a new project keeps the editor's view";
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), 0);

    KS::CameraManager& camera = *mRoot.Root().Get<KS::CameraManager>();
    // Moves the view away first, so that recentring has something to undo.
    camera.SetPan({300.0f, 200.0f});
    RecenterTo(2.0f);
    EXPECT_FLOAT_EQ(camera.GetZoom(), 2.0f);
    // Copied before ResetPan overwrites it. Both pans are taken at zoom 2, so they match only if
    // recentring ends where a plain reset does.
    const KS::Vector2 centred = camera.GetPan();
    camera.ResetPan();
    EXPECT_FLOAT_EQ(centred.x, camera.GetPan().x);
    EXPECT_FLOAT_EQ(centred.y, camera.GetPan().y);
    RecenterTo(0.0f);
    EXPECT_FLOAT_EQ(camera.GetZoom(), 2.0f) << "a zoom of 0 is ignored";
}

} // namespace
