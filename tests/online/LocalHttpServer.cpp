/*
 * Runs a cpp-httplib server on a loopback port the system picks, with the accept loop on a thread
 * of its own. Each routed handler is wrapped so that its request is stored under mMutex first,
 * which lets a test read the requests while the server answers.
 */
#include "LocalHttpServer.h"

#include <chrono>

LocalHttpServer::LocalHttpServer(size_t threads)
{
    mServer.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // One request a connection: a kept-alive idle connection would hold Stop up.
    mServer.set_keep_alive_max_count(1);
    mServer.set_read_timeout(2, 0);
    mServer.set_write_timeout(2, 0);
}

LocalHttpServer::~LocalHttpServer()
{
    Stop();
}

// A method other than GET, POST or PUT adds no route and reports nothing.
void LocalHttpServer::Route(const std::string& method, const std::string& path, Handler handler)
{
    auto recorded = [this, handler](const httplib::Request& request, httplib::Response& response) {
        Record(request);
        handler(request, response);
    };
    if (method == "GET") {
        mServer.Get(path, recorded);
    } else if (method == "POST") {
        mServer.Post(path, recorded);
    } else if (method == "PUT") {
        mServer.Put(path, recorded);
    }
}

bool LocalHttpServer::Start()
{
    // Binding happens on the caller's thread, so the port is known when Start returns.
    mPort = mServer.bind_to_any_port("127.0.0.1");
    if (mPort <= 0) {
        return false;
    }
    // Bound and listening: connections wait in the backlog until the loop accepts them.
    mThread = std::thread([this] { mServer.listen_after_bind(); });
    return true;
}

void LocalHttpServer::Stop()
{
    // False before Start and after a first Stop, so the destructor's Stop after an explicit one
    // does nothing.
    if (mThread.joinable()) {
        // A stop before the accept loop runs would be lost, and the join would never end.
        for (int waited = 0; waited < 2000 && !mServer.is_running(); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        mServer.stop();
        mThread.join();
    }
}

std::string LocalHttpServer::BaseAddress() const
{
    return "http://127.0.0.1:" + std::to_string(mPort);
}

void LocalHttpServer::Record(const httplib::Request& request)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRequests.push_back(Received{request.method, request.path, request.body, request.headers});
}

std::vector<LocalHttpServer::Received> LocalHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // A copy made under the lock, so the caller can walk it while handlers append.
    return mRequests;
}

size_t LocalHttpServer::RequestCount() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests.size();
}

// Gives port 1 if the server can't start.
int LocalHttpServer::ClosedPort()
{
    LocalHttpServer server;
    if (!server.Start()) {
        return 1;
    }
    int port = server.Port();
    server.Stop();
    return port;
}
