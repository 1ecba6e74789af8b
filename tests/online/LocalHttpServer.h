#pragma once

#include <httplib.h>

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An HTTP server on 127.0.0.1 at a free port, answering from its own thread
// as a web service would. Every request that reaches a route is recorded
// before its handler runs. Stops and joins in its destructor.
class LocalHttpServer {
public:
    struct Received {
        std::string method;
        std::string path;
        std::string body;
        httplib::Headers headers;
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // threads: how many requests may be answered at once.
    explicit LocalHttpServer(size_t threads = 8);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Routes are added before Start.
    void Route(const std::string& method, const std::string& path, Handler handler);
    bool Start();
    void Stop();

    int Port() const { return mPort; }
    // "http://127.0.0.1:port".
    std::string BaseAddress() const;
    std::vector<Received> Requests() const;
    size_t RequestCount() const;

    // A port on which nothing listens (a server was there and has gone).
    static int ClosedPort();

private:
    void Record(const httplib::Request& request);

    httplib::Server mServer;
    std::thread mThread;
    int mPort = -1;
    mutable std::mutex mMutex;
    std::vector<Received> mRequests;  // guarded by mMutex
};
