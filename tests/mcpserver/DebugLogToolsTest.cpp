/*
 * Writes debug logs to disk, points the editor at them and compares the get_log tool's replies
 * with answers worked out from the same lines. UseLog stores the lines both in the log files and
 * in mLines; Newest and Range then pick indices as paging and windowing should, and Answer turns
 * those indices into the expected JSON text. A log must therefore be set up before Answer or
 * Newest is used. Further tests cover an empty log, a character cut in half and a damaged index
 * record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/DebugLogCommands.h"
#include "core/DebugLogFiles.h"
#include "mcpserver/ClientToolsFixture.h"

namespace KS {

namespace {

struct Line {
    int tag;
    std::string text;
};

// A log the test writes, and what an agent should read of it.
class DebugLogToolsTest : public ClientToolsFixture {
protected:
    // More lines than the default page of 200 and than a window's widest reach of 1000 to either
    // side, so both bounds can show.
    static constexpr int kLines = 1200;
    // Tag numbers by line, and their names as the log writes them.
    static constexpr int kTags[] = {2, 4, 16, 0, 11, 17, 3};
    static const char* TagName(int tag)
    {
        switch (tag) {
        case 2: return "Idle";
        case 3: return "Trigger";
        case 4: return "Click";
        case 11: return "Network Session Started";
        case 16: return "Error";
        case 17: return "Info";
        default: return "";
        }
    }

    // The log at base, with lines appended; the editor reads it from then on.
    void UseLog(const std::string& base, const std::vector<Line>& lines)
    {
        // The lines go in through the log's own writer, which is closed before the editor is given
        // the name, so the reader finds finished files. The size is passed as 16 bits, so a line
        // with its newline must stay below 65536 bytes.
        DebugLogFiles files;
        ASSERT_TRUE(files.Open((base + ".idx").c_str(), (base + ".log").c_str()));
        for (const Line& line : lines) {
            const std::string bytes = line.text + "\n";
            ASSERT_GE(files.Append(bytes.data(), uint16_t(bytes.size()), uint16_t(line.tag)), 0);
        }
        files.Close();
        SetDebugFileName(base.c_str());
        mLines = lines;
    }
    void UseSampleLog()
    {
        std::vector<Line> lines;
        for (int index = 0; index < kLines; ++index) {
            const int tag = kTags[index % 7];
            std::string text = "[" + std::to_string(index) + " (0.5)] ";
            text += tag == 0 ? "" : std::string(TagName(tag)) + ": ";
            text += "line " + std::to_string(index) + (index % 5 == 0 ? " Error here" : "");
            lines.push_back({tag, text});
        }
        UseLog((mFolder / "test log").string(), lines);
    }
    // The answer for these lines of the log, in this order.
    std::string Answer(const std::vector<int>& indices) const
    {
        // Starts as an array so that no lines give [] and not null. The reply is compared as text,
        // so its layout must match this dump too.
        mcp::json entries = mcp::json::array();
        for (int index : indices) {
            entries.push_back({{"index", index}, {"tag", TagName(mLines[index].tag)}, {"message", mLines[index].text}});
        }
        return mcp::json({{"entries", entries}, {"totalLog", mLines.size()}}).dump();
    }
    // The newest count lines before start whose tag is one of tags and whose text holds the word, oldest first.
    std::vector<int> Newest(int count, const std::vector<int>& tags, int start = kLines, const char* word = "") const
    {
        std::vector<int> taken;
        for (int index = start - 1; index >= 0 && int(taken.size()) < count; --index) {
            const bool tagged = std::find(tags.begin(), tags.end(), mLines[index].tag) != tags.end();
            if (tagged && mLines[index].text.find(word) != std::string::npos) {
                taken.insert(taken.begin(), index);
            }
        }
        return taken;
    }
    // Both ends are included; a last below first gives no indices.
    static std::vector<int> Range(int first, int last)
    {
        std::vector<int> indices;
        for (int index = first; index <= last; ++index) {
            indices.push_back(index);
        }
        return indices;
    }

    std::vector<Line> mLines;
};

// Idle (2) and Network Session Started (11) are absent, so a call without tags must skip those
// lines.
const std::vector<int> kShown = {0, 3, 4, 16, 17};  // the default mask's tags among the log's

} // namespace

TEST_F(DebugLogToolsTest, AnEmptyLogHasNoEntries)
{
    UseLog((mFolder / "empty log").string(), {});
    EXPECT_EQ(Text(Call("get_log")), R"({"entries":[],"totalLog":0})");
}

TEST_F(DebugLogToolsTest, PagesAndWindowsReadTheWholeLog)
{
    UseSampleLog();
    struct Case {
        mcp::json arguments;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {mcp::json::object(), Newest(200, kShown)},
        {{{"limit", 0}}, Newest(1, kShown)},
        {{{"limit", -3}}, Newest(1, kShown)},
        {{{"limit", 5000}}, Newest(1000, kShown)},
        {{{"limit", 2.9}}, Newest(2, kShown)},
        {{{"tags", {"Idle"}}}, Newest(200, {2})},
        {{{"tags", {"Idle", "Network Session Started"}}, {"limit", 3}}, Newest(3, {2, 11})},
        {{{"tags", mcp::json::array()}}, {}},
        {{{"tags", "Error"}}, Newest(200, kShown)},
        {{{"tags", {"error"}}}, {}},
        {{{"tags", {"Click", "Nothing"}}, {"text", "ERROR"}}, Newest(200, {4}, kLines, "Error")},
        {{{"text", "ERROR"}, {"limit", 1000}}, Newest(1000, kShown, kLines, "Error")},
        {{{"beforeIndex", 5000}}, Newest(200, kShown)},
        {{{"beforeIndex", 10}, {"limit", 4}}, Newest(4, kShown, 10)},
        {{{"beforeIndex", 0}}, {}},
        {{{"beforeIndex", -7}}, {}},
        {{{"aroundIndex", 3}}, Range(0, 28)},
        {{{"aroundIndex", 3}, {"radius", 25}, {"tags", mcp::json::array()}, {"limit", 1}}, Range(0, 28)},
        {{{"aroundIndex", 3}, {"radius", -1}}, {3}},
        {{{"aroundIndex", 1198}, {"radius", 4}}, Range(1194, 1199)},
        {{{"aroundIndex", 1100}, {"radius", 1000000}}, Range(100, 1199)},
        {{{"aroundIndex", 1205}, {"radius", 5}}, {}},
        {{{"aroundIndex", 1099511627776ll}, {"radius", 1000000}}, {}},
        {{{"aroundIndex", -1099511627776ll}, {"radius", 1000000}}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments.dump());
        const mcp::json reply = Call("get_log", test.arguments);
        EXPECT_FALSE(IsError(reply));
        EXPECT_EQ(Text(reply), Answer(test.lines));
    }
    // Unlike tags of the wrong type, a limit given as a string is an error, reported with the JSON
    // library's own message.
    const mcp::json wrong = Call("get_log", {{"limit", "5"}});
    EXPECT_TRUE(IsError(wrong));
    EXPECT_EQ(Text(wrong), "INTERNAL_ERROR: [json.exception.type_error.302] type must be number, but is string");
}

TEST_F(DebugLogToolsTest, ALineCutInsideACharacterIsAnsweredWithAReplacement)
{
    // Cut at the 1023 bytes a line holds: the first byte of "é" ends it.
    const std::string cut = "[1 (0)] Info: " + std::string(1023 - 15, 'a') + "\xC3";
    UseLog((mFolder / "cut log").string(), {{17, "[0 (0)] Info: caf\xC3\xA9"}, {17, cut}});
    // The reply is parsed and not compared through Answer, whose dump would throw on the broken
    // UTF-8 held in mLines.
    const mcp::json reply = Call("get_log");
    ASSERT_FALSE(IsError(reply)) << Text(reply);
    const mcp::json answer = mcp::json::parse(Text(reply));
    EXPECT_EQ(answer["entries"][0]["message"], "[0 (0)] Info: caf\xC3\xA9");
    // Only the stray byte turns into U+FFFD; the text before it must arrive unchanged.
    EXPECT_EQ(answer["entries"][1]["message"], cut.substr(0, cut.size() - 1) + "\xEF\xBF\xBD");
}

TEST_F(DebugLogToolsTest, ADamagedIndexRecordReadsAsAnEmptyLineAndSpoilsNoOther)
{
    UseLog((mFolder / "damaged log").string(), {{17, "[0 (0)] Info: first"}, {17, "[1 (0)] Info: second"}});
    // A third record whose offset points far past the log's end.
    std::ofstream index(mFolder / "damaged log.idx", std::ios::binary | std::ios::app);
    const uint8_t record[12] = {0, 0, 0, 0, 0, 1, 0, 0, 6, 0, 17, 0};
    index.write(reinterpret_cast<const char*>(record), sizeof(record));
    // Closed before the call so the record has reached the file. The editor was given the log's
    // name earlier and must still count this later record.
    index.close();
    // What the damaged record should read as: its tag kept, its text empty.
    mLines.push_back({17, ""});
    const std::vector<int> all = {0, 1, 2};
    EXPECT_EQ(Text(Call("get_log", {{"aroundIndex", 1}, {"radius", 1}})), Answer(all));
    // "Info" holds an o in both good lines. The empty line can't match, yet it still counts in
    // totalLog, which stays 3.
    EXPECT_EQ(Text(Call("get_log", {{"text", "o"}})), Answer({0, 1}));
}

} // namespace KS
