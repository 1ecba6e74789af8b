/*
 * Checks how a transport joins and leaves the shared loopback bus, that the bus clock only moves
 * forward, and that a session manager can be given a transport, updated and parted from it.
 */
#include <gtest/gtest.h>

#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "network/LoopbackBus.h"
#include "network/LoopbackTransport.h"
#include "network/SessionManager.h"
#include "network/SocketTransport.h"

namespace {

TEST(LoopbackTransportTest, RegistersOnceAndLeavesTheBusOnShutdown)
{
    KS::Handle<KS::LoopbackTransport> transport =
        KS::ObjectTracker::GetInstance()->CreateObject<KS::LoopbackTransport>(0);
    ASSERT_TRUE(transport->Initialize());
    KS::LoopbackBus* bus = KS::GetExistingLoopbackBus();
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus, KS::GetSharedLoopbackBus());
    EXPECT_TRUE(bus->IsRegistered(transport.Get()));
    // A second start is refused while the transport is still registered.
    EXPECT_FALSE(transport->Initialize());

    transport->Shutdown();
    EXPECT_FALSE(bus->IsRegistered(transport.Get()));
    // Shut down, it may start again.
    EXPECT_TRUE(transport->Initialize());

    // Kept only as an address to ask the bus about; after Clear it must not be dereferenced.
    KS::LoopbackTransport* raw = transport.Get();
    transport.Clear();  // the last reference: destroyed, so it must be off the bus
    EXPECT_FALSE(bus->IsRegistered(raw));
}

TEST(LoopbackTransportTest, BusClockNeverRunsBackwards)
{
    KS::LoopbackBus* bus = KS::GetSharedLoopbackBus();
    // The bus is shared, so its time need not be zero; everything is measured from where it
    // stands.
    uint64_t start = bus->GetCurrentTimeMs();
    bus->SetCurrentTimeMs(start + 500);
    // Earlier than the time just set, so it is ignored.
    bus->SetCurrentTimeMs(start + 100);
    EXPECT_EQ(bus->GetCurrentTimeMs(), start + 500);
}

TEST(SessionManagerTest, DrainsItsTransportAndLetsItGo)
{
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    KS::Handle<KS::SessionManager> session = tracker->CreateObject<KS::SessionManager>(0);
    KS::Handle<KS::SocketTransport> transport = tracker->CreateObject<KS::SocketTransport>(0);
    ASSERT_TRUE(transport->Initialize());
    EXPECT_EQ(session->GetRole(), KS::SessionManager::Role::kNone);

    session->SetTransport(transport.Get());
    EXPECT_EQ(session->GetTransport(), transport.Get());
    // Nothing is connected, so this only has to get through polling an idle transport.
    session->Update();
    session->SetTransport(nullptr);
    EXPECT_EQ(session->GetTransport(), nullptr);
    session->Update();  // no transport: nothing to poll
}

} // namespace
