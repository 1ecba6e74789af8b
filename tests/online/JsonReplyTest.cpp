#include "online/JsonReply.h"
#include "online/JsonObjectReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool Parse(KS::JsonReply& reply, const std::string& text)
{
    return reply.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Every parse grows the reader's stack from nothing; the sanitized build
// stops at the first one whose stack is not defined.
TEST(JsonReply, ParsesRepliesOfEverySizeOneAfterAnother)
{
    KS::JsonReply reply;
    EXPECT_TRUE(Parse(reply, "{}"));
    EXPECT_FALSE(reply.HasMember("name"));

    // A string far longer than the stack's first room, and members after it.
    const std::string longName(100000, 'x');
    ASSERT_TRUE(Parse(reply, "{\"name\":\"" + longName + "\",\"count\":7,\"list\":[1,[2,[3]],{\"a\":[]}]}"));
    std::string name;
    ASSERT_TRUE(reply.GetString("name", &name));
    EXPECT_EQ(name, longName);
    int32_t count = 0;
    EXPECT_TRUE(reply.GetInt32("count", &count));
    EXPECT_EQ(count, 7);

    // Deep nesting is parsed without recursion, then the same reply reads a small body again.
    EXPECT_FALSE(Parse(reply, std::string(100000, '[') + std::string(100000, ']')));
    EXPECT_FALSE(Parse(reply, "{\"open\":" + std::string(50000, '[')));
    ASSERT_TRUE(Parse(reply, "{\"count\":-3}"));
    EXPECT_TRUE(reply.GetInt32("count", &count));
    EXPECT_EQ(count, -3);
    EXPECT_FALSE(reply.GetString("count", &name));
}

// Nesting is bounded before the parse; brackets inside strings are text.
TEST(JsonReply, NestingDeeperThanAnyReplyIsRefused)
{
    const int bound = KS::JsonObjectReader::kMaxNesting;
    const auto nested = [](int depth) {
        return "{\"a\":" + std::string(size_t(depth - 1), '[') + std::string(size_t(depth - 1), ']') + "}";
    };
    KS::JsonReply reply;
    EXPECT_TRUE(Parse(reply, nested(bound)));
    EXPECT_FALSE(Parse(reply, nested(bound + 1)));
    EXPECT_TRUE(Parse(reply, "{\"text\":\"" + std::string(1000, '[') + "\\\"{\"}"));
    EXPECT_FALSE(Parse(reply, std::string(80000, '[')));
}

} // namespace
