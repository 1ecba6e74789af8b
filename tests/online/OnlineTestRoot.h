#pragma once

#include <chrono>
#include <functional>

#include "online/NetworkManager.h"
#include "online/NetworkRequestLimits.h"
#include "support/TestRootBuilder.h"

namespace KS {
class EventManager;
class JobManager;
} // namespace KS

// A root with what web requests need, added in the engine's order (events
// before the network manager): an event manager, a job manager with its
// workers and a network manager allowed plain http to the local test servers,
// with short time-outs. Tests add their clients after it.
class OnlineTestRoot {
public:
    OnlineTestRoot();

    const TestRootBuilder& Builder() const { return mBuilder; }
    KS::NetworkManager& Network() const { return *mNetwork; }

    // The main thread's share of a frame (job manager, then queued events),
    // repeated until done() holds; false when the wait ran out first.
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds wait = std::chrono::milliseconds(5000)) const;
    // Frames for the given time, for checking that nothing happens.
    void PumpFor(std::chrono::milliseconds time) const;

    static KS::NetworkRequestLimits TestLimits();

private:
    void PumpOnce() const;

    TestRootBuilder mBuilder;
    KS::Handle<KS::EventManager> mEvents;
    KS::Handle<KS::JobManager> mJobs;
    KS::Handle<KS::NetworkManager> mNetwork;
};
