/*
 * Runs an HTTP server on a free loopback port, on a thread of its own, with one route for each
 * kind of request. A handler logs the request, then answers with the front of that route's script
 * queue or, when it is empty, with a default reply. Offset and chunk defaults follow from mHeld,
 * the bytes accepted so far. Handlers run on server threads while the test scripts and reads, so
 * mMutex guards the queues, the bytes and the logs.
 */
#include "FakeHubService.h"

#include <chrono>
#include <cstdio>

// The routes are registered before the listening thread starts. Record takes mMutex itself and
// std::mutex is not recursive, so a handler must call it before taking its own lock, or it would
// deadlock.
FakeHubService::FakeHubService()
{
    mServer.Get(R"(/packages/([^/]+)/available)", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        std::lock_guard<std::mutex> lock(mMutex);
        Answer(response, Take(mAvailableReplies, {200, R"({"available": true})"}));
    });
    mServer.Get(R"(/upload/([^/]+)/offset)", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        std::lock_guard<std::mutex> lock(mMutex);
        Answer(response, Take(mOffsetReplies, {200, "{\"offset\": " + std::to_string(mHeld.size()) + "}"}));
    });
    mServer.Put(R"(/upload/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mChunkReplies.empty()) {
            // A scripted reply keeps nothing, unless it cuts the upload after half the chunk.
            const Reply reply = Take(mChunkReplies, Reply());
            if (reply.cutHalfway) {
                // Integer division rounds down: of a 5-byte chunk 2 bytes stay, and the next
                // default offset reply counts them.
                mHeld += request.body.substr(0, request.body.size() / 2);
            }
            Answer(response, reply);
            return;
        }
        unsigned long long first = 0, last = 0, total = 0;
        const std::string range = request.get_header_value("Content-Range");
        const bool parsed = std::sscanf(range.c_str(), "bytes %llu-%llu/%llu", &first, &last, &total) == 3;
        Reply reply{409, "{}"};
        // The range must start at the end of the held bytes and be as long as the body. With 4
        // bytes held, "bytes 4-7/8" and a 4-byte body pass (7 + 1 - 4 = 4) and the reply's offset
        // is 8; sent again, first is 4 against 8 held, so it gets the 409 and nothing is added.
        // The total must parse but is not compared.
        if (parsed && first == mHeld.size() && last + 1 - first == request.body.size()) {
            mHeld += request.body;
            reply = {200, "{\"offset\": " + std::to_string(mHeld.size()) + "}"};
        }
        Answer(response, reply);
    });
    mServer.Post(R"(/packages/([^/]+)/versions)", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        std::lock_guard<std::mutex> lock(mMutex);
        Answer(response, Take(mVersionReplies, {201, R"({"version": "v 2"})"}));
    });
    mServer.Post(R"(/publish/([^/]+)/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        std::lock_guard<std::mutex> lock(mMutex);
        Answer(response, Take(mPublishReplies, {200, R"({"serving": true})"}));
    });
    mPort = mServer.bind_to_any_port("127.0.0.1");
    if (mPort > 0) {
        // Bound and listening already: connections wait in the backlog until the loop accepts them.
        mThread = std::thread([this] { mServer.listen_after_bind(); });
    }
}

FakeHubService::~FakeHubService()
{
    // Stopping makes listen_after_bind return; without it the join would wait forever. There is no
    // thread to join when the bind failed.
    mServer.stop();
    if (mThread.joinable()) {
        mThread.join();
    }
}

FakeHubService::Reply FakeHubService::Take(std::deque<Reply>& queue, Reply fallback)
{
    if (queue.empty()) {
        return fallback;
    }
    Reply reply = queue.front();
    queue.pop_front();
    return reply;
}

void FakeHubService::Record(const httplib::Request& request)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::string target = request.path;
    if (!request.params.empty()) {
        target += "?";
        for (const auto& [name, value] : request.params) {
            target += name + "=" + value;
        }
    }
    mRequests.push_back(request.method + " " + target);
    if (request.has_header("Content-Range")) {
        mContentRanges.push_back(request.get_header_value("Content-Range"));
    }
    // Logged for every request, as an empty string when the header is absent, so its indices match
    // those of mRequests. mContentRanges has entries only for requests that carry the header.
    mAuthorizations.push_back(request.get_header_value("Authorization"));
}

void FakeHubService::Answer(httplib::Response& response, const Reply& reply)
{
    response.status = reply.status;
    if (reply.cutHalfway) {
        // Claims a body, then closes the connection before sending it.
        response.set_content_provider(64, "application/json",
                                      [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
    }
    response.set_content(reply.body, "application/json");
}

// The request logs stay, so a test that calls this midway still sees the earlier requests in them.
void FakeHubService::Forget()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mHeld.clear();
    for (std::deque<Reply>* queue : {&mOffsetReplies, &mChunkReplies, &mVersionReplies, &mPublishReplies,
                                     &mAvailableReplies}) {
        queue->clear();
    }
}

std::vector<std::string> FakeHubService::Requests() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

std::vector<std::string> FakeHubService::ContentRanges() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mContentRanges;
}

std::vector<std::string> FakeHubService::Authorizations() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mAuthorizations;
}

std::string FakeHubService::Held() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mHeld;
}
