/*
 * Reads and changes the project's settings through the get_project_settings and
 * set_project_settings tools, comparing their answers with the settings in the project file. A
 * change is checked whole before anything is applied, so a refused one leaves both the editor and
 * the file as they were, while an accepted one is written during the call. If that write fails,
 * the call reports an error but the editor keeps the change. Title changes also go on the undo
 * stack, one step for each call.
 */
#include <gtest/gtest.h>

#include <string>

#include "api/UndoCommands.h"
#include "mcpserver/ClientToolsFixture.h"

namespace KS {

namespace {

using ProjectSettingsToolsTest = ClientToolsFixture;

// Compared as text, so the order of the keys and the form of the numbers, such as 1.0, count as
// well.
constexpr const char* kSampleSettings =
    R"({"title":"Sample","company":"","copyright":"","firstScene":"Title.sne","stageWidth":1024,"stageHeight":768,)"
    R"("originLocation":"Center","resizeBehavior":"Preserve Aspect","gridUnits":50,"rulerUnits":100,)"
    R"("antiAliasing":false,"clocks":[{"index":0,"name":"Default","timeScale":1.0}],"virtualButtons":[],)"
    R"("virtualAxes":[],"achievements":[],"exportTargets":[],"signingIdentities":[]})";

constexpr const char* kTypeWhy =
    "\nWhy: Each project setting has a fixed type, shown by get_project_settings.\nFix: Pass the value in the form "
    "get_project_settings returns it.";

constexpr const char* kStageSize =
    "USER_ERROR: The stage size must be positive.\nWhy: stageWidth and stageHeight are the game's resolution in "
    "pixels.\nFix: Pass positive integers, e.g. stageWidth 1920 and stageHeight 1080.";

} // namespace

TEST_F(ProjectSettingsToolsTest, TheSampleReadsAsItsGolden)
{
    EXPECT_EQ(Text(Call("get_project_settings")), kSampleSettings);
}

TEST_F(ProjectSettingsToolsTest, AChangeIsCheckedWholeThenWrittenAtOnce)
{
    struct Case {
        mcp::json arguments;
        std::string answer;  // an error's whole text, or for a change the keys that now differ, as they read
    };
    // Starts with the closing quote of the setting's name, which the cases put in front.
    const std::string range = "' must lie between -2147483648 and 2147483647.\nWhy: The project stores it as a "
                              "32-bit integer.\nFix: Pass a smaller number.";
    // The cases run in order on one project, and accepted changes stay for the later ones. 1920.0
    // is refused for its type although its value is whole. 4294967297 is 2^32 + 1 and would become
    // a valid width of 1 if cut to 32 bits, so the range is checked before the value is narrowed.
    // Choices match without regard to case and read back in their listed spelling: "bottom left"
    // becomes "Bottom Left". The title with a NUL needs its length of 10, since a plain literal
    // would end after "Agent".
    const Case cases[] = {
        {{{"stageWidth", 1920.0}}, std::string("USER_ERROR: 'stageWidth' must be an integer.") + kTypeWhy},
        {{{"title", nullptr}}, std::string("USER_ERROR: 'title' must be a string.") + kTypeWhy},
        {{{"antiAliasing", 1}}, std::string("USER_ERROR: 'antiAliasing' must be a boolean.") + kTypeWhy},
        // Types are checked before any value: the bad width is not reached.
        {{{"stageWidth", 0}, {"gridUnits", "5"}}, std::string("USER_ERROR: 'gridUnits' must be an integer.") + kTypeWhy},
        {{{"stageWidth", 0}, {"stageHeight", 600}}, kStageSize},
        {{{"stageHeight", -5}}, kStageSize},
        {{{"stageWidth", 4294967297ull}}, "USER_ERROR: 'stageWidth" + range},
        {{{"gridUnits", -4294967297ll}}, "USER_ERROR: 'gridUnits" + range},
        {{{"originLocation", "Top"}},
         "USER_ERROR: 'Top' is not a valid originLocation.\nWhy: originLocation is one of a fixed set of choices.\n"
         "Fix: Use one of: \"Bottom Left\", \"Center\"."},
        {{{"resizeBehavior", "Don't Resize"}},
         "USER_ERROR: 'Don't Resize' is not a valid resizeBehavior.\nWhy: resizeBehavior is one of a fixed set of "
         "choices.\nFix: Use one of: \"Dont Resize\", \"Stretch To Fill\", \"Grow To Fit\", \"Preserve Aspect\", "
         "\"Match Window\"."},
        {{{"firstScene", ""}},
         "USER_ERROR: '' is not a scene in this project.\nWhy: Scenes are .sne files, given as project-local paths.\n"
         "Fix: Pass a scene path from get_project_files, e.g. \"Scenes/Title.sne\"."},
        {{{"title", std::string("Agent\0Game", 10)}},
         "USER_ERROR: 'title' holds a NUL character.\nWhy: Names and paths end at the first NUL, so the text after "
         "it would be lost.\nFix: Remove the \\u0000 from 'title'."},
        {mcp::json::object(), ""},
        {{{"originLocation", "bottom left"}, {"resizeBehavior", "dont resize"}},
         R"("originLocation":"Bottom Left","resizeBehavior":"Dont Resize")"},
        {{{"title", "Agent Game"}, {"company", "Kestrel"}, {"copyright", "2026"}},
         R"({"title":"Agent Game","company":"Kestrel","copyright":"2026")"},
        {{{"stageWidth", 1920}, {"stageHeight", 1080}, {"gridUnits", -3}, {"rulerUnits", 2147483647},
          {"antiAliasing", true}, {"firstScene", "Meadow.sne"}},
         R"("firstScene":"Meadow.sne","stageWidth":1920,"stageHeight":1080)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments.dump());
        const std::string before = Text(Call("get_project_settings"));
        const std::string bytes = ProjectBytes();
        const mcp::json reply = Call("set_project_settings", test.arguments);
        const std::string answer = Text(reply);
        if (test.answer.rfind("USER_ERROR", 0) == 0) {
            EXPECT_TRUE(IsError(reply));
            EXPECT_EQ(answer, test.answer);
            EXPECT_EQ(ProjectBytes(), bytes) << "a refused change writes nothing";
            EXPECT_EQ(Text(Call("get_project_settings")), before);
            continue;
        }
        EXPECT_FALSE(IsError(reply));
        // The tool answers with the full settings, so an accepted case gives just the run of
        // neighbouring keys to look for.
        EXPECT_NE(answer.find(test.answer), std::string::npos) << answer;
        // An empty expectation stands for a call that changes nothing, and a non-empty one must
        // make the settings differ from before.
        EXPECT_EQ(test.answer.empty(), answer == before);
        EXPECT_EQ(SettingsFromDisk(), answer) << "the file holds what the answer says";
    }
    // The rest of the last case: originLocation and resizeBehavior stand between stageHeight and
    // gridUnits, so one run of text could not cover both parts.
    EXPECT_NE(Text(Call("get_project_settings")).find(R"("gridUnits":-3,"rulerUnits":2147483647,"antiAliasing":true)"),
              std::string::npos);
}

TEST_F(ProjectSettingsToolsTest, AChangeNotWrittenSaysSo)
{
    BlockProjectFile();
    const mcp::json refused = Call("set_project_settings", {{"title", "Unwritten"}});
    EXPECT_TRUE(IsError(refused));
    EXPECT_EQ(Text(refused), kNotWritten);
    // The title is then read from the editor, which shows that the failed write did not roll it
    // back.
    UnblockProjectFile();
    EXPECT_NE(Text(Call("get_project_settings")).find(R"({"title":"Unwritten")"), std::string::npos)
        << "the change stays in the editor";
}

TEST_F(ProjectSettingsToolsTest, EachTitleChangeIsOneStepOfEditUndo)
{
    // The sample as this editor writes it.
    ASSERT_TRUE(mClient.SaveProjectFile());
    // Taken after a save, so that the title is what makes later bytes differ, not a difference in
    // how the sample was first written.
    const std::string before = ProjectBytes();
    ASSERT_FALSE(IsError(Call("set_project_settings", {{"title", "Agent Game"}})));
    const std::string after = ProjectBytes();
    ASSERT_NE(after, before);
    ASSERT_STREQ(GetLastUndoOperation(), "Change Title");
    ASSERT_FALSE(IsError(Call("set_project_settings", {{"title", "Agent Game 2"}})));

    // Undo works on the project in the editor, so a save has to follow before the file's bytes can
    // be compared.
    Undo();
    ASSERT_TRUE(mClient.SaveProjectFile());
    EXPECT_TRUE(ProjectBytes() == after) << "two calls are two steps, not one merged as typing is";
    Undo();
    ASSERT_TRUE(mClient.SaveProjectFile());
    EXPECT_TRUE(ProjectBytes() == before);
    // One redo brings back the first change, "Agent Game", and not "Agent Game 2".
    Redo();
    ASSERT_TRUE(mClient.SaveProjectFile());
    EXPECT_TRUE(ProjectBytes() == after);
}

} // namespace KS
