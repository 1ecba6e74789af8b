#pragma once

#include <httplib.h>

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A local stand-in for KestrineHub on 127.0.0.1: it keeps the bytes uploaded
// for one address, answers offset queries from them and refuses a chunk that
// does not start where they end (409), as the service does. Replies can be
// scripted, and an upload can be cut part way.
class FakeHubService {
public:
    struct Reply {
        int status = 200;
        std::string body;
        bool cutHalfway = false;  // keep half the chunk, then drop the connection
    };

    FakeHubService();
    ~FakeHubService();

    std::string Address() const { return "http://127.0.0.1:" + std::to_string(mPort); }
    bool Running() const { return mPort > 0; }

    // Each queue's front answers the next request of its kind; empty queues answer as the service would.
    void ScriptOffset(Reply reply) { Locked([&] { mOffsetReplies.push_back(reply); }); }
    void ScriptChunk(Reply reply) { Locked([&] { mChunkReplies.push_back(reply); }); }
    void ScriptVersion(Reply reply) { Locked([&] { mVersionReplies.push_back(reply); }); }
    void ScriptPublish(Reply reply) { Locked([&] { mPublishReplies.push_back(reply); }); }
    void ScriptAvailable(Reply reply) { Locked([&] { mAvailableReplies.push_back(reply); }); }

    // Drops what was uploaded and every scripted reply.
    void Forget();
    // "METHOD path" of every request, in order.
    std::vector<std::string> Requests() const;
    std::vector<std::string> ContentRanges() const;
    std::vector<std::string> Authorizations() const;
    std::string Held() const;

private:
    template <typename F>
    void Locked(F f)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        f();
    }
    // The front of the queue, or the fallback when it is empty.
    static Reply Take(std::deque<Reply>& queue, Reply fallback);
    void Record(const httplib::Request& request);
    static void Answer(httplib::Response& response, const Reply& reply);

    httplib::Server mServer;
    std::thread mThread;
    int mPort = -1;
    mutable std::mutex mMutex;  // guards everything below
    std::string mHeld;
    std::deque<Reply> mOffsetReplies, mChunkReplies, mVersionReplies, mPublishReplies, mAvailableReplies;
    std::vector<std::string> mRequests, mContentRanges, mAuthorizations;
};
