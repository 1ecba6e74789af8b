/*
 * Checks the network manager against local HTTP servers: synchronous and asynchronous requests,
 * headers, cookies, redirects, uploads, limits, queueing, clearing and shutdown. The fixture
 * subscribes a recorder to the root's completion events and adds the shared routes. A typical test
 * starts a request, pumps frames with WaitFor until its id has been announced, then reads status
 * and body by that id. The server's own record shows what really arrived, and status 0 marks a
 * request that failed or was never sent. Separate tests cover the limit on simultaneous transfers,
 * with a gate inside the server, and percent encoding.
 */
#include "online/NetworkManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LocalHttpServer.h"
#include "OnlineTestRoot.h"
#include "core/EventManager.h"
#include "core/RootServices.h"
#include "online/NetworkRequestCompletedEvent.h"
#include "online/NetworkRequestJob.h"
#include "online/NetworkRequestJobCurl.h"
#include "online/OnlineServiceSettings.h"
#include "../core/TempFolder.h"

namespace {

using namespace std::chrono_literals;
using Headers = KS::NetworkManager::Headers;

// Every completion the root announces, with the thread it arrived on.
class CompletionRecorder : public KS::EventManager::EventReceiver {
public:
    uint64_t GetEventIdentifier() const override { return KS::NetworkRequestCompletedEvent::kIdentifier; }
    void ReceiveEvent(const KS::Handle<KS::Event>& event) override
    {
        // The cast relies on the receiver getting only events of the identifier above. Both lists
        // grow together, so an id and its thread share an index. No lock guards them, since events
        // are expected on the thread that pumps the frames.
        ids.push_back(KS::HandleCast<KS::NetworkRequestCompletedEvent>(event)->mRequestID);
        threads.push_back(std::this_thread::get_id());
    }
    bool Has(int32_t id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

    std::vector<int32_t> ids;
    std::vector<std::thread::id> threads;
};

// A header list is flat, names and values in turn: {"Accept", "text/plain"} is one header. An odd
// count leaves the last name without a value.
Headers MakeHeaders(const std::vector<const char*>& texts)
{
    Headers headers;
    for (const char* text : texts) {
        headers.push_back(KS::StringObject::CreateFromCString(text, 0));
    }
    return headers;
}

// Missing data gives an empty string, so an empty reply and a cleared request look alike here;
// tests that must tell check the pointer. The size, not a terminator, ends the text.
std::string BodyOf(const KS::NetworkManager& network, int32_t id)
{
    const uint8_t* data = network.GetRequestData(id);
    return data != nullptr ? std::string(reinterpret_cast<const char*>(data), network.GetRequestDataSize(id)) : "";
}

class NetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mRecorder = mRoot.Builder().Make<CompletionRecorder>();
        // Subscribed before a test can start a request, so no completion is missed.
        KS::RootServices::Of<KS::EventManager>(mRoot.Builder().Pool())->Subscribe(mRecorder);
        mServer.Route("GET", "/echo", [](const httplib::Request&, httplib::Response& response) {
            // The Path attribute is there so that the cookie test can see it left out.
            response.set_header("Set-Cookie", "session=abc; Path=/");
            response.set_content("got GET", "text/html");
        });
        mServer.Route("POST", "/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.status = 201;
            response.set_content("got " + request.body, "text/plain");
        });
        mServer.Route("GET", "/empty", [](const httplib::Request&, httplib::Response& response) {
            response.status = 204;
        });
        mServer.Route("PUT", "/upload", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("stored", "text/plain");
        });
        mServer.Route("GET", "/moved", [](const httplib::Request&, httplib::Response& response) {
            response.status = 302;
            // Leads back to this same server, so a followed redirect would show as a second
            // recorded request.
            response.set_header("Location", "/echo");
        });
        ASSERT_TRUE(mServer.Start());
    }

    // "/slow" answers "late" after 300 ms.
    static bool StartSlowServer(LocalHttpServer& slow)
    {
        slow.Route("GET", "/slow", [](const httplib::Request&, httplib::Response& response) {
            // The request is recorded before this sleep, so a test that sees the count rise has up
            // to 300 ms to act while the transfer is still running.
            std::this_thread::sleep_for(300ms);
            response.set_content("late", "text/plain");
        });
        return slow.Start();
    }
    std::string Url(const char* path) const { return mServer.BaseAddress() + path; }
    // Waits for the event rather than for completion, because a synchronous request is complete
    // before its event arrives.
    bool WaitFor(int32_t id) const
    {
        return mRoot.PumpUntil([&] { return mRecorder->Has(id); });
    }

    // Declared first, so it outlives the recorder that its builder made.
    OnlineTestRoot mRoot;
    KS::Handle<CompletionRecorder> mRecorder;
    LocalHttpServer mServer;
};

