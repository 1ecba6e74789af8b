// JSON-RPC messages: what a request reads, how replies and requests serialise,
// and ids echoed in the type they were sent with.
#include "mcp/request.h"
#include "mcp/response.h"
#include "support/mcp_test_fixture.h"

namespace mcp_test {
namespace {

// Pins the exact JSON text of requests and responses, including key order, by comparing dumps with
// literal strings. The first tests build messages in memory and serialise them, or read them from
// parsed JSON. The last one sends parsed requests through process_request on the fixture's server
// and checks that the id returns with its type unchanged. A null id marks a notification
// throughout, which is left out of a serialised request and gets no reply.
TEST(ResponseTest, ErrorDataKeptOnlyWhenNotEmpty) {
    struct row {
        mcp::json data;
        std::string error;
    };
    // Null, {} and [] count as empty and are left out. An empty string does not, because the JSON
    // library's empty() is false for any string, so "data":"" stays.
    const row rows[] = {
        {"", R"({"code":-32602,"message":"m","data":""})"},
        {{{"k", 1}}, R"({"code":-32602,"message":"m","data":{"k":1}})"},
        {nullptr, R"({"code":-32602,"message":"m"})"},
        {mcp::json::object(), R"({"code":-32602,"message":"m"})"},
        {mcp::json::array(), R"({"code":-32602,"message":"m"})"},
    };
    for (const row& each : rows) {
        const auto reply = mcp::response::create_error(3, mcp::error_code::invalid_params, "m", each.data);
        EXPECT_EQ(reply.to_json().dump(), R"({"jsonrpc":"2.0","id":3,"error":)" + each.error + "}") << each.data;
    }
}

TEST(ResponseTest, KeyOrdersAndEmptyErrors) {
    // The members keep the order they were given in; sorting would put "a" before "z".
    EXPECT_EQ(mcp::response::create_success("a", {{"z", 1}, {"a", 2}}).to_json().dump(),
              R"({"jsonrpc":"2.0","id":"a","result":{"z":1,"a":2}})");
    EXPECT_EQ(mcp::response::create_success(1, nullptr).to_json().dump(), R"({"jsonrpc":"2.0","id":1,"result":null})");
    mcp::response empty_error = mcp::response::create_success(1, {{"ok", true}});
    // An empty error object does not turn the reply into a failure: the result is still written.
    empty_error.error = mcp::json::object();
    EXPECT_EQ(empty_error.to_json().dump(), R"({"jsonrpc":"2.0","id":1,"result":{"ok":true}})");
    // A default response has a null id, which a reply writes out, unlike a request. The error need
    // not be an object.
    mcp::response text_error;
    text_error.error = "broken";
    EXPECT_EQ(text_error.to_json().dump(), R"({"jsonrpc":"2.0","id":null,"error":"broken"})");
}

TEST(RequestTest, SerialisesParamsOnlyWhenNotEmptyAndIdLast) {
    struct row {
        mcp::json params;
        mcp::json id;
        std::string text;
    };
    const row rows[] = {
        {nullptr, 4, R"({"jsonrpc":"2.0","method":"m","id":4})"},
        {mcp::json::object(), 4, R"({"jsonrpc":"2.0","method":"m","id":4})"},
        {mcp::json::array({1}), 4, R"({"jsonrpc":"2.0","method":"m","params":[1],"id":4})"},
        {mcp::json::array({1}), nullptr, R"({"jsonrpc":"2.0","method":"m","params":[1]})"},
    };
    for (const row& each : rows) {
        mcp::request message;
        message.method = "m";
        message.params = each.params;
        message.id = each.id;
        EXPECT_EQ(message.to_json().dump(), each.text);
    }
}

TEST(RequestTest, ReadsMembersAndRefusesMissingOnes) {
    // Only the types of jsonrpc and method are enforced: version "1.0" is kept as read, params may
    // be a plain string, and the extra member is ignored.
    const auto read = mcp::request::from_json(
        mcp::json::parse(R"({"jsonrpc":"1.0","id":null,"method":"x","params":"p","extra":1})"));
    EXPECT_EQ(read.jsonrpc, "1.0");
    EXPECT_TRUE(read.is_notification());
    EXPECT_EQ(read.params, "p");
    // The four texts in turn lack jsonrpc, lack method, and give each of them as a number.
    for (const char* refused : {R"({"id":1,"method":"x"})", R"({"jsonrpc":"2.0","id":1})",
                                R"({"jsonrpc":2,"id":1,"method":"x"})", R"({"jsonrpc":"2.0","id":1,"method":7})"}) {
        EXPECT_THROW(mcp::request::from_json(mcp::json::parse(refused)), mcp::json::exception) << refused;
    }
}

class MessageTest : public mcp_server_test {};

TEST_F(MessageTest, IdsEchoedInTheirTypeAndRepliesSay20) {
    struct row {
        const char* request;
        const char* reply;
    };
    // The ids 0, "" and {} look empty but are not null, so they still get a reply. A request that
    // says "1.0" is answered with "2.0".
    const row rows[] = {
        {R"({"jsonrpc":"2.0","id":0,"method":"ping"})", R"({"jsonrpc":"2.0","id":0,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":"","method":"ping"})", R"({"jsonrpc":"2.0","id":"","result":{}})"},
        {R"({"jsonrpc":"2.0","id":{},"method":"ping"})", R"({"jsonrpc":"2.0","id":{},"result":{}})"},
        {R"({"jsonrpc":"2.0","id":"7","method":"ping"})", R"({"jsonrpc":"2.0","id":"7","result":{}})"},
        {R"({"jsonrpc":"1.0","id":1,"method":"ping"})", R"({"jsonrpc":"2.0","id":1,"result":{}})"},
        {R"({"jsonrpc":"2.0","id":1,"method":"ping"})", R"({"jsonrpc":"2.0","id":1,"result":{}})"},
        // A null or missing id is a notification: no reply.
        {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", "{}"},
        {R"({"jsonrpc":"2.0","method":"ping"})", "{}"},
    };
    for (const row& each : rows) {
        const auto message = mcp::request::from_json(mcp::json::parse(each.request));
        EXPECT_EQ(server->process_request(message, "").dump(), each.reply) << each.request;
        // A ping needs no session, so an unknown one gives the same reply as none.
        EXPECT_EQ(server->process_request(message, "unknown-session").dump(), each.reply) << each.request;
    }
}

} // namespace
} // namespace mcp_test
