/*
 * Runs the debug manager on real files with a fake clock. A logged line gets a frame-and-time
 * prefix and goes to the .log file, with a 12-byte record in the .idx file; tag mask and filter
 * text decide which records form the visible view, which is read back through two preloaded pages.
 * The fixture's editor root and optional player root share the files through Duplicate. Statics
 * record what the host callbacks receive, and since these and the callbacks outlive a test, the
 * fixture resets them around each one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/HostCallbacks.h"
#include "ScratchRoot.h"
#include "TempFolder.h"
#include "core/DebugManager.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"
#include "core/StringObject.h"
#include "editor/Editor.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Nanoseconds handed to TimeManager in place of the real clock. While it is 0 and no frame has
// run, lines start with "[0 (0)]".
uint64_t sFakeNow = 0;
uint64_t FakeNanoseconds()
{
    return sFakeNow;
}

int sPlayerPauses = 0;
void CountPlayerPause()
{
    ++sPlayerPauses;
}

// Pool numbers received by pauseActions in call order, so a test can tell which root was paused
// and how often.
std::vector<int32_t> sPausedPools;
void RecordPausedPool(int32_t pool)
{
    sPausedPools.push_back(pool);
}

int sRefreshes = 0;
void CountRefresh(const KS::Handle<KS::Editor>&)
{
    ++sRefreshes;
}

// A file that cannot be opened gives an empty result, so a missing file shows up as a failed
// comparison with the expected bytes.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path)
{
    Bytes bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Replaces a file from outside the manager, which is how a damaged index gets under a manager that
// already has its file name.
void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// An index record as it must appear on disk: little-endian offset, length, tag.
Bytes Record(uint64_t offset, uint16_t length, uint16_t tag)
{
    Bytes bytes;
    // Shifting byte by byte keeps the expected layout independent of struct padding and of the
    // machine's byte order: 8 + 2 + 2 = 12 bytes.
    for (int i = 0; i < 8; ++i) {
        bytes.push_back(uint8_t(offset >> (8 * i)));
    }
    bytes.push_back(uint8_t(length));
    bytes.push_back(uint8_t(length >> 8));
    bytes.push_back(uint8_t(tag));
    bytes.push_back(uint8_t(tag >> 8));
    return bytes;
}

void Append(Bytes& to, const Bytes& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

class DebugManagerTest : public ::testing::Test {
protected:
    // The clock source is set before the root is made, so that any time the root takes on creation
    // comes from the fake clock, which then reads 0.
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid());
        sFakeNow = 0;
        sPlayerPauses = 0;
        sPausedPools.clear();
        sRefreshes = 0;
        KS::TimeManager::SetNanosecondsSourceForTests(&FakeNanoseconds);
        mEditorRoot = std::make_unique<ScratchRoot>();
        mBase = mFolder / "debug";
    }
    // The roots go first, while callbacks and fake clock are still in place. Then the process-wide
    // hooks are cleared, so the next test does not inherit them.
    void TearDown() override
    {
        mPlayerRoot.reset();
        mEditorRoot.reset();
        KS::HostCallbacks::Set(&KS::HostCallbacks::pausePlayer, nullptr);
        KS::HostCallbacks::Set(&KS::HostCallbacks::pauseActions, nullptr);
        KS::HostCallbacks::Set(&KS::HostCallbacks::refreshEditor, nullptr);
        KS::TimeManager::SetNanosecondsSourceForTests(nullptr);
    }

    KS::DebugManager& Debug() { return mEditorRoot->Debug(); }

    // A play-mode manager writing the same files, as starting play makes it.
    KS::DebugManager& StartPlayer()
    {
        // Replacing the pointer destroys a player root made earlier, so a reference returned by a
        // former call ends here.
        mPlayerRoot = std::make_unique<ScratchRoot>();
        mPlayerRoot->Debug().Duplicate(mEditorRoot->DebugHandle());
        return mPlayerRoot->Debug();
    }

    // Frame 12 of the editor root, 3.5 s after it started.
    void MoveToFrame12At3_5Seconds()
    {
        // Eleven steps of 0.1 s lead to frame 11 at 1.1 s; the last step then jumps to 3.5 s and
        // makes it frame 12.
        for (int frame = 1; frame < 12; ++frame) {
            sFakeNow += 100000000u;
            mEditorRoot->Time().NextFrame();
        }
        sFakeNow = 3500000000u;
        mEditorRoot->Time().NextFrame();
    }

    // The visible lines through the pane's paging calls.
    std::vector<std::string> VisibleLines(KS::DebugManager& debug)
    {
        // GetLog answers from preloaded pages, so the whole view is loaded into page 0 first,
        // replacing what that page held. A range still held by page 1 would win over it.
        debug.PreloadRange(0, 0, debug.GetVisibleLogCount());
        std::vector<std::string> lines;
        for (int32_t i = 0; i < debug.GetVisibleLogCount(); ++i) {
            lines.emplace_back(debug.GetLog(i));
        }
        return lines;
    }

    // Declared before the roots and so destroyed after them, as their managers write into this
    // folder.
    TempFolder mFolder;
    // Path without an extension; the manager's files are this plus ".log" and ".idx".
    std::string mBase;
    std::unique_ptr<ScratchRoot> mEditorRoot;
    // Null until StartPlayer is called.
    std::unique_ptr<ScratchRoot> mPlayerRoot;
};

TEST_F(DebugManagerTest, LinesAndIndexRecordsAreWrittenByteForByte)
{
    Debug().SetDebugFileName(mBase.c_str());
    EXPECT_FALSE(std::filesystem::exists(mBase + ".log"));  // nothing before the first line
    MoveToFrame12At3_5Seconds();

    // The line break inside the text becomes a blank, since one record stands for one line of the
    // log.
    Debug().LogEvent("a\nb", KS::kDebugTagInfo);
    // This tag adds no label, so the text follows the frame and time directly.
    Debug().LogEvent("plain", KS::kDebugTagNone);
    Debug().LogEvent(std::string(2000, 'x').c_str(), KS::kDebugTagStart);

    std::string first = "[12 (3.5)] Info: a b\n";
    std::string second = "[12 (3.5)] plain\n";
    // A line is cut to 1023 characters plus its line break. The prefix "[12 (3.5)] Start: " takes
    // 18 of them, so 1005 of the 2000 x remain.
    std::string third = "[12 (3.5)] Start: " + std::string(1023 - 18, 'x') + "\n";
    ASSERT_EQ(first.size(), 21u);
    ASSERT_EQ(third.size(), 1024u);
    EXPECT_EQ(ReadText(mBase + ".log"), first + second + third);

    // Spelled out as plain bytes so that the layout is also checked without the Record helper:
    // offset 0, length 21, tag 17.
    Bytes index = {0, 0, 0, 0, 0, 0, 0, 0, 21, 0, 17, 0};
    // An offset is the sum of the lengths before it: 21 for the second line, then 21 + 17 = 38.
    Append(index, Record(21, 17, 0));
    Append(index, Record(38, 1024, 1));
    EXPECT_EQ(ReadFile(mBase + ".idx"), index);

    EXPECT_EQ(Debug().GetTotalLogCount(), 3);
    EXPECT_EQ(Debug().GetLineCount(), 3u);
    EXPECT_STREQ(Debug().GetLogTextAbsolute(0), "[12 (3.5)] Info: a b");
    EXPECT_EQ(Debug().GetLogTagAbsolute(2), KS::kDebugTagStart);
    EXPECT_EQ(std::string(Debug().GetLogTextAbsolute(2)), third.substr(0, 1023));
}

TEST_F(DebugManagerTest, WithoutFileNameNothingIsWrittenAndReadsAnswerEmpty)
{
    Debug().LogEvent("lost", KS::kDebugTagInfo);
    Debug().PreloadRange(0, 0, 10);
    EXPECT_EQ(Debug().GetTotalLogCount(), 0);
    EXPECT_EQ(Debug().GetVisibleLogCount(), 0);
    EXPECT_EQ(Debug().GetLogTagAbsolute(0), KS::kDebugTagNone);
    EXPECT_STREQ(Debug().GetLogTextAbsolute(0), "");
    // GetLog takes a position in the view and answers a bad one with a message; GetLogTextAbsolute
    // takes a record number and answers with an empty string.
    EXPECT_STREQ(Debug().GetLog(0), "Log index out of bounds");

    // A folder that does not exist: the same answers, and later names still work.
    Debug().SetDebugFileName((mFolder / "missing/debug").c_str());
    // This line is gone for good: it is not held back for a later file, as the count of 1 after
    // "kept" shows.
    Debug().LogEvent("lost", KS::kDebugTagInfo);
    EXPECT_EQ(Debug().GetTotalLogCount(), 0);
    Debug().SetDebugFileName(mBase.c_str());
    Debug().LogEvent("kept", KS::kDebugTagInfo);
    EXPECT_EQ(Debug().GetTotalLogCount(), 1);
    EXPECT_EQ(Debug().GetLogTagAbsolute(-1), KS::kDebugTagNone);
    EXPECT_STREQ(Debug().GetLogTextAbsolute(1), "");
}

// The manager must take offset and record number from the files at each append. If it trusted a
// count of its own, the second writer's line would make the next offset and number wrong.
TEST_F(DebugManagerTest, TwoWritersKeepOffsetsAndRecordNumbersRight)
{
    Debug().SetDebugFileName(mBase.c_str());
    Debug().LogEvent("before play", KS::kDebugTagInfo);
    KS::DebugManager& player = StartPlayer();

    // Both keep their files open and take turns, as the editor and a game do.
    std::vector<std::string> editorLines = {"[0 (0)] Info: before play"};
    std::vector<std::string> playerLines;
    std::vector<uint16_t> tags = {KS::kDebugTagInfo};
    for (int i = 0; i < 3; ++i) {
        std::string text = "game " + std::to_string(i);
        player.LogEvent(text.c_str(), KS::kDebugTagTrigger);
        playerLines.push_back("[0 (0)] Trigger: " + text);
        text = "editor " + std::to_string(i);
        Debug().LogEvent(text.c_str(), KS::kDebugTagClick);
        editorLines.push_back("[0 (0)] Click: " + text);
        tags.insert(tags.end(), {KS::kDebugTagTrigger, KS::kDebugTagClick});
    }

    std::string log = ReadText(mBase + ".log");
    Bytes index = ReadFile(mBase + ".idx");
    ASSERT_EQ(index.size(), 7u * 12u);
    uint64_t offset = 0;
    for (int32_t n = 0; n < 7; ++n) {
        const std::string& line = n % 2 == 0 ? editorLines[size_t(n / 2)] : playerLines[size_t(n / 2)];
        Bytes record(index.begin() + n * 12, index.begin() + n * 12 + 12);
        EXPECT_EQ(record, Record(offset, uint16_t(line.size() + 1), tags[size_t(n)])) << n;
        EXPECT_EQ(log.substr(offset, line.size() + 1), line + "\n") << n;
        // Reading by record number reaches the lines of both writers, unlike the views checked
        // further down.
        EXPECT_EQ(player.GetLogTextAbsolute(n), line) << n;
        offset += line.size() + 1;
    }
    EXPECT_EQ(offset, log.size());

    // Each view lists its own lines under their real record numbers.
    EXPECT_EQ(VisibleLines(Debug()), editorLines);
    EXPECT_EQ(VisibleLines(player), playerLines);
    // The count is one past the last record the manager knows of, not a fresh look at the file.
    // The player last wrote record 5, hence 6, though the file holds 7.
    EXPECT_EQ(player.GetLineCount(), 6u);
    EXPECT_EQ(Debug().GetLineCount(), 7u);

    // Emptied under the player's open files, the next line starts the files again.
    Debug().ClearLog();
    player.LogEvent("after", KS::kDebugTagInfo);
    EXPECT_EQ(ReadText(mBase + ".log"), "[0 (0)] Info: after\n");
    EXPECT_EQ(ReadFile(mBase + ".idx"), Record(0, 20, 17));
    // The editor's view does not pick up the player's line by itself; recomputing the filter reads
    // the files again.
    Debug().RecomputeLogFilter();
    EXPECT_EQ(VisibleLines(Debug()), std::vector<std::string>{"[0 (0)] Info: after"});
}

TEST_F(DebugManagerTest, TagMaskHidesLinesThatTheFilesStillHold)
{
    Debug().SetDebugFileName(mBase.c_str());
    // The mask has one bit per tag, at the tag's own number. Here all bits but the idle one are
    // set.
    Debug().SetLogFilter(~(uint64_t(1) << KS::kDebugTagIdle));
    Debug().LogEvent("waiting", KS::kDebugTagIdle);
    Debug().LogEvent("clicked", KS::kDebugTagClick);
    Debug().LogEvent("waiting again", KS::kDebugTagIdle);

    EXPECT_EQ(VisibleLines(Debug()), std::vector<std::string>{"[0 (0)] Click: clicked"});
    EXPECT_EQ(Debug().GetTotalLogCount(), 3);
    // Position 0 of the view is record 1 of the files, because record 0 is hidden.
    EXPECT_EQ(Debug().GetTag(0), KS::kDebugTagClick);

    // Changing the mask rebuilds the view from the files, so lines that were hidden when they were
    // logged now appear.
    Debug().SetLogFilter(uint64_t(1) << KS::kDebugTagIdle);
    EXPECT_EQ(VisibleLines(Debug()),
              (std::vector<std::string>{"[0 (0)] Idle: waiting", "[0 (0)] Idle: waiting again"}));
}

TEST_F(DebugManagerTest, FilterTextIgnoresCaseAndRebuildsOnlyWhenItReallyChanges)
{
    Debug().SetDebugFileName(mBase.c_str());
    Debug().LogEvent("An ERROR here", KS::kDebugTagInfo);
    Debug().LogEvent("all fine", KS::kDebugTagInfo);
    Debug().SetLogFilterText("error");
    EXPECT_EQ(VisibleLines(Debug()), std::vector<std::string>{"[0 (0)] Info: An ERROR here"});
    Debug().LogEvent("another error", KS::kDebugTagInfo);
    Debug().LogEvent("no match", KS::kDebugTagInfo);
    // New lines are matched as they arrive: "another error" joins the one already shown and "no
    // match" stays out.
    EXPECT_EQ(Debug().GetVisibleLogCount(), 2);

    // A line only the files know of shows whether the view was rebuilt.
    StartPlayer().LogEvent("error from the game", KS::kDebugTagInfo);
    // The text differs only in case, so nothing is rebuilt: the count stays 2 although the files
    // now hold a third match, and the old spelling is kept.
    Debug().SetLogFilterText("ERROR");
    EXPECT_EQ(Debug().GetVisibleLogCount(), 2);
    EXPECT_STREQ(Debug().GetLogFilterText(), "error");
    // The text is matched against the whole line, label included. "Info: a" therefore finds three
    // lines, but not the game's, which reads "Info: error".
    Debug().SetLogFilterText("Info: a");
    EXPECT_EQ(VisibleLines(Debug()), (std::vector<std::string>{"[0 (0)] Info: An ERROR here", "[0 (0)] Info: all fine",
                                                               "[0 (0)] Info: another error"}));
    // Null counts as an empty text. The rebuild then shows all five records, the game's line among
    // them.
    Debug().SetLogFilterText(nullptr);
    EXPECT_EQ(Debug().GetVisibleLogCount(), 5);
    EXPECT_EQ(Debug().GetLineCount(), 5u);
}

TEST_F(DebugManagerTest, PagesServeTheirPositionsAndPageOneWins)
{
    Debug().SetDebugFileName(mBase.c_str());
    for (int i = 0; i < 6; ++i) {
        Debug().LogEvent(("old " + std::to_string(i)).c_str(), i % 2 == 0 ? KS::kDebugTagDrag : KS::kDebugTagHover);
    }
    // Page 0 takes positions 0 to 3 with old lines and keeps them through ClearLog, so the text of
    // an answer tells which page served it.
    Debug().PreloadRange(0, 0, 4);
    Debug().ClearLog();
    for (int i = 0; i < 6; ++i) {
        Debug().LogEvent(("new " + std::to_string(i)).c_str(), KS::kDebugTagFocus);
    }
    // Page 1 gets positions 2 to 5 with new lines. Positions 0 and 1 are left to page 0, while 2
    // and 3 are in both and must come from page 1.
    Debug().PreloadRange(1, 2, 10);  // runs past the four... six visible lines
    Debug().PreloadRange(2, 0, 6);   // no such page
    Debug().PreloadRange(-1, 0, 6);

    struct Case {
        int32_t position;
        const char* text;
        KS::DebugTag tag;
    };
    const Case cases[] = {
        {0, "[0 (0)] Drag: old 0", KS::kDebugTagDrag},
        {1, "[0 (0)] Hover: old 1", KS::kDebugTagHover},
        {2, "[0 (0)] Focus: new 2", KS::kDebugTagFocus},  // both pages hold it
        {3, "[0 (0)] Focus: new 3", KS::kDebugTagFocus},
        {5, "[0 (0)] Focus: new 5", KS::kDebugTagFocus},
        {6, "Log index out of bounds", KS::kDebugTagNone},
        {-1, "Log index out of bounds", KS::kDebugTagNone},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(Debug().GetLog(c.position), c.text) << c.position;
        EXPECT_EQ(Debug().GetTag(c.position), c.tag) << c.position;
    }

    // A range starting before 0 still maps line k to position k.
    Debug().PreloadRange(1, -3, 2);
    // Position 1 now comes from page 1. That page no longer holds position 3, so the next check
    // falls back to the old line in page 0.
    EXPECT_STREQ(Debug().GetLog(1), "[0 (0)] Focus: new 1");
    EXPECT_STREQ(Debug().GetLog(3), "[0 (0)] Hover: old 3");
}

TEST_F(DebugManagerTest, ErrorLinesBreakWhenBreakOnErrorIsSet)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::pausePlayer, &CountPlayerPause);
    KS::HostCallbacks::Set(&KS::HostCallbacks::pauseActions, &RecordPausedPool);
    struct Case {
        const char* name;
        bool breakOnError;
        KS::DebugTag tag;
        bool withFiles;
        const char* filterText;
        uint64_t mask;
        int breaks;
    };
    // Only the tag and the flag decide whether a line breaks. Missing files, the filter text and a
    // mask of 0 may hide the line but must not hold the break back.
    const Case cases[] = {
        {"error without files", true, KS::kDebugTagError, false, "", ~uint64_t(0), 1},
        {"error with files", true, KS::kDebugTagError, true, "", ~uint64_t(0), 1},
        {"error hidden by the filter text", true, KS::kDebugTagError, true, "nothing like it", ~uint64_t(0), 1},
        {"error hidden by the tag mask", true, KS::kDebugTagError, true, "", 0, 1},
        {"flag off", false, KS::kDebugTagError, true, "", ~uint64_t(0), 0},
        {"not an error", true, KS::kDebugTagInfo, true, "", ~uint64_t(0), 0},
    };
    for (const Case& c : cases) {
        // Each case gets a new root, so flag, mask and filter text do not carry over to the next
        // one.
        ScratchRoot root;
        KS::DebugManager& debug = root.Debug();
        if (c.withFiles) {
            debug.SetDebugFileName(mBase.c_str());
        }
        debug.SetLogFilter(c.mask);
        debug.SetLogFilterText(c.filterText);
        debug.SetBreakOnError(c.breakOnError);
        sPlayerPauses = 0;
        sPausedPools.clear();
        debug.LogEvent("** Something failed", c.tag);
        EXPECT_EQ(sPlayerPauses, c.breaks) << c.name;
        // Expects the root's own pool once for a break and an empty list for none, so pausing
        // another root would fail here.
        EXPECT_EQ(sPausedPools, std::vector<int32_t>(size_t(c.breaks), root.Pool())) << c.name;
    }

    // Break itself works without any callback installed.
    KS::HostCallbacks::Set(&KS::HostCallbacks::pausePlayer, nullptr);
    KS::HostCallbacks::Set(&KS::HostCallbacks::pauseActions, nullptr);
    Debug().Break();
}

TEST_F(DebugManagerTest, ClearLogEmptiesFilesAndViewAndRefreshesTheEditor)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::refreshEditor, &CountRefresh);
    Debug().SetDebugFileName(mBase.c_str());
    Debug().LogEvent("one", KS::kDebugTagInfo);
    Debug().LogEvent("two", KS::kDebugTagInfo);
    Debug().ClearLog();
    EXPECT_EQ(sRefreshes, 0);  // no editor yet
    EXPECT_EQ(Debug().GetVisibleLogCount(), 0);
    EXPECT_EQ(Debug().GetLineCount(), 0u);
    // The files are emptied, not removed: file_size would throw for a file that does not exist.
    EXPECT_EQ(std::filesystem::file_size(mBase + ".log"), 0u);
    EXPECT_EQ(std::filesystem::file_size(mBase + ".idx"), 0u);

    KS::Handle<KS::Editor> editor(KS::ObjectTracker::GetInstance()->CreateObject<KS::Editor>(mEditorRoot->Pool()));
    Debug().SetEditor(editor);
    Debug().LogEvent("three", KS::kDebugTagInfo);
    Debug().ClearLog();
    EXPECT_EQ(sRefreshes, 1);
    EXPECT_EQ(Debug().GetTotalLogCount(), 0);

    // Clearing without a file name touches no file.
    ScratchRoot other;
    other.Debug().ClearLog();
    EXPECT_EQ(other.Debug().GetTotalLogCount(), 0);
}

TEST_F(DebugManagerTest, DuplicateCopiesSettingsButNotTheView)
{
    KS::HostCallbacks::Set(&KS::HostCallbacks::refreshEditor, &CountRefresh);
    KS::Handle<KS::Editor> editor(KS::ObjectTracker::GetInstance()->CreateObject<KS::Editor>(mEditorRoot->Pool()));
    Debug().SetEditor(editor);
    Debug().SetDebugFileName(mBase.c_str());
    Debug().SetBreakOnError(true);
    Debug().LogEvent("visible", KS::kDebugTagInfo);
    Debug().LogEvent("hidden", KS::kDebugTagIdle);
    Debug().SetLogFilter(~(uint64_t(1) << KS::kDebugTagIdle));
    Debug().SetLogFilterText("vis");

    KS::DebugManager& player = StartPlayer();
    EXPECT_TRUE(player.GetBreakOnError());
    EXPECT_EQ(player.GetLogFilter(), ~(uint64_t(1) << KS::kDebugTagIdle));
    // The line count is copied along with the settings although the view starts empty, because
    // both records are in the shared files.
    EXPECT_EQ(player.GetLineCount(), 2u);
    ASSERT_TRUE(player.GetLogPath().Valid());
    ASSERT_TRUE(player.GetIndexPath().Valid());
    EXPECT_STREQ(player.GetLogPath()->CString(), (mBase + ".log").c_str());
    EXPECT_STREQ(player.GetIndexPath()->CString(), (mBase + ".idx").c_str());
    // Strings of the player's own pool, so they go with the player.
    EXPECT_EQ(player.GetLogPath()->GetPool(), mPlayerRoot->Pool());
    // Handles compare by object, not by text: the paths read the same, yet the player must hold
    // strings of its own.
    EXPECT_FALSE(player.GetLogPath().Equal(Debug().GetLogPath()));

    // The filter text belongs to the view, so "vis" stays behind while the tag mask above is taken
    // over.
    EXPECT_STREQ(player.GetLogFilterText(), "");
    EXPECT_EQ(player.GetVisibleLogCount(), 0);
    player.ClearLog();
    EXPECT_EQ(sRefreshes, 0);  // a player's manager has no editor

    // A source without paths leaves the copy's own.
    ScratchRoot bare;
    player.Duplicate(bare.DebugHandle());
    EXPECT_FALSE(player.GetBreakOnError());
    EXPECT_STREQ(player.GetLogPath()->CString(), (mBase + ".log").c_str());
    player.SetLogFilter(5);
    // An empty handle changes nothing, so the mask set just before is still 5.
    player.Duplicate(KS::Handle<KS::DebugManager>());
    EXPECT_EQ(player.GetLogFilter(), 5u);
}

TEST_F(DebugManagerTest, DamagedIndexIsReadWithinBoundsAndAppendedToAligned)
{
    Debug().SetDebugFileName(mBase.c_str());
    WriteFile(mBase + ".log", {'h', 'i', '\n'});
    Bytes index = Record(uint64_t(1) << 62, 3, KS::kDebugTagInfo);  // past the log's end
    Append(index, Record(0, 0, KS::kDebugTagInfo));                 // no length
    Append(index, Record(0, 3, 200));                               // a tag with no mask bit
    Append(index, Record(0, 65535, KS::kDebugTagInfo));             // longer than any line
    Append(index, {1, 2, 3, 4, 5});                                 // torn record
    WriteFile(mBase + ".idx", index);

    // The index is 4 * 12 + 5 = 53 bytes long, and only its four whole records count.
    EXPECT_EQ(Debug().GetTotalLogCount(), 4);
    EXPECT_STREQ(Debug().GetLogTextAbsolute(0), "");
    EXPECT_STREQ(Debug().GetLogTextAbsolute(1), "");
    // Record 2 covers exactly the three bytes of the log, and its last one, the line break, is
    // left off. Record 3 claims far more than there is, so it gives all three bytes, line break
    // included.
    EXPECT_STREQ(Debug().GetLogTextAbsolute(2), "hi");
    EXPECT_STREQ(Debug().GetLogTextAbsolute(3), "hi\n");
    EXPECT_EQ(Debug().GetLogTagAbsolute(2), KS::DebugTag(200));

    Debug().RecomputeLogFilter();
    // Records 0, 1 and 3 are listed, even though the first two have no text to show.
    EXPECT_EQ(Debug().GetVisibleLogCount(), 3);  // the tag without a bit stays hidden
    Debug().SetLogFilterText("h");
    // Records 0 and 1 read as empty and cannot match, which leaves record 3.
    EXPECT_EQ(Debug().GetVisibleLogCount(), 1);

    // The torn tail goes, so the new record is number 4 and reads back.
    Debug().SetLogFilterText("");
    Debug().LogEvent("fresh", KS::kDebugTagInfo);
    // The five stray bytes are dropped before the append: 48 + 12 = 60, not 65. Otherwise the new
    // record would not start at a multiple of 12 and could not be found by its number.
    EXPECT_EQ(std::filesystem::file_size(mBase + ".idx"), 5u * 12u);
    EXPECT_STREQ(Debug().GetLogTextAbsolute(4), "[0 (0)] Info: fresh");
    EXPECT_EQ(Debug().GetLineCount(), 5u);
}

TEST_F(DebugManagerTest, DesignerErrorsGoToTheRootsLogUnderError)
{
    Debug().SetDebugFileName(mBase.c_str());
    // The pool number alone leads to the root's manager; the message is formatted in printf style
    // and logged under the error tag.
    KS::DebugManager::ReportDesignerError(mEditorRoot->Pool(), "** Reference \"%s\" failed: %d", "list:x", 7);
    EXPECT_EQ(ReadText(mBase + ".log"), "[0 (0)] Error: ** Reference \"list:x\" failed: 7\n");
    EXPECT_EQ(Debug().GetLogTagAbsolute(0), KS::kDebugTagError);

    // Roots without a debug log, and pools without a root, take nothing.
    ScratchRoot standalone(false);
    KS::DebugManager::ReportDesignerError(standalone.Pool(), "** lost %d", 1);
    KS::DebugManager::ReportDesignerError(987654, "** lost %d", 2);
    EXPECT_FALSE(KS::DebugManager::FindForPool(standalone.Pool()).Valid());
    // Neither of the two lost messages ended up in the editor root's log.
    EXPECT_EQ(Debug().GetTotalLogCount(), 1);
}

TEST_F(DebugManagerTest, SamplesCarryTheRootsFrameAndOutOfRangeFramesAreNull)
{
    std::vector<KS::ProfileSample>* samples = nullptr;
    EXPECT_FALSE(Debug().GetSamples(0, &samples));
    EXPECT_EQ(samples, nullptr);

    // Two frames bring the root to frame 2. The sample must carry that number, although its frame
    // is the first one kept.
    mEditorRoot->Time().NextFrame();
    mEditorRoot->Time().NextFrame();
    Debug().StartFrame();
    Debug().PushSample("Physics");
    Debug().PopSample();
    Debug().EndFrame();

    // The argument is an index into the kept frames, not a frame number. With one frame kept, 0 is
    // the only valid index, so 1 and -1 fail.
    ASSERT_TRUE(Debug().GetSamples(0, &samples));
    ASSERT_EQ(samples->size(), 1u);
    EXPECT_EQ((*samples)[0].frame, 2);
    EXPECT_STREQ((*samples)[0].name, "Physics");
    EXPECT_EQ(Debug().GetKeptFrameCount(), 1);
    EXPECT_FALSE(Debug().GetSamples(1, &samples));
    EXPECT_FALSE(Debug().GetSamples(-1, &samples));
}

} // namespace