TEST_F(NetworkManagerTest, GetAndPostSynchronousAndAsynchronous)
{
    struct Case {
        const char* name;
        bool post;
        bool synchronous;
        int32_t status;
        const char* reply;
    };
    const Case cases[] = {
        {"async GET", false, false, 200, "got GET"},
        {"async POST", true, false, 201, "got {\"a\":1}"},
        {"sync GET", false, true, 200, "got GET"},
        {"sync POST", true, true, 201, "got {\"a\":1}"},
    };
    KS::NetworkManager& network = mRoot.Network();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        size_t before = mServer.RequestCount();
        // The body decides the method: a valid handle makes a POST, an empty one a GET.
        KS::Handle<KS::StringObject> body =
            test.post ? KS::StringObject::CreateFromCString("{\"a\":1}", 0) : KS::Handle<KS::StringObject>();
        Headers headers = MakeHeaders({"Content-Type", "application/json"});
        int32_t id = test.synchronous ? network.MakeSyncRequest(Url("/echo").c_str(), headers, body)
                                      : network.MakeAsyncRequest(Url("/echo").c_str(), headers, body);
        if (test.synchronous) {
            // Finished when the call returns; the event still comes in a frame.
            EXPECT_TRUE(network.IsRequestComplete(id));
            EXPECT_FALSE(mRecorder->Has(id));
        }
        ASSERT_TRUE(WaitFor(id));
        // One request is outstanding at a time, so the newest entry belongs to this id. Its event
        // must arrive on the thread that pumps.
        EXPECT_EQ(mRecorder->threads.back(), std::this_thread::get_id());
        EXPECT_EQ(network.GetRequestStatusCode(id), test.status);
        EXPECT_EQ(BodyOf(network, id), test.reply);

        std::vector<LocalHttpServer::Received> received = mServer.Requests();
        // Exactly one more request was recorded, so back() below is the one just made.
        ASSERT_EQ(received.size(), before + 1);
        EXPECT_EQ(received.back().method, test.post ? "POST" : "GET");
        EXPECT_EQ(received.back().body, test.post ? "{\"a\":1}" : "");
        EXPECT_EQ(received.back().headers.find("Content-Type")->second, "application/json");
        network.ClearRequest(id);
    }
}

TEST_F(NetworkManagerTest, ReceivedHeadersAndCookiesAreReadAsTheyCame)
{
    KS::NetworkManager& network = mRoot.Network();
    int32_t id = network.MakeAsyncRequest(Url("/echo").c_str(), {}, KS::Handle<KS::StringObject>());
    ASSERT_TRUE(WaitFor(id));

    KS::Handle<KS::StringObject> type = network.GetHeaderValue(id, "Content-Type");
    ASSERT_TRUE(type.Valid());
    // The value keeps the space after the colon as it was received, and the next check shows that
    // names are matched with their exact case.
    EXPECT_STREQ(type->CString(), " text/html");
    EXPECT_FALSE(network.GetHeaderValue(id, "content-type").Valid());
    KS::Handle<KS::StringObject> cookies = network.GetCookies(id);
    ASSERT_TRUE(cookies.Valid());
    // Only the name and value are kept, followed by "; ": "session=abc; Path=/" gives
    // "session=abc; ".
    EXPECT_STREQ(cookies->CString(), "session=abc; ");

    // Sent back as the Cookie header of a later request.
    int32_t second = network.MakeAsyncRequestWithCookies(Url("/echo").c_str(), {}, KS::Handle<KS::StringObject>(),
                                                         KS::StringObject::CreateFromCString("session=abc", 0));
    ASSERT_TRUE(WaitFor(second));
    EXPECT_EQ(mServer.Requests().back().headers.find("Cookie")->second, "session=abc");
}

