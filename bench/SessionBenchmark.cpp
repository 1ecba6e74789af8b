#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "network/LoopbackBus.h"
#include "network/LoopbackTransport.h"
#include "network/NetworkBuffer.h"
#include "network/SessionManager.h"
#include "network/SocketTransport.h"

namespace {

constexpr size_t kPeers = 4;  // the host and three clients
constexpr int kMessages = 10000;
constexpr uint8_t kChannel = 4;
constexpr uint64_t kMessageBytes = 16;  // an object id and a value, as a replicated record
constexpr uint64_t kBatchBytes = kMessages * kMessageBytes;
using Method = KS::Transport::DeliveryMethod;

// A peer's 10,000 messages, written once into the batch its service sends
// every frame; the floor copies the same bytes.
class PeerMessages {
public:
    explicit PeerMessages(uint32_t peer)
    {
        for (int i = 0; i < kMessages; ++i) {
            mBytes.WriteU64(uint64_t(peer) << 32 | uint64_t(i));
            mBytes.WriteF64(double(i) * 0.5);
        }
    }
    const uint8_t* Data() const { return mBytes.Data(); }
    uint64_t Size() const { return mBytes.Size(); }

private:
    KS::NetworkBuffer mBytes;
};

const PeerMessages& MessagesOf(size_t peer)
{
    static const PeerMessages sMessages[kPeers] = {PeerMessages(1), PeerMessages(2), PeerMessages(3),
                                                   PeerMessages(4)};
    return sMessages[peer];
}

// Notes what arrives, reading the first and last byte so the payload is touched.
class Receiver : public KS::SessionManager::SystemChannelHandler {
public:
    void OnSystemMessage(uint32_t, const uint8_t* data, uint64_t length, Method) override
    {
        bytes += length;
        check += data[0] + data[length - 1];
    }
    uint64_t bytes = 0;
    uint64_t check = 0;
};

// A host and three clients in one session over transports of type T; each
// frame every peer sends its batch on one channel (the host's to every
// client, a client's to the host) and the sessions update until all arrived.
template <typename T>
class SessionStar {
public:
    ~SessionStar()
    {
        for (size_t i = 0; i < kPeers; ++i) {
            mSessions[i]->Shutdown();
            mSessions[i]->SetTransport(nullptr);
            mTransports[i]->Shutdown();
        }
    }

    template <typename Prepare>
    bool Start(uint16_t port, const std::string& endpoint, Prepare prepare)
    {
        for (size_t i = 0; i < kPeers; ++i) {
            mTransports[i] = KS::Handle<T>(KS::ObjectTracker::GetInstance()->CreateObject<T>(0));
            prepare(*mTransports[i]);
            mTransports[i]->Initialize();
            mSessions[i] = KS::Handle<KS::SessionManager>(
                KS::ObjectTracker::GetInstance()->CreateObject<KS::SessionManager>(0));
            mSessions[i]->SetTransport(mTransports[i].Get());
            mSessions[i]->RegisterSystemChannel(kChannel, &mReceivers[i]);
        }
        if (!mSessions[0]->Host(port)) {
            return false;
        }
        for (size_t i = 1; i < kPeers; ++i) {
            mSessions[i]->Join(endpoint.c_str());
        }
        return Pump([this] {
            for (size_t i = 0; i < kPeers; ++i) {
                if (mSessions[i]->GetRemotePeers().size() != kPeers - 1) {
                    return false;
                }
            }
            return true;
        });
    }

    bool Frame()
    {
        // What a batch's dispatch does: the host's to every client, a client's to the host.
        mSessions[0]->BroadcastOnChannel(kChannel, MessagesOf(0).Data(), MessagesOf(0).Size(), Method::kReliable, 0);
        for (size_t i = 1; i < kPeers; ++i) {
            mSessions[i]->SendOnChannel(KS::SessionManager::kHostPeerID, kChannel, MessagesOf(i).Data(),
                                        MessagesOf(i).Size(), Method::kReliable);
        }
        mExpected[0] += kBatchBytes * (kPeers - 1);
        for (size_t i = 1; i < kPeers; ++i) {
            mExpected[i] += kBatchBytes;
        }
        return Pump([this] {
            for (size_t i = 0; i < kPeers; ++i) {
                if (mReceivers[i].bytes < mExpected[i]) {
                    return false;
                }
            }
            return true;
        });
    }

