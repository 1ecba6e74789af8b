/*
 * Runs web requests in tests the way a host would, without an editor around them. libcurl is
 * started once for the whole test program, the constructor then builds a root with short limits,
 * and the pump functions take the place of the main loop by giving the managers a frame about
 * every millisecond.
 */
#include "OnlineTestRoot.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/EventManager.h"
#include "core/JobManager.h"
#include "online/CurlInitialization.h"

namespace {

// The host's once-per-process libcurl set-up, as the editor client does it.
class CurlEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(KS::CurlInitialization::Startup()); }
    void TearDown() override { KS::CurlInitialization::Shutdown(); }
};

// googletest owns the environment and deletes it. Registering it from a static's initializer puts
// it in place before the tests run, so SetUp comes ahead of the first one.
const ::testing::Environment* const sCurlEnvironment = ::testing::AddGlobalTestEnvironment(new CurlEnvironment);

} // namespace

OnlineTestRoot::OnlineTestRoot() : mBuilder(KS::AppRoot::kModeEditor)
{
    mEvents = mBuilder.Add<KS::EventManager>();
    mJobs = mBuilder.Add<KS::JobManager>();
    mNetwork = mBuilder.Add<KS::NetworkManager>();
    mNetwork->SetLimits(TestLimits());
}

KS::NetworkRequestLimits OnlineTestRoot::TestLimits()
{
    KS::NetworkRequestLimits limits;
    limits.connectTimeoutMs = 2000;
    limits.totalTimeoutMs = 3000;
    limits.stallSeconds = 3;
    limits.allowPlainHttp = true;
    return limits;
}

void OnlineTestRoot::PumpOnce() const
{
    mJobs->Update();
    mEvents->FireQueuedEvents();
}

bool OnlineTestRoot::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds wait) const
{
    auto deadline = std::chrono::steady_clock::now() + wait;
    // done() is asked before the clock, so a condition that already holds gives true without a
    // frame.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        PumpOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void OnlineTestRoot::PumpFor(std::chrono::milliseconds time) const
{
    auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        PumpOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