TEST_F(NetworkManagerTest, HeaderListsBecomeLines)
{
    struct Case {
        std::vector<const char*> headers;
        std::vector<std::string> lines;
    };
    // With more than one entry, a last name without a value becomes a header with an empty one,
    // "X-Flag: ". A name that stands alone in the list is passed on bare, with no colon.
    const Case cases[] = {
        {{"Accept", "text/plain", "X-Flag"}, {"Accept: text/plain", "X-Flag: "}},
        {{"Accept", "text/plain", "User-Agent", "Tester/1"}, {"Accept: text/plain", "User-Agent: Tester/1"}},
        {{"X-Bare"}, {"X-Bare"}},
        {{}, {}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(KS::NetworkRequestJobCurl::BuildHeaderLines(MakeHeaders(test.headers)), test.lines);
    }
    // The odd list must also work in a real request: it completes, and the header before the lone
    // name arrives whole.
    int32_t id = mRoot.Network().MakeSyncRequest(Url("/echo").c_str(), MakeHeaders({"Accept", "text/plain", "X-Flag"}),
                                                 KS::Handle<KS::StringObject>());
    EXPECT_EQ(mRoot.Network().GetRequestStatusCode(id), 200);
    EXPECT_EQ(mServer.Requests().back().headers.find("Accept")->second, "text/plain");
}

// A CR, LF or NUL would end the header line and let what follows stand as a header of its own.
TEST_F(NetworkManagerTest, AHeaderHoldingALineBreakOrNulIsNeverSent)
{
    KS::NetworkManager& network = mRoot.Network();
    // The length is given for the last value because a C string would end at the NUL and leave
    // just "a".
    const std::string values[] = {"token\r\nX-Injected: 1", "a\nb", "a\rb", std::string("a\0b", 3)};
    for (const std::string& value : values) {
        SCOPED_TRACE(value.size());
        KS::NetworkManager::Headers headers = MakeHeaders({"Authorization"});
        // Added from a std::string, since MakeHeaders takes C strings and would cut the value at
        // its NUL.
        headers.push_back(KS::StringObject::CreateFromStdString(value, 0));
        EXPECT_FALSE(KS::NetworkRequestJob::HeadersAreSafe(headers));
        const size_t before = mServer.RequestCount();
        int32_t id = network.MakeAsyncRequest(Url("/echo").c_str(), headers, KS::Handle<KS::StringObject>());
        // A refused request still gets an id and a completion event, so a caller waiting for it is
        // not left hanging.
        ASSERT_TRUE(WaitFor(id));
        EXPECT_EQ(network.GetRequestStatusCode(id), 0) << "failed, not sent";
        EXPECT_EQ(mServer.RequestCount(), before);
        network.ClearRequest(id);
    }
    EXPECT_TRUE(KS::NetworkRequestJob::HeadersAreSafe(MakeHeaders({"Authorization", "Bearer token-123"})));
}

TEST_F(NetworkManagerTest, ReplyWithoutBodyGivesNullAndZero)
{
    // Synchronous, so the results can be read at once without pumping a frame.
    int32_t id = mRoot.Network().MakeSyncRequest(Url("/empty").c_str(), {}, KS::Handle<KS::StringObject>());
    EXPECT_EQ(mRoot.Network().GetRequestStatusCode(id), 204);
    EXPECT_EQ(mRoot.Network().GetRequestData(id), nullptr);
    EXPECT_EQ(mRoot.Network().GetRequestDataSize(id), 0u);
}

TEST_F(NetworkManagerTest, ARedirectIsReportedNotFollowed)
{
    KS::NetworkManager& network = mRoot.Network();
    size_t before = mServer.RequestCount();
    int32_t id = network.MakeAsyncRequest(Url("/moved").c_str(), MakeHeaders({"Authorization", "Bearer secret"}),
                                          KS::Handle<KS::StringObject>());
    ASSERT_TRUE(WaitFor(id));
    EXPECT_EQ(network.GetRequestStatusCode(id), 302);
    // "got GET" is the reply of /echo, so getting it here would mean the redirect had been
    // followed.
    EXPECT_NE(BodyOf(network, id), "got GET");
    EXPECT_EQ(mServer.RequestCount(), before + 1) << "the token went to one address only";
    network.ClearRequest(id);
}

TEST_F(NetworkManagerTest, UploadSendsExactlyTheFileRange)
{
    // A folder of its own: two runs at once must not share the file.
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    std::string path = folder / "upload-range.bin";
    std::string content;
    for (int index = 0; index < 100; ++index) {
        // The letters repeat every 26 bytes, so a range that starts a little off gives other
        // bytes: offset 10 starts at K, offset 90 at M.
        content.push_back(char('A' + index % 26));
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), file), content.size());
    // Closing writes out what is still buffered; an upload that read the file earlier could find
    // it short.
    ASSERT_EQ(std::fclose(file), 0);

    struct Case {
        const char* name;
        std::string file;
        uint64_t offset;
        uint64_t length;
        int32_t status;  // 0: nothing may reach the server
    };
    // The file has 100 bytes. 90 + 10 ends exactly at its end and is sent, while 90 + 11 = 101 is
    // refused. Offset 101 is refused even with length 0, but an empty range inside the file is
    // sent as a PUT without a body.
    const Case cases[] = {
        {"middle", path, 10, 50, 200},
        {"to the end", path, 90, 10, 200},
        {"empty range", path, 40, 0, 200},
        {"past the end", path, 90, 11, 0},
        {"offset past the end", path, 101, 0, 0},
        {"missing file", path + ".missing", 0, 10, 0},
    };
    KS::NetworkManager& network = mRoot.Network();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        size_t before = mServer.RequestCount();
        int32_t id = network.UploadFileRange(Url("/upload").c_str(), MakeHeaders({"Content-Type", "application/octet-stream"}),
                                             test.file.c_str(), test.offset, test.length);
        ASSERT_TRUE(WaitFor(id));
        EXPECT_EQ(network.GetRequestStatusCode(id), test.status);
        EXPECT_LE(network.GetUploadProgress(id), 1.0f);
        if (test.status == 0) {
            // A range that can't be read whole must fail before anything is sent, not end as a
            // short upload.
            EXPECT_EQ(mServer.RequestCount(), before);
            continue;
        }
        EXPECT_EQ(network.GetUploadProgress(id), 1.0f);
        ASSERT_EQ(mServer.RequestCount(), before + 1);
        EXPECT_EQ(mServer.Requests().back().method, "PUT");
        EXPECT_EQ(mServer.Requests().back().body, content.substr(test.offset, test.length));
        EXPECT_EQ(BodyOf(network, id), "stored");
    }
}

