/*
 * Checks that KS::FoldedLogWindow finds a text in a log line, ignoring case, exactly when the line
 * read on its own and searched with ContainsIgnoreCase does. The fixture writes a random log,
 * reads back its records and keeps each line's text under the same index. The tests then put the
 * records to one window in file order, shuffled, reversed and with damaged offsets or lengths.
 */
#include "core/FoldedLogWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "core/StringObject.h"

namespace {

// A log past one window, lines of every length up to the longest, so lines straddle window ends.
class FoldedLogWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid());
        ASSERT_TRUE(mFiles.Open((mFolder / "log.idx").c_str(), (mFolder / "log.log").c_str()));
        // A fixed seed gives the same log on every run, so a record number in a failure message
        // can be looked up again.
        std::mt19937 random(7);
        const char* const words[] = {"Door", "DOOR", "lamp", "LaMp", "key", "[", "]", "Oil", " ", "d", "oor"};
        size_t written = 0;
        while (written < FoldedLogWindow::kWindowSize * 5 / 4) {
            std::string line;
            // About one line in five has up to 1022 characters and the rest up to 59, before the
            // newline. A length of 0 gives a line that is only a newline.
            const size_t length = random() % 5 == 0 ? random() % 1023 : random() % 60;
            while (line.size() < length) {
                line += words[random() % std::size(words)];
            }
            line.resize(length);
            line += '\n';
            ASSERT_GE(mFiles.Append(line.data(), uint16_t(line.size()), 17), 0);
            written += line.size();
        }
        mRecords.resize(mFiles.GetRecordCount());
        ASSERT_EQ(mFiles.ReadRecords(0, mRecords.data(), mRecords.size()), mRecords.size());
        for (const KS::DebugLogFiles::Record& record : mRecords) {
            mLines.push_back(Read(record));
        }
    }
    KS::Handle<KS::StringObject> Read(const KS::DebugLogFiles::Record& record) const
    {
        char line[KS::DebugLogFiles::kMaxLineLength];
        const size_t length = mFiles.ReadText(record, line);
        // Also the reference for damaged records: the length ReadText returns decides how much
        // text counts, not the length the record claims.
        KS::Handle<KS::StringObject> read = KS::StringObject::CreateFromCString("", 0);
        read->Set(line, 0, length);
        return read;
    }
    // The records in the order given, each against what its line read on its own says.
    void ExpectAsReference(const std::vector<size_t>& order, const char* text) const
    {
        // One window serves the whole order, so anything it keeps from one record is still there
        // for the next, and stale contents show up as a wrong answer.
        KS::FoldedLogWindow window(text);
        size_t matches = 0;
        for (size_t i : order) {
            const bool expected = mLines[i]->ContainsIgnoreCase(text);
            ASSERT_EQ(window.LineContains(mFiles, mRecords[i]), expected) << '"' << text << "\" record " << i;
            matches += expected ? 1 : 0;
        }
        // A line's one newline is its last character, so "door\nlamp" can match only if the search
        // runs on into the next line. The other texts must match somewhere, or the comparison
        // would prove little.
        if (std::string(text) != "door\nlamp") {
            EXPECT_GT(matches, 0u) << text;
        }
    }

    using FoldedLogWindow = KS::FoldedLogWindow;
    TempFolder mFolder;
    KS::DebugLogFiles mFiles;
    std::vector<KS::DebugLogFiles::Record> mRecords;
    std::vector<KS::Handle<KS::StringObject>> mLines;  // each record's text, read on its own
};

TEST_F(FoldedLogWindowTest, AnswersAsEachLineReadAloneInFileOrderAndOutOfIt)
{
    ASSERT_GT(mRecords.size(), 1000u);
    std::vector<size_t> order(mRecords.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // "lamp oil" and "keydoor" arise only where several words of the list meet, in whatever case
    // they were written.
    for (const char* text : {"DOOR", "lamp oil", "keydoor", "door\nlamp"}) {
        ExpectAsReference(order, text);
    }
    // A damaged index may point anywhere, in any order.
    std::vector<size_t> shuffled = order;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    ExpectAsReference(shuffled, "LAMP");
    ExpectAsReference(std::vector<size_t>(order.rbegin(), order.rend()), "oor");
}

TEST_F(FoldedLogWindowTest, DamagedRecordsHoldNothingOrWhatTheLogHasThere)
{
    // In turn: an offset far past the end, an empty line, a negative offset, a length of 65535
    // from the start, an offset whose end overflows int64_t, the intact last record, and that
    // record stretched past the end of the log.
    const std::vector<KS::DebugLogFiles::Record> damaged = {
        {int64_t(1) << 62, 3, 17}, {0, 0, 17}, {-5, 10, 17}, {0, 65535, 17}, {INT64_MAX, 2, 17}, mRecords.back(),
        {mRecords.back().offset, 65535, 17}};
    for (const char* text : {"door", "\n", "d"}) {
        KS::FoldedLogWindow window(text);
        for (size_t i = 0; i < damaged.size(); ++i) {
            EXPECT_EQ(window.LineContains(mFiles, damaged[i]), Read(damaged[i])->ContainsIgnoreCase(text))
                << text << " " << i;
        }
    }
}

} // namespace
