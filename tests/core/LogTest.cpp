/*
 * Checks the text that reaches the host's log and error callbacks: the file and line prefix, the
 * cut of long messages and the wording of failed assertions. The fixture installs callbacks that
 * append each line to one of two global lists, which it empties before each test, and removes them
 * afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/HostCallbacks.h"
#include "core/Log.h"

namespace {

std::vector<std::string> sLogLines;
std::vector<std::string> sErrorLines;

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sLogLines.clear();
        sErrorLines.clear();
        // The lambdas capture nothing, so they convert to plain function pointers; that is why the
        // lines go to globals.
        KS::HostCallbacks::SetLog([](const char* line) { sLogLines.emplace_back(line); },
                            [](const char* line) { sErrorLines.emplace_back(line); });
    }
    void TearDown() override { KS::HostCallbacks::SetLog(nullptr, nullptr); }
};

TEST(FileNameFromPath, TakesThePartAfterTheLastSeparator)
{
    struct Case {
        const char* path;
        const char* name;
    };
    // Both kinds of slash count, and the last one wins whichever it is. A path that ends in a
    // separator gives an empty name.
    const Case cases[] = {
        {"/a/b/File.cpp", "File.cpp"}, {"a/b\\c.cpp", "c.cpp"}, {"c:\\x/y.cpp", "y.cpp"},
        {"plain.cpp", "plain.cpp"},    {"", ""},                {"dir/", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(KS::FileNameFromPath(c.path), c.name) << c.path;
    }
}

TEST_F(LogTest, LinesCarryBaseNameAndLine)
{
    KS::LogMessage("Loading of asset failed: %s", "/src/AssetDatabase.cpp", 42, "a.png");
    KS::LogError("bad %d", "x\\y\\Z.cpp", 7, 3);
    KS::LogMessage("empty path", "", 1);
    ASSERT_EQ(sLogLines.size(), 2u);
    EXPECT_EQ(sLogLines[0], "AssetDatabase.cpp:42: Loading of asset failed: a.png");
    EXPECT_EQ(sLogLines[1], ":1: empty path");
    ASSERT_EQ(sErrorLines.size(), 1u);
    EXPECT_EQ(sErrorLines[0], "Z.cpp:7: bad 3");
}

TEST_F(LogTest, LongMessagesAreCutToTheLineBuffer)
{
    std::string longText(5000, 'x');
    KS::LogMessage("%s", "f.cpp", 1, longText.c_str());
    KS::LogError("%s", "f.cpp", 1, longText.c_str());
    ASSERT_EQ(sLogLines.size(), 1u);
    // The prefix "f.cpp:1: " takes 9 characters of the limit, leaving 2038 for the text here and
    // 1014 in the shorter error line.
    EXPECT_EQ(sLogLines[0].size(), 2047u);
    ASSERT_EQ(sErrorLines.size(), 1u);
    EXPECT_EQ(sErrorLines[0].size(), 1023u);
}

TEST_F(LogTest, AssertionsReportOnlyWhenFalse)
{
    KS::Assert(true, "fine", "a/b.cpp", 3);
    KS::AssertWarning(true, "fine", "a/b.cpp", 3);
    EXPECT_TRUE(sLogLines.empty());
    EXPECT_TRUE(sErrorLines.empty());

    KS::Assert(false, "count %d", "a/b.cpp", 3, 9);
    KS::AssertWarning(false, "soft", "a/c.cpp", 4);
    // A failed Assert goes to the error callback, a failed AssertWarning to the log callback.
    ASSERT_EQ(sErrorLines.size(), 1u);
    EXPECT_EQ(sErrorLines[0], "ASSERT FAILED: count 9 (b.cpp:3)");
    ASSERT_EQ(sLogLines.size(), 1u);
    EXPECT_EQ(sLogLines[0], "WARNING ASSERT: soft (c.cpp:4)");
}

TEST_F(LogTest, MacrosPassThisFileAndLine)
{
    KS_LOG("plain");
    KS_ERROR("value %d", 5);
    ASSERT_EQ(sLogLines.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(sLogLines[0].rfind("LogTest.cpp:", 0), 0u);
    EXPECT_NE(sLogLines[0].find(": plain"), std::string::npos);
    ASSERT_EQ(sErrorLines.size(), 1u);
    EXPECT_NE(sErrorLines[0].find(": value 5"), std::string::npos);
}

} // namespace