TEST_F(NetworkManagerTest, FailedTransfersReportStatusZero)
{
    LocalHttpServer hostile;
    hostile.Route("GET", "/slow", [](const httplib::Request&, httplib::Response& response) {
        // Longer than both the 300 ms limit and the 1400 ms the test allows, so a request that
        // ends in time was ended by the limit and not by this reply.
        std::this_thread::sleep_for(1500ms);
        response.set_content("late", "text/plain");
    });
    hostile.Route("GET", "/truncated", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
            sink.write("0123456789", 10);
            return false;  // the connection closes 90 bytes short
        });
    });
    hostile.Route("GET", "/oversized", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(4096, 'x'), "text/plain");
    });
    hostile.Route("GET", "/chunked-oversized", [](const httplib::Request&, httplib::Response& response) {
        // A chunked reply announces no length, so the bound has to be applied to bytes as they
        // arrive. With 512 bytes a chunk, the third brings the total to 1536, over the limit of
        // 1024, long before the 8192 at which the provider stops.
        response.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            if (offset < 8192) {
                sink.write(std::string(512, 'y').data(), 512);
            } else {
                sink.done();
            }
            return true;
        });
    });
    ASSERT_TRUE(hostile.Start());

    struct Case {
        const char* name;
        std::string url;
        bool plainHttpAllowed;
    };
    const std::string closed = "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort());
    const Case cases[] = {
        {"refused connection", closed + "/echo", true},
        {"time-out", hostile.BaseAddress() + "/slow", true},
        {"cut short", hostile.BaseAddress() + "/truncated", true},
        {"over the bound", hostile.BaseAddress() + "/oversized", true},
        {"over the bound, no length given", hostile.BaseAddress() + "/chunked-oversized", true},
        {"plain http outside tests", Url("/echo"), false},
        {"not a web address", "file:///etc/hostname", true},
    };
    KS::NetworkManager& network = mRoot.Network();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Set again for each case, since whether plain http is allowed differs between them.
        KS::NetworkRequestLimits limits = OnlineTestRoot::TestLimits();
        limits.totalTimeoutMs = 300;
        limits.maxResponseBytes = 1024;
        limits.allowPlainHttp = test.plainHttpAllowed;
        network.SetLimits(limits);
        size_t served = mServer.RequestCount();
        auto started = std::chrono::steady_clock::now();
        int32_t id = network.MakeAsyncRequest(test.url.c_str(), {}, KS::Handle<KS::StringObject>());
        ASSERT_TRUE(WaitFor(id));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1400ms);
        EXPECT_TRUE(network.IsRequestComplete(id));
        EXPECT_EQ(network.GetRequestStatusCode(id), 0);
        // Part of a body may be kept after a failure, but never more than the bound.
        EXPECT_LE(network.GetRequestDataSize(id), 1024u);
        // Matters for the plain http case, the one address here that points at mServer: it must be
        // refused before a connection brings a request.
        EXPECT_EQ(mServer.RequestCount(), served);
    }
}

