/*
 * Tests the two helpers for list answers: PageResults cuts out one page, and MatchesNameFilter
 * decides whether a name stays in. Both read their settings from the tool's JSON arguments and put
 * up with missing or unusable values instead of failing.
 */
#include <gtest/gtest.h>

#include "mcpserver/ToolPaging.h"

namespace KS {

namespace {

// Each item equals its own index, so a page shows directly where it was cut.
mcp::json Numbers(int count)
{
    mcp::json items = mcp::json::array();
    for (int i = 0; i < count; ++i) {
        items.push_back(i);
    }
    return items;
}

} // namespace

// nextOffset appears only while items remain: 2 + 3 = 5 is below 7, but 5 + 2 = 7 is the end. A
// negative offset becomes 0, 2.9 is cut to 2, and a limit below 1 becomes 1. An offset past the
// end is kept and gives no items. 1e12 is held at 2147483647, the largest 32-bit int, so adding a
// limit to it in that type would overflow.
TEST(ToolPagingTest, PagesCutTheListByOffsetAndLimitWithTheNextOffsetWhileItemsRemain)
{
    struct Case {
        int count;
        const char* arguments;
        int defaultSize;
        const char* page;
    };
    const Case cases[] = {
        {7, "{}", 25, R"({"totalMatches":7,"offset":0,"items":[0,1,2,3,4,5,6]})"},
        {7, R"({"offset":5,"limit":2})", 25, R"({"totalMatches":7,"offset":5,"items":[5,6]})"},
        {7, R"({"offset":2,"limit":3})", 25, R"({"totalMatches":7,"offset":2,"items":[2,3,4],"nextOffset":5})"},
        {7, R"({"offset":-4,"limit":2})", 25, R"({"totalMatches":7,"offset":0,"items":[0,1],"nextOffset":2})"},
        {7, R"({"offset":2.9,"limit":1})", 25, R"({"totalMatches":7,"offset":2,"items":[2],"nextOffset":3})"},
        {7, R"({"offset":9})", 25, R"({"totalMatches":7,"offset":9,"items":[]})"},
        {7, R"({"limit":0})", 25, R"({"totalMatches":7,"offset":0,"items":[0],"nextOffset":1})"},
        {7, R"({"limit":-1})", 25, R"({"totalMatches":7,"offset":0,"items":[0],"nextOffset":1})"},
        // Not a number: the default applies.
        {7, R"({"limit":"3"})", 4, R"({"totalMatches":7,"offset":0,"items":[0,1,2,3],"nextOffset":4})"},
        {7, R"({"offset":"2","limit":null})", 25, R"({"totalMatches":7,"offset":0,"items":[0,1,2,3,4,5,6]})"},
        {0, "{}", 25, R"({"totalMatches":0,"offset":0,"items":[]})"},
        {7, R"({"offset":1e12})", 25, R"({"totalMatches":7,"offset":2147483647,"items":[]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(PageResults(Numbers(c.count), mcp::json::parse(c.arguments), c.defaultSize).dump(), c.page);
    }
}

// An empty or non-string name means no filter, and then even a null candidate passes. With a real
// filter, a null candidate never matches.
TEST(ToolPagingTest, TheNameFilterMatchesAContainedTextIgnoringCaseAndOnlyAsAString)
{
    struct Case {
        const char* arguments;
        const char* candidate;
        bool matches;
    };
    const Case cases[] = {
        {R"({"name":"pla"})", "Player", true},
        {R"({"name":"PlA"})", "player", true},
        {R"({"name":"LAY"})", "Replay Button", true},
        {R"({"name":"pla"})", "Enemy", false},
        {R"({"name":"pla"})", nullptr, false},
        {R"({"name":""})", "Enemy", true},
        {R"({"name":""})", nullptr, true},
        {R"({"name":12})", "Enemy", true},
        {R"({"name":null})", nullptr, true},
        {"{}", "Enemy", true},
    };
    for (const Case& c : cases) {
        // A null pointer can't be appended to a string, so the trace writes a word in its place.
        SCOPED_TRACE(std::string(c.arguments) + " " + (c.candidate != nullptr ? c.candidate : "(null)"));
        EXPECT_EQ(MatchesNameFilter(mcp::json::parse(c.arguments), c.candidate), c.matches);
    }
}

} // namespace KS
