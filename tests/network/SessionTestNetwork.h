#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "network/LoopbackBus.h"
#include "network/LoopbackTransport.h"
#include "network/NetworkBuffer.h"
#include "network/SessionManager.h"

// Sessions on a loopback bus of their own: a frame moves the bus clock and
// updates every session, as the frame driver does for the play-mode roots.
// Raw transports stand in for a peer that writes its own bytes.
class SessionTestNetwork {
public:
    using Bytes = std::vector<uint8_t>;
    using Method = KS::Transport::DeliveryMethod;

    static constexpr uint16_t kPort = 5000;

    ~SessionTestNetwork()
    {
        for (KS::Handle<KS::SessionManager>& session : mSessions) {
            session->Shutdown();
            session->SetTransport(nullptr);
        }
        for (KS::Handle<KS::LoopbackTransport>& transport : mTransports) {
            transport->Shutdown();
        }
    }

    KS::LoopbackTransport& AddTransport()
    {
        KS::Handle<KS::LoopbackTransport> transport(
            KS::ObjectTracker::GetInstance()->CreateObject<KS::LoopbackTransport>(0));
        transport->SetBus(&bus);
        transport->Initialize();
        mTransports.push_back(transport);
        return *transport;
    }

    KS::SessionManager& AddSession()
    {
        KS::Handle<KS::SessionManager> session(KS::ObjectTracker::GetInstance()->CreateObject<KS::SessionManager>(0));
        session->SetTransport(&AddTransport());
        mSessions.push_back(session);
        return *session;
    }

    KS::SessionManager& Session(size_t index) { return *mSessions[index]; }
    size_t SessionCount() const { return mSessions.size(); }

    void Frame()
    {
        mTimeMs += 16;
        bus.SetCurrentTimeMs(mTimeMs);
        for (KS::Handle<KS::SessionManager>& session : mSessions) {
            session->Update();
        }
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }

    // A host on kPort and clients that join it one per frame, all in their sessions after.
    void StartSession(size_t clients)
    {
        AddSession().Host(kPort);
        for (size_t i = 0; i < clients; ++i) {
            AddSession().Join("5000");
            Frames(3);
        }
    }

    // The events a session queued, as "kind:peer" texts.
    static std::vector<std::string> Events(KS::SessionManager& session)
    {
        std::vector<std::string> texts;
        for (KS::SessionManager::Event event = session.PollEvent(); event.kind != KS::SessionManager::kEventNone;
             event = session.PollEvent()) {
            texts.push_back(std::to_string(int(event.kind)) + ":" + std::to_string(event.peerID));
        }
        return texts;
    }

    // A raw transport's next event past any connected events; kNone when there is none.
    static KS::Transport::Event NextEvent(KS::LoopbackTransport& raw)
    {
        KS::Transport::Event event = raw.Poll();
        while (event.type == KS::Transport::Event::kConnected) {
            event = raw.Poll();
        }
        return event;
    }

    static void SendRaw(KS::LoopbackTransport& raw, uint64_t connection, const Bytes& bytes,
                        Method method = Method::kReliable)
    {
        raw.Send(connection, bytes.data(), bytes.size(), method);
    }

    KS::LoopbackBus bus;

private:
    uint64_t mTimeMs = 0;
    std::vector<KS::Handle<KS::LoopbackTransport>> mTransports;
    std::vector<KS::Handle<KS::SessionManager>> mSessions;
};