// Outside tests plain http reaches only the local service a game maker's settings name, and only under its
// base address; the same address set otherwise, or another port, hears nothing.
TEST_F(NetworkManagerTest, PlainHttpGoesOnlyToTheLocalServiceTheSettingsName)
{
    // A local address like the server's own, differing only in its port, where nothing listens.
    const std::string other = "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort());
    struct Case {
        const char* name;
        std::string setting;
        bool fromSettings;
        bool reached;
    };
    const Case cases[] = {
        {"the local service of the settings", mServer.BaseAddress(), true, true},
        {"the same address, not from the settings", mServer.BaseAddress(), false, false},
        {"a local service on another port", other, true, false},
    };
    KS::NetworkManager& network = mRoot.Network();
    KS::NetworkRequestLimits limits = OnlineTestRoot::TestLimits();
    limits.allowPlainHttp = false;
    network.SetLimits(limits);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.fromSettings) {
            // Both calls set the same kind of address, but only one taken through
            // UseHubBaseAddress opens the way for plain http, which the second case shows with the
            // very same address.
            ASSERT_TRUE(KS::OnlineServiceSettings::UseHubBaseAddress(test.setting));
        } else {
            KS::OnlineServiceSettings::SetHubBaseAddress(test.setting.c_str());
        }
        const size_t served = mServer.RequestCount();
        // The target is the same in each case; only the setting changes. In the third case the
        // server is up, yet the request is refused because the setting names another port.
        const int32_t id = network.MakeAsyncRequest(Url("/echo").c_str(), {}, KS::Handle<KS::StringObject>());
        ASSERT_TRUE(WaitFor(id));
        EXPECT_EQ(network.GetRequestStatusCode(id), test.reached ? 200 : 0);
        EXPECT_EQ(mServer.RequestCount(), served + (test.reached ? 1 : 0));
    }
    // The address is process-wide and this fixture has no TearDown, so the test puts it back
    // itself.
    KS::OnlineServiceSettings::Reset();
}

