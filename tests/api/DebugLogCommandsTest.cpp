/*
 * Plays a project, logs lines from the running game, stops it, and then reads those lines back
 * through the editor's debug log commands. Lines are reached either by absolute index in the log
 * or by position in a view filtered by tag mask and text. A view position can be read only after
 * DebugPreloadRange has put it on a page. Mask, text and pages persist between calls, so the order
 * of calls inside a test is part of what it checks. The last tests cover the profiler's frame
 * samples, the break-on-error flag and a root without a debug manager.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PlayedProjectFixture.h"
#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "core/DebugManager.h"

namespace {

// What GetDebugLog answers for a position that neither page holds, as opposed to the null it gives
// when the root has no debug manager.
constexpr const char* kOutOfBounds = "Log index out of bounds";

// A log a played game wrote: the lines go into the editor's files, which the
// editor's commands then page through.
class DebugLogCommandsTest : public PlayedProjectFixture {
protected:
    void SetUp() override
    {
        PlayedProjectFixture::SetUp();
        // Set before a test can play, so that the game's lines land under the test's own folder.
        SetDebugFileName((mFolder / "debug").c_str());
    }
    // Lines the game logs in its frames, one a frame, tagged in turn.
    void PlayAndLog(const std::vector<std::pair<const char*, KS::DebugTag>>& lines) const
    {
        Play();
        // Looked up only after Play, because the game logs through its own manager rather than the
        // one the editor had before.
        KS::Handle<KS::DebugManager> game = KS::DebugManager::FindForPool(KS::GetAppRoot()->GetPool());
        ASSERT_TRUE(game.Valid());
        for (const auto& [text, tag] : lines) {
            RunFrame();
            game->LogEvent(text, tag);
        }
        Stop();
    }
    // Every line of the files in the view: a changed mask rebuilds it.
    static void ShowAll()
    {
        // Going through 0 makes the second call a change even if all bits were set already; an
        // unchanged mask would leave the view as it was.
        SetDebugLogFilter(0);
        SetDebugLogFilter(~uint64_t(0));
    }
    // The texts of the positions, after the last "] ".
    static std::vector<std::string> Page(int first, int end)
    {
        std::vector<std::string> texts;
        for (int position = first; position < end; ++position) {
            // Needs a root with a debug manager: without one GetDebugLog answers null, from which
            // no string can be built.
            const std::string line = GetDebugLog(position);
            // The cut follows the first "] " found, so a line ending in "] Error: ** Door is
            // locked" gives "Error: ** Door is locked". The out-of-bounds text has no bracket and
            // is kept whole.
            const size_t bracket = line.find("] ");
            texts.push_back(bracket == std::string::npos ? line : line.substr(bracket + 2));
        }
        return texts;
    }
};

TEST_F(DebugLogCommandsTest, TheGamesLinesAreReadBackByAbsoluteIndex)
{
    PlayAndLog({{"Door opened", KS::kDebugTagTrigger}, {"** Reference failed", KS::kDebugTagError}});
    ASSERT_EQ(GetDebugLogTotalCount(), 2);
    // Absolute reads need neither ShowAll nor a preloaded page, unlike reads by view position.
    const std::string first = GetDebugLogAbsolute(0);
    EXPECT_EQ(first.substr(0, 1), "[");
    EXPECT_NE(first.find("] Trigger: Door opened"), std::string::npos) << first;
    EXPECT_EQ(GetDebugTagAbsolute(0), int(KS::kDebugTagTrigger));
    EXPECT_EQ(GetDebugTagAbsolute(1), int(KS::kDebugTagError));
    // The indexes on either side of the two lines. The text is empty, not null, so callers can use
    // it without a check.
    for (int index : {-1, 2}) {
        EXPECT_STREQ(GetDebugLogAbsolute(index), "") << index;
        EXPECT_EQ(GetDebugTagAbsolute(index), 0) << index;
    }
}

TEST_F(DebugLogCommandsTest, ARunOfLinesReadsAsTheLinesOneByOne)
{
    PlayAndLog({{"Door opened", KS::kDebugTagTrigger},
                {"** Reference failed", KS::kDebugTagError},
                {"Walked in", KS::kDebugTagNone}});
    // Five slots for three lines, so the returned count, not the array size, says how many entries
    // were filled.
    int tags[5] = {};
    const char* texts[5] = {};
    ASSERT_EQ(GetDebugLogRunAbsolute(0, 5, tags, texts), 3) << "fewer at the log's end";
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(tags[index], GetDebugTagAbsolute(index)) << index;
        // Copied before the next command runs, so the comparison does not depend on how long the
        // returned pointer stays good.
        const std::string text = texts[index];
        EXPECT_EQ(text, GetDebugLogAbsolute(index)) << index;
    }
    int tagsOnly[1] = {};
    // The texts array is optional; a caller wanting only the tags passes null.
    ASSERT_EQ(GetDebugLogRunAbsolute(1, 1, tagsOnly, nullptr), 1);
    EXPECT_EQ(tagsOnly[0], int(KS::kDebugTagError));
    EXPECT_EQ(GetDebugLogRunAbsolute(-1, 2, tags, texts), 0);
    EXPECT_EQ(GetDebugLogRunAbsolute(3, 2, tags, texts), 0);
}

TEST_F(DebugLogCommandsTest, FiltersByTagAndTextIgnoringCase)
{
    PlayAndLog({{"Door opened", KS::kDebugTagTrigger},
                {"** Door is locked", KS::kDebugTagError},
                {"Clicked the lamp", KS::kDebugTagClick},
                {"** No lamp oil", KS::kDebugTagError}});
    // The game wrote past the editor's view, so it must be rebuilt before its count means
    // anything.
    ShowAll();
    EXPECT_EQ(GetDebugLogCount(), 4);
    // The mask has one bit per tag, at the tag's own value.
    SetDebugLogFilter(uint64_t(1) << KS::kDebugTagError);
    EXPECT_EQ(GetDebugLogCount(), 2) << "Error lines only";
    // Mask and text must both match: "Door opened" has the word but the wrong tag, "** No lamp
    // oil" the tag but not the word, which leaves one line.
    SetDebugFilterText("DOOR");
    EXPECT_EQ(GetDebugLogCount(), 1);
    // Ten positions are asked for and the view has one, so position 1 stays out of bounds.
    DebugPreloadRange(0, 0, 10);
    EXPECT_EQ(Page(0, 2), (std::vector<std::string>{"Error: ** Door is locked", kOutOfBounds}));
    EXPECT_EQ(GetDebugTag(0), int(KS::kDebugTagError));
    EXPECT_EQ(GetDebugTag(1), 0);
    SetDebugLogFilter(~uint64_t(0));
    SetDebugFilterText("");
    EXPECT_EQ(GetDebugLogCount(), 4);
    SetDebugLogFilter(0);
    EXPECT_EQ(GetDebugLogCount(), 0);
}

TEST_F(DebugLogCommandsTest, TheSameTextInOtherLetterCaseDoesNotRebuildTheView)
{
    // Set before playing, so the view is already built for "lamp" while the log is empty.
    SetDebugFilterText("lamp");
    PlayAndLog({{"Clicked the lamp", KS::kDebugTagClick}, {"Lamp lit", KS::kDebugTagInfo}});
    // The game wrote its lines through its own manager: this view learns of them only by a rebuild.
    EXPECT_EQ(GetDebugLogCount(), 0);
    SetDebugFilterText("LAMP");
    EXPECT_EQ(GetDebugLogCount(), 0) << "not rebuilt";
    // A real change of text, which also makes the following "Lamp" a change and so brings the
    // rebuild that finds both lines.
    SetDebugFilterText("lamp!");
    EXPECT_EQ(GetDebugLogCount(), 0) << "rebuilt: no line holds it";
    SetDebugFilterText("Lamp");
    EXPECT_EQ(GetDebugLogCount(), 2);
}

TEST_F(DebugLogCommandsTest, TwoPagesCacheTheLinesAndPageOneWins)
{
    std::vector<std::pair<const char*, KS::DebugTag>> lines;
    const char* const texts[] = {"a0", "b1", "a2", "b3", "a4", "b5"};
    for (const char* text : texts) {
        // Tags alternate with the letters, so each expected line shows both which text and which
        // tag a page kept.
        lines.emplace_back(text, text[0] == 'a' ? KS::kDebugTagInfo : KS::kDebugTagStart);
    }
    PlayAndLog(lines);
    ShowAll();
    ASSERT_EQ(GetDebugLogCount(), 6);
    DebugPreloadRange(0, 0, 4);
    EXPECT_EQ(Page(0, 5), (std::vector<std::string>{"Info: a0", "Start: b1", "Info: a2", "Start: b3", kOutOfBounds}));
    // A filter change leaves the pages as they were; page 1, loaded after it, answers where both hold a position.
    SetDebugLogFilter(uint64_t(1) << KS::kDebugTagStart);
    DebugPreloadRange(1, 2, 10);
    EXPECT_EQ(Page(0, 5), (std::vector<std::string>{"Info: a0", "Start: b1", "Start: b5", "Start: b3", kOutOfBounds}))
        << "page 1 holds only the one position of [2, 10) the view has; page 0 the rest of its old lines";
    // The tag is taken from the same page as the text: page 0 would have answered Info.
    EXPECT_EQ(GetDebugTag(2), int(KS::kDebugTagStart));

    // Had either call loaded a page from the current view, position 0 would read b1.
    DebugPreloadRange(2, 0, 6);
    DebugPreloadRange(-1, 0, 6);
    EXPECT_EQ(Page(0, 1), (std::vector<std::string>{"Info: a0"})) << "other pages are ignored";
    DebugPreloadRange(0, 3, 3);
    EXPECT_EQ(Page(0, 2), (std::vector<std::string>{kOutOfBounds, kOutOfBounds})) << "an empty range empties the page";
    EXPECT_EQ(Page(2, 3), (std::vector<std::string>{"Start: b5"}));
}

TEST_F(DebugLogCommandsTest, TheProfilerKeepsTheLast300Frames)
{
    // Five more than are kept, so frames 0 to 4 of this loop must have dropped out.
    for (int frame = 0; frame < 305; ++frame) {
        RunFrame();
    }
    ASSERT_EQ(GetProfileSampleFrameCount(), 300);
    ProfileSample* samples = nullptr;
    int count = -1;
    GetProfileSamples(0, &samples, &count);
    ASSERT_NE(samples, nullptr);
    ASSERT_GT(count, 0);
    ProfileSample* newest = nullptr;
    int newestCount = -1;
    GetProfileSamples(299, &newest, &newestCount);
    ASSERT_NE(newest, nullptr);
    EXPECT_LT(samples[0].frame, newest[0].frame) << "0 is the oldest kept";
    EXPECT_NE(samples[0].name, nullptr);
    GetProfileSamples(299, nullptr, nullptr);

    // Outside the kept frames nothing is written.
    for (int frame : {-1, 300, 1 << 30}) {
        // Serves only as a recognisable non-null address to compare with; it is not read through.
        ProfileSample* untouched = reinterpret_cast<ProfileSample*>(&count);
        int unchanged = 12345;
        GetProfileSamples(frame, &untouched, &unchanged);
        EXPECT_EQ(untouched, reinterpret_cast<ProfileSample*>(&count)) << frame;
        EXPECT_EQ(unchanged, 12345) << frame;
    }
}

TEST_F(DebugLogCommandsTest, BreakOnErrorIsTheRootsFlag)
{
    EXPECT_FALSE(GetDebugBreakOnError());
    SetDebugBreakOnError(true);
    EXPECT_TRUE(GetDebugBreakOnError());
    Play();
    EXPECT_TRUE(GetDebugBreakOnError()) << "the game starts with the editor's flag";
    Stop();
    SetDebugBreakOnError(false);
}

TEST_F(DebugLogCommandsTest, ARootWithoutADebugLogAnswersNeutrally)
{
    // From here on the commands find no manager: setters must do nothing and getters must give
    // their neutral answers.
    KS::GetAppRoot()->Release<KS::DebugManager>();
    SetDebugFileName((mFolder / "other").c_str());
    SetDebugLogFilter(1);
    SetDebugFilterText("x");
    DebugPreloadRange(0, 0, 5);
    // Has nowhere to be stored, so the flag still reads false below.
    SetDebugBreakOnError(true);
    EXPECT_EQ(GetDebugLogTotalCount(), 0);
    EXPECT_STREQ(GetDebugLogAbsolute(0), "");
    EXPECT_EQ(GetDebugTagAbsolute(0), 0);
    int tags[1] = {};
    EXPECT_EQ(GetDebugLogRunAbsolute(0, 1, tags, nullptr), 0);
    EXPECT_EQ(GetDebugLogCount(), 0);
    EXPECT_EQ(GetDebugLog(0), nullptr);
    EXPECT_EQ(GetDebugTag(0), 0);
    EXPECT_FALSE(GetDebugBreakOnError());
    EXPECT_EQ(GetProfileSampleFrameCount(), 0);
    // A value the command would not give by chance, to show that the count is left unwritten.
    int count = 7;
    GetProfileSamples(0, nullptr, &count);
    EXPECT_EQ(count, 7);
}

} // namespace