    // The loopback bus whose clock each round of updates moves on, as the frame driver does.
    void SetBus(KS::LoopbackBus* bus) { mBus = bus; }

private:
    // Updates every session until the condition holds, for at most ten seconds.
    template <typename Condition>
    bool Pump(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            AdvanceClock();
            for (size_t i = 0; i < kPeers; ++i) {
                mSessions[i]->Update();
            }
            if (condition()) {
                return true;
            }
        }
        return false;
    }

    void AdvanceClock()
    {
        if (mBus != nullptr) {
            mTimeMs += 16;
            mBus->SetCurrentTimeMs(mTimeMs);
        }
    }

    KS::LoopbackBus* mBus = nullptr;  // null over sockets
    uint64_t mTimeMs = 0;

    KS::Handle<T> mTransports[kPeers];
    KS::Handle<KS::SessionManager> mSessions[kPeers];
    Receiver mReceivers[kPeers];
    uint64_t mExpected[kPeers] = {};
};

// Runs the frames of a started star; messages counted once per receiver.
template <typename T>
void RunFrames(benchmark::State& state, SessionStar<T>& star, bool started)
{
    if (!started) {
        state.SkipWithError("the session did not start");
        return;
    }
    for (auto _ : state) {
        if (!star.Frame()) {
            state.SkipWithError("a batch did not arrive");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages * int64_t(2 * (kPeers - 1)));
}

// 10,000 messages a frame from each peer over the loopback bus.
void BM_SystemBatchesLoopback(benchmark::State& state)
{
    KS::LoopbackBus bus;
    SessionStar<KS::LoopbackTransport> star;
    star.SetBus(&bus);
    RunFrames(state, star,
              star.Start(5000, "5000", [&bus](KS::LoopbackTransport& transport) { transport.SetBus(&bus); }));
}
BENCHMARK(BM_SystemBatchesLoopback)->Unit(benchmark::kMicrosecond);

// The same over UDP on 127.0.0.1, the clients and the host in this process.
void BM_SystemBatchesUdp(benchmark::State& state)
{
    SessionStar<KS::SocketTransport> star;
    const uint16_t port = uint16_t(43000 + getpid() % 2000);
    RunFrames(state, star, star.Start(port, "127.0.0.1:" + std::to_string(port), [](KS::SocketTransport& transport) {
                  transport.SetBindAddress("127.0.0.1");  // nothing beyond this machine reaches the benchmark
              }));
}
BENCHMARK(BM_SystemBatchesUdp)->Unit(benchmark::kMicrosecond);

// Floor: the same bytes copied between buffers, once for every peer that
// receives them (the host's to each client, each client's to the host).
void BM_SystemBatchesFloor(benchmark::State& state)
{
    std::vector<uint8_t> received[kPeers];
    for (std::vector<uint8_t>& buffer : received) {
        buffer.resize(kBatchBytes);
    }
    for (auto _ : state) {
        for (size_t i = 1; i < kPeers; ++i) {
            std::memcpy(received[i].data(), MessagesOf(0).Data(), MessagesOf(0).Size());
            std::memcpy(received[0].data(), MessagesOf(i).Data(), MessagesOf(i).Size());
            benchmark::DoNotOptimize(received[i].data());
        }
        benchmark::DoNotOptimize(received[0].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMessages * int64_t(2 * (kPeers - 1)));
}
BENCHMARK(BM_SystemBatchesFloor)->Unit(benchmark::kMicrosecond);

} // namespace