TEST_F(NetworkManagerTest, RequestIdsAreNeverReused)
{
    KS::NetworkManager& network = mRoot.Network();
    std::vector<int32_t> ids;
    for (int index = 0; index < 7; ++index) {
        ids.push_back(network.MakeAsyncRequest(Url("/echo").c_str(), {}, KS::Handle<KS::StringObject>()));
    }
    for (int32_t id : ids) {
        ASSERT_TRUE(WaitFor(id));
    }
    // Frees a slot in the middle. If ids were reused, the next request would get 5 and a caller
    // still holding the old id would read another request's reply.
    network.ClearRequest(ids[5]);
    int32_t next = network.MakeSyncRequest(Url("/echo").c_str(), {}, KS::Handle<KS::StringObject>());

    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(next, 7);
    for (int32_t id : {0, 1, 2, 3, 4, 6, 7}) {
        EXPECT_EQ(network.GetRequestStatusCode(id), 200) << id;
        EXPECT_EQ(BodyOf(network, id), "got GET") << id;
    }
    // A cleared id answers status 0, complete and no data. Because it counts as complete, a loop
    // that waits for it ends.
    EXPECT_EQ(network.GetRequestStatusCode(5), 0);
    EXPECT_TRUE(network.IsRequestComplete(5));
    EXPECT_EQ(network.GetRequestData(5), nullptr);
    // Ids outside the table answer the same way.
    EXPECT_EQ(network.GetRequestStatusCode(99), 0);
    EXPECT_TRUE(network.IsRequestComplete(-1));
}

// Holds requests inside the server until released, counting how many are in at once.
class Gate {
public:
    // Called on the server's handler threads. Each waits at most 5 s, so a test that never opens
    // the gate can't keep the server from stopping.
    void Enter()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        ++mInside;
        mMostInside = std::max(mMostInside, mInside);
        // Wakes OpenWhen, whose condition depends on the count just raised.
        mChanged.notify_all();
        mChanged.wait_for(lock, 5s, [this] { return mOpen; });
        --mInside;
    }
    // Waits (bounded) until count requests are held, then lets all through.
    void OpenWhen(int count, const std::atomic<int>& quick)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // Needs both conditions at once: count requests held here, and a quick one that got
        // through beside them.
        mChanged.wait_for(lock, 5s, [&] { return mInside >= count && quick.load() > 0; });
        // Taken before the gate opens, because mInside falls as soon as the held requests leave.
        mInsideWhenOpened = mInside;
        mOpen = true;
        mChanged.notify_all();
    }
    void Notify() { mChanged.notify_all(); }
    int MostInside()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mMostInside;
    }
    int InsideWhenOpened()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mInsideWhenOpened;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mInside = 0;
    int mMostInside = 0;
    int mInsideWhenOpened = 0;
    bool mOpen = false;
};

TEST(NetworkManagerLimitTest, TenRunAtOnceAndASynchronousRequestJumpsTheQueue)
{
    OnlineTestRoot root;
    Gate gate;
    std::atomic<int> quick{0};
    // Sixteen threads are more than the thirteen requests, so a limit of ten seen here comes from
    // the manager and not from the server. The server is declared after the gate, so its threads
    // are joined before the gate is destroyed.
    LocalHttpServer server(16);
    server.Route("GET", "/held", [&](const httplib::Request&, httplib::Response& response) {
        gate.Enter();
        response.set_content("held", "text/plain");
    });
    server.Route("GET", "/quick", [&](const httplib::Request&, httplib::Response& response) {
        quick.fetch_add(1);
        gate.Notify();
        response.set_content("quick", "text/plain");
    });
    ASSERT_TRUE(server.Start());

    KS::NetworkManager& network = root.Network();
    std::vector<int32_t> held;
    // Two more than may run at once, so the last two are queued when the synchronous request is
    // made.
    for (int index = 0; index < 12; ++index) {
        held.push_back(network.MakeAsyncRequest((server.BaseAddress() + "/held").c_str(), {},
                                                KS::Handle<KS::StringObject>()));
    }
    // Needs a thread of its own, because the synchronous request blocks this one. The gate waits
    // for that request to reach the server while ten are held, which it does only by passing the
    // two in the queue.
    std::thread opener([&] { gate.OpenWhen(10, quick); });
    // Started beside the ten; returns once all thirteen have completed.
    int32_t sync = network.MakeSyncRequest((server.BaseAddress() + "/quick").c_str(), {},
                                           KS::Handle<KS::StringObject>());
    opener.join();

    EXPECT_EQ(gate.InsideWhenOpened(), 10);
    // The highest count over the whole run, so the two queued requests did not push it above ten
    // when they followed.
    EXPECT_EQ(gate.MostInside(), 10);
    EXPECT_EQ(network.GetRequestStatusCode(sync), 200);
    for (int32_t id : held) {
        EXPECT_TRUE(network.IsRequestComplete(id)) << id;
        EXPECT_EQ(network.GetRequestStatusCode(id), 200) << id;
    }
    EXPECT_EQ(server.RequestCount(), 13u);
}

