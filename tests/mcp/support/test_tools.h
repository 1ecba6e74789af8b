// The small tool set both the test programs and mcp-test-server serve.
#pragma once

#include "mcp/server.h"

#include <condition_variable>
#include <mutex>

namespace mcp_test {

class test_tools {
public:
    // "echo", "add", "no_params", "fail" and "wait".
    void register_on(mcp::server& target);

    // Lets every held and every later "wait" call return.
    void release_waits();
    // Blocks until at least count "wait" calls are held.
    void wait_until_held(int count);

private:
    mcp::json wait_for_release();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    int held_ = 0;
};

// One plain-text resource under readme_uri.
constexpr const char* readme_uri = "test://readme";
class readme_resource : public mcp::resource {
public:
    mcp::json metadata() const override;
    mcp::json contents() const override;
};

// [{"type": "text", "text": text}]
mcp::json text_content(const std::string& text);

} // namespace mcp_test
