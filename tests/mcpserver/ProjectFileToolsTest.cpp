/*
 * Checks a project's file listing and file reads by sending requests through the fixture and
 * comparing the replies, errors included, with exact expected text. The listing is a snapshot: a
 * new file shows up after RefreshListing, and a file deleted later is still known to it, so the
 * order of writing, refreshing and requesting decides which answer a test gets. The glob matcher
 * and the UTF-8 helpers are also tested directly at the end, without a project.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mcpserver/CatalogueFixture.h"
#include "mcpserver/ProjectFileTools.h"
#include "mcpserver/Utf8Text.h"

#include <sys/stat.h>

namespace KS {

namespace {

// The sample's copy with a folder of the agent's test files beside its own.
class ProjectFileToolsTest : public CatalogueFixture {
protected:
    // The paging test counts on exactly these eleven files, so adding one here changes its totals
    // and offsets.
    void SetUp() override
    {
        std::filesystem::create_directories(mProject + "Agent/sub");
        Write("Agent/hero.PNG", "png");
        Write("Agent/a.png", "png");
        Write("Agent/ab.png", "png");
        Write("Agent/sub/deep.png", "png");
        Write("Agent/good.txt", "h\xc3\xa9llo");
        Write("Agent/bad.txt", "\xff");
        Write("Agent/empty.txt", "");
        Write("Agent/data.csv", "a,b\n");
        Write("Agent/data.json", "{}");
        // With the two bytes of data.json, the lengths 1, 2 and 3 cover the three base64 endings:
        // two padding signs, one and none.
        Write("Agent/one.bin", "x");
        Write("Agent/three.bin", "xyz");
        RefreshListing();
    }

    void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(mProject + path, std::ios::binary) << bytes;
    }
    // The page a get_project_files call answers.
    mcp::json Files(const mcp::json& arguments)
    {
        // The tool's JSON travels as a string inside the reply, hence the second parse below. The
        // check is an EXPECT because gtest's ASSERT forms need a void function.
        const mcp::json reply = Call("get_project_files", arguments);
        EXPECT_FALSE(IsError(reply)) << reply.dump();
        return mcp::json::parse(Text(reply));
    }
    static std::vector<std::string> Uris(const mcp::json& page)
    {
        std::vector<std::string> uris;
        for (const mcp::json& file : page["files"]) {
            uris.push_back(file["uri"]);
        }
        return uris;
    }
    mcp::json Read(const std::string& uri) { return Request("resources/read", {{"uri", uri}}); }
};

} // namespace

TEST_F(ProjectFileToolsTest, GlobsAndMimePrefixesFilterTheListing)
{
    struct Case {
        mcp::json arguments;
        std::vector<std::string> uris;
    };
    const Case cases[] = {
        {{{"glob", "Agent/*.png"}}, {"file://Agent/a.png", "file://Agent/ab.png", "file://Agent/sub/deep.png"}},
        {{{"glob", "Agent/?.png"}}, {"file://Agent/a.png"}},
        {{{"glob", "Agent/*.PNG"}}, {"file://Agent/hero.PNG"}},
        {{{"glob", "agent/*"}}, {}},
        {{{"glob", "Agent/*"}, {"mimeType", "text/"}},
         {"file://Agent/bad.txt", "file://Agent/data.csv", "file://Agent/empty.txt", "file://Agent/good.txt"}},
        {{{"glob", "Agent/*"}, {"mimeType", "image"}},
         {"file://Agent/a.png", "file://Agent/ab.png", "file://Agent/sub/deep.png"}},
        {{{"glob", "Agent/*"}, {"mimeType", "application/octet-stream"}},
         {"file://Agent/data.json", "file://Agent/hero.PNG", "file://Agent/one.bin", "file://Agent/three.bin"}},
    };
    for (const Case& c : cases) {
        const mcp::json page = Files(c.arguments);
        std::vector<std::string> uris = Uris(page);
        // The expected lists are in byte order, where '.' comes before 'b' and so a.png before
        // ab.png; sorting keeps the check independent of the listing's order.
        std::sort(uris.begin(), uris.end());
        EXPECT_EQ(uris, c.uris) << c.arguments.dump();
        EXPECT_EQ(page["totalMatches"], c.uris.size()) << c.arguments.dump();
    }
    const mcp::json png = Files({{"glob", "Agent/a.png"}});
    // Comparing the dumped text also fixes the order of the keys and shows that a page holding the
    // last match has no nextOffset.
    EXPECT_EQ(png.dump(),
              R"({"totalMatches":1,"offset":0,"files":[{"uri":"file://Agent/a.png","name":"a.png","mimeType":"image/png"}]})");

    // Everything, folders never.
    const mcp::json all = Files({{"limit", 100000}});
    EXPECT_EQ(all["totalMatches"], all["files"].size());
    EXPECT_FALSE(all.contains("nextOffset"));
    for (const mcp::json& file : all["files"]) {
        EXPECT_NE(file["uri"].get<std::string>().back(), '/');
    }
    EXPECT_EQ(Files({{"glob", "*"}})["totalMatches"], all["totalMatches"]);
}

TEST_F(ProjectFileToolsTest, PagesFollowLimitAndOffset)
{
    const mcp::json first = Files({{"glob", "Agent/*"}, {"limit", 0}});
    EXPECT_EQ(first["totalMatches"], 11);
    EXPECT_EQ(first["files"].size(), 1u) << "limit 0 gives pages of one";
    EXPECT_EQ(first["nextOffset"], 1);
    // Starting at 1 and taking 4 of the 11 matches puts the next page at 1 + 4 = 5.
    const mcp::json next = Files({{"glob", "Agent/*"}, {"limit", 4}, {"offset", first["nextOffset"]}});
    EXPECT_EQ(next["offset"], 1);
    EXPECT_EQ(next["files"].size(), 4u);
    EXPECT_EQ(next["nextOffset"], 5);
    // An offset below zero is taken as 0 and one past the end gives an empty page; neither is an
    // error.
    EXPECT_EQ(Files({{"glob", "Agent/*"}, {"offset", -5}})["offset"], 0);
    const mcp::json beyond = Files({{"glob", "Agent/*"}, {"offset", 50}});
    EXPECT_TRUE(beyond["files"].empty());
    EXPECT_FALSE(beyond.contains("nextOffset"));
    // Offset 10 leaves the eleventh match alone on the page, and 10 + 1 reaches the total, so no
    // further page is offered.
    const mcp::json last = Files({{"glob", "Agent/*"}, {"offset", 10}});
    EXPECT_EQ(last["files"].size(), 1u);
    EXPECT_FALSE(last.contains("nextOffset"));
}

TEST_F(ProjectFileToolsTest, ReadsAnswerTextOrBlobAsTheFileHolds)
{
    // 0xc0 0xaf spells '/' in two bytes where one would do, and the next file holds U+D800, a
    // surrogate. Both follow the bit pattern of UTF-8, so a check of lead and continuation bytes
    // alone would let them through as text.
    Write("Agent/overlong.txt", "\xc0\xaf");
    Write("Agent/surrogate.txt", "\xed\xa0\x80");
    RefreshListing();
    struct Case {
        const char* uri;
        const char* content;
    };
    const Case cases[] = {
        {"file://Agent/good.txt", R"({"uri":"file://Agent/good.txt","mimeType":"text/plain","text":"h\u00e9llo"})"},
        {"Agent/good.txt", R"({"uri":"Agent/good.txt","mimeType":"text/plain","text":"h\u00e9llo"})"},
        {"file://Agent/bad.txt", R"({"uri":"file://Agent/bad.txt","mimeType":"text/plain","blob":"/w=="})"},
        {"file://Agent/empty.txt", R"({"uri":"file://Agent/empty.txt","mimeType":"text/plain","text":""})"},
        {"file://Agent/data.csv", R"({"uri":"file://Agent/data.csv","mimeType":"text/csv","text":"a,b\n"})"},
        {"file://Agent/data.json",
         R"({"uri":"file://Agent/data.json","mimeType":"application/octet-stream","blob":"e30="})"},
        {"file://Agent/one.bin", R"({"uri":"file://Agent/one.bin","mimeType":"application/octet-stream","blob":"eA=="})"},
        {"file://Agent/three.bin",
         R"({"uri":"file://Agent/three.bin","mimeType":"application/octet-stream","blob":"eHl6"})"},
        // Text the protocol's serialiser would refuse, failing the whole read.
        {"file://Agent/overlong.txt", R"({"uri":"file://Agent/overlong.txt","mimeType":"text/plain","blob":"wK8="})"},
        {"file://Agent/surrogate.txt",
         R"({"uri":"file://Agent/surrogate.txt","mimeType":"text/plain","blob":"7aCA"})"},
    };
    for (const Case& c : cases) {
        const mcp::json reply = Read(c.uri);
        ASSERT_TRUE(reply.contains("result")) << c.uri << " " << reply.dump();
        EXPECT_EQ(reply["result"]["contents"].size(), 1u);
        EXPECT_EQ(reply["result"]["contents"][0], mcp::json::parse(c.content)) << c.uri;
    }
    const mcp::json talk = Read("file://Talk.txt");
    EXPECT_TRUE(talk["result"]["contents"][0].contains("text"));
}

TEST_F(ProjectFileToolsTest, ReadsRefuseWhatIsNoFileOfTheProject)
{
    std::filesystem::create_directories(mTemp.Path() + "/Outside");
    std::ofstream(mTemp.Path() + "/Outside/secret.txt") << "secret";
    // Listed while it pointed inside; it now leads out of the project.
    std::filesystem::create_symlink(mProject + "Agent/good.txt", mProject + "Agent/link.txt");
    ASSERT_EQ(mkfifo((mProject + "Agent/pipe").c_str(), 0600), 0);
    // Refreshed before the link is swapped: the listing then knows link.txt as a file of the
    // project, and the refusal has to come from a check made at read time.
    RefreshListing();
    std::filesystem::remove(mProject + "Agent/link.txt");
    std::filesystem::create_symlink(mTemp.Path() + "/Outside/secret.txt", mProject + "Agent/link.txt");
    // A file above the bound, refused unread.
    std::filesystem::resize_file(std::filesystem::path(mProject + "Agent/three.bin"), (size_t(17) << 20));

    struct Case {
        mcp::json params;
        int code;
        const char* message;
    };
    // -32602 is JSON-RPC's code for invalid parameters and -32603 for an internal error; a listed
    // file that will not open gets the second. A uri must spell the path as listed:
    // Agent/sub/../a.png and Agent/./a.png lead to a real file and are still not found.
    const Case cases[] = {
        {mcp::json::object(), -32602, "USER_ERROR: Missing 'uri' parameter"},
        {{{"uri", "file://Agent"}}, -32602, "USER_ERROR: Resource not found: file://Agent"},
        {{{"uri", "file://"}}, -32602, "USER_ERROR: Resource not found: file://"},
        {{{"uri", "file://Agent/none.txt"}}, -32602, "USER_ERROR: Resource not found: file://Agent/none.txt"},
        {{{"uri", "file://Agent/link.txt"}}, -32602, "USER_ERROR: Resource not found: file://Agent/link.txt"},
        {{{"uri", "file://Agent/sub/../a.png"}}, -32602, "USER_ERROR: Resource not found: file://Agent/sub/../a.png"},
        {{{"uri", "file://Agent/./a.png"}}, -32602, "USER_ERROR: Resource not found: file://Agent/./a.png"},
        // Opened without blocking, refused on the descriptor: the main thread would wait at the open for ever.
        {{{"uri", "file://Agent/pipe"}}, -32603, "INTERNAL_ERROR: Failed to open resource: file://Agent/pipe"},
        {{{"uri", "file://Agent/three.bin"}}, -32602, "USER_ERROR: Resource too large: file://Agent/three.bin"},
    };
    for (const Case& c : cases) {
        const mcp::json reply = Request("resources/read", c.params);
        ASSERT_TRUE(reply.contains("error")) << c.params.dump() << " " << reply.dump();
        EXPECT_EQ(reply["error"]["code"], c.code) << c.params.dump();
        EXPECT_EQ(reply["error"]["message"], c.message) << c.params.dump();
    }
    std::filesystem::remove(mProject + "Agent/good.txt");
    const mcp::json gone = Read("file://Agent/good.txt");
    EXPECT_EQ(gone["error"]["code"], -32603);
    EXPECT_EQ(gone["error"]["message"], "INTERNAL_ERROR: Failed to open resource: file://Agent/good.txt")
        << "a file gone since the listing";
}

TEST_F(ProjectFileToolsTest, ResourceListingsAnswerEveryFile)
{
    const mcp::json listed = Request("resources/list");
    const mcp::json all = Files({{"limit", 100000}});
    EXPECT_EQ(listed["result"]["resources"], all["files"]);
    EXPECT_FALSE(listed["result"].contains("nextCursor"));
    // A cursor in the request, even a null one, brings an empty nextCursor in the answer; without
    // it the key is left out.
    const mcp::json cursor = Request("resources/list", {{"cursor", nullptr}});
    EXPECT_EQ(cursor["result"]["nextCursor"], "");
    EXPECT_EQ(Request("resources/templates/list")["result"].dump(), R"({"resourceTemplates":[]})");
}

TEST_F(ProjectFileToolsTest, ANameThatIsNotUtf8IsListedWithTheReplacementCharacter)
{
    Write("Agent/caf\xff.txt", "x");
    RefreshListing();
    const mcp::json listed = Request("resources/list");
    ASSERT_TRUE(listed.contains("result")) << listed.dump();
    const mcp::json& resources = listed["result"]["resources"];
    const std::string replaced = "caf\xef\xbf\xbd.txt";
    bool found = false;
    for (const mcp::json& resource : resources) {
        if (resource["name"] == replaced) {
            found = true;
            EXPECT_EQ(resource["uri"], "file://Agent/" + replaced);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(resources.size(), Files({{"limit", 100000}})["files"].size()) << "the rest of the list is answered";
    // The listed uri does not lead back to the file, whose name on disk holds 0xff, so reading it
    // finds nothing.
    EXPECT_EQ(Read("file://Agent/" + replaced)["error"]["message"],
              "USER_ERROR: Resource not found: file://Agent/" + replaced);
}

TEST_F(ProjectFileToolsTest, AGlobOfManyStarsOnALongPathIsAnsweredAtOnce)
{
    std::string folder = "Deep";
    for (int level = 0; level < 15; ++level) {
        folder += "/" + std::string(250, 'x');
    }
    std::filesystem::create_directories(mProject + folder);
    Write(folder + "/last.txt", "");
    RefreshListing();
    std::string glob;
    // The x's of the pattern find places among the 3,750 in the path, but its closing b cannot
    // match the end of last.txt, so the matcher has to give up on the whole.
    for (int star = 0; star < 30; ++star) {
        glob += "*x";
    }
    glob += "*b";
    // The full backtrack would try every star at every later place: longer than the test runs.
    EXPECT_EQ(Files({{"glob", glob}})["totalMatches"], 0);

    // Shows that the deep file is in the listing, without which the zero above would prove
    // nothing.
    EXPECT_EQ(Files({{"glob", "Deep/*x*x*.txt"}})["totalMatches"], 1);
    Write(folder + "/" + std::string(240, 'a') + ".txt", "");  // a path of 4,014 characters
    RefreshListing();
    EXPECT_EQ(Files({{"glob", "*a*a*a*a*a*a*a*a*a*b"}})["totalMatches"], 0);
}

TEST(GlobMatchTest, StarsQuestionMarksAndLiteralsMatchTheWholePath)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    // "*a*a*b" against "aaaaaaaaab" needs the last star to widen until the b is reached. "a*b*c"
    // fails on "aXbYcZ" because the pattern has to use up the text to its end. A star may stand
    // for nothing, while "?" needs a character.
    const Case cases[] = {
        {"*.png", "hero.png", true},     {"*.png", "Images/hero.png", true}, {"Images/?.png", "Images/a.png", true},
        {"Images/?.png", "Images/ab.png", false}, {"*.PNG", "hero.png", false}, {"*", "", true},
        {"", "", true},                  {"", "a", false},                    {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbYcZ", false},      {"*a*a*b", "aaaaaaaaab", true},      {"*a*a*b", "aaaaaaaaaa", false},
        {"?", "", false},                {"a**", "a", true},                  {"*?", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GlobMatch(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
    }
    EXPECT_TRUE(IsValidUTF8(""));
    EXPECT_TRUE(IsValidUTF8("h\xc3\xa9"));
    EXPECT_FALSE(IsValidUTF8("\xc3"));
    EXPECT_FALSE(IsValidUTF8("\x80"));
    EXPECT_FALSE(IsValidUTF8("\xf8\x80\x80\x80"));
    // Strictly: what the protocol's serialiser refuses is no text.
    EXPECT_FALSE(IsValidUTF8("\xc0\x80")) << "overlong";
    EXPECT_FALSE(IsValidUTF8("\xe0\x9f\xbf")) << "overlong";
    EXPECT_FALSE(IsValidUTF8("\xed\xa0\x80")) << "surrogate";
    EXPECT_FALSE(IsValidUTF8("\xf4\x90\x80\x80")) << "past U+10FFFF";
    // The last valid values beside the refused ranges: U+10FFFF, the end of Unicode, and U+D7FF,
    // just below the surrogates.
    EXPECT_TRUE(IsValidUTF8("\xf4\x8f\xbf\xbf"));
    EXPECT_TRUE(IsValidUTF8("\xed\x9f\xbf"));
    // A byte that fits no valid sequence becomes its own U+FFFD: one for 0xff and two for the
    // cut-off E2 82, while the valid pair C3 A9 between them is kept.
    EXPECT_EQ(Utf8Text("a\xff\xc3\xa9\xe2\x82"), "a\xef\xbf\xbd\xc3\xa9\xef\xbf\xbd\xef\xbf\xbd");
}

} // namespace KS