TEST_F(NetworkManagerTest, ShutdownWithTransfersRunningSendsNoEvent)
{
    LocalHttpServer slow;
    ASSERT_TRUE(StartSlowServer(slow));
    // A second manager on the same root, so an event it sent would reach the same recorder. The
    // root's own manager makes no request here, so no other completion can carry this id.
    KS::Handle<KS::NetworkManager> other = mRoot.Builder().Make<KS::NetworkManager>();
    other->SetLimits(OnlineTestRoot::TestLimits());
    int32_t id = other->MakeAsyncRequest((slow.BaseAddress() + "/slow").c_str(), {}, KS::Handle<KS::StringObject>());
    // Waits until the server has the request, so the shutdown meets a transfer under way and not
    // one still queued.
    mRoot.PumpUntil([&] { return slow.RequestCount() == 1; });
    other->Shutdown();
    other.Clear();
    // Longer than the 300 ms the reply takes, so an event sent when the transfer would have ended
    // had time to appear.
    mRoot.PumpFor(500ms);
    EXPECT_FALSE(mRecorder->Has(id));
}

TEST_F(NetworkManagerTest, ClearingARunningRequestKeepsItForItsTransfer)
{
    LocalHttpServer slow;
    ASSERT_TRUE(StartSlowServer(slow));
    KS::NetworkManager& network = mRoot.Network();
    int32_t id = network.MakeAsyncRequest((slow.BaseAddress() + "/slow").c_str(), {}, KS::Handle<KS::StringObject>());
    // Without this wait the clear might come before the transfer had begun.
    ASSERT_TRUE(mRoot.PumpUntil([&] { return slow.RequestCount() == 1; }));
    network.ClearRequest(id);  // too early: the transfer still writes into the record
    ASSERT_TRUE(WaitFor(id));
    EXPECT_EQ(network.GetRequestStatusCode(id), 200);
    EXPECT_EQ(BodyOf(network, id), "late");
    // The transfer is over, so this time the clear takes effect and the data is gone.
    network.ClearRequest(id);
    EXPECT_EQ(network.GetRequestData(id), nullptr);
}

TEST(NetworkRequestEncodingTest, PercentEncoding)
{
    struct Case {
        const char* text;
        const char* component;
        const char* uri;
    };
    // The component form writes a space as "+" and encodes separators such as & and /; the address
    // form writes "%20" and keeps them. Bytes outside ASCII are encoded one by one with lower-case
    // digits, so the two bytes C3 A9 become "%c3%a9". Both encode "%" itself, so text that is
    // already encoded would be encoded twice: "%41" becomes "%2541".
    const Case cases[] = {
        {"a b&c/\xc3\xa9", "a+b%26c%2f%c3%a9", "a%20b&c/%c3%a9"},
        {"", "", ""},
        {"AZaz09!'()*-._~", "AZaz09!'()*-._~", "AZaz09!'()*-._~"},
        {"#$&+,/:;=?@", "%23%24%26%2b%2c%2f%3a%3b%3d%3f%40", "#$&+,/:;=?@"},
        {"\"%<>\\\x7f", "%22%25%3c%3e%5c%7f", "%22%25%3c%3e%5c%7f"},
    };
    for (const Case& test : cases) {
        EXPECT_STREQ(KS::NetworkRequestJob::EncodeURIComponent(test.text, 0)->CString(), test.component) << test.text;
        EXPECT_STREQ(KS::NetworkRequestJob::EncodeURI(test.text, 0)->CString(), test.uri) << test.text;
    }
}

} // namespace
