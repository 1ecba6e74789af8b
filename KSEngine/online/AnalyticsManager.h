#pragma once

#include <cstdint>
#include <cstring>
#include <set>

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class AnalyticsLoader;

// Anonymous usage events of the editor ("Scene_save"), posted to the
// analytics service with the installation's client id and a session id drawn
// once per run. Nothing is sent until SetClientParams has made the process
// ready, nor from a build without an analytics project key. The editor calls
// it only while the open project allows usage events.
//
// Main thread only, the process-wide ids included.
class AnalyticsManager : public Object {
public:
    // Orders deferred names by their text; equal texts are one event.
    struct DeferredEventLess {
        bool operator()(const char* left, const char* right) const { return std::strcmp(left, right) < 0; }
    };

    static constexpr size_t kClientIDCapacity = 22;  // 21 characters and the NUL
    static constexpr size_t kSessionIDCapacity = 11;  // 10 digits and the NUL

    // Gives the new loader the process's ids when they exist, so the session
    // survives the editor root being rebuilt for a project load.
    void Init() override;
    void Shutdown() override;

    // Cut to 21 characters; the session and the loaders stay as they are.
    static void SetClientID(const char* clientID);
    static const char* GetClientID();
    static const char* GetSessionID();
    static bool IsReady();

    // Sets the client id, draws a new session id, hands both to this
    // manager's loader and makes the process ready for good.
    void SetClientParams(const char* clientID);
    // Virtual so a test can stand in for the service and see what is sent.
    virtual void LogEvent(const char* name, bool asynchronous);
    virtual void LogEventInt(const char* name, int32_t value, bool asynchronous);
    // Names must live for the whole process (literals): the set keeps pointers.
    virtual void LogEventDeferred(const char* name);
    // Sends each deferred name once, in text order, then forgets them all,
    // also when nothing could be sent.
    void FlushDeferredEvents();

    const Handle<AnalyticsLoader>& GetLoader() const { return mLoader; }
    size_t GetDeferredEventCount() const { return mDeferredEvents.size(); }

    // Back to the state of a process start: no ids, not ready.
    static void ResetProcessStateForTests();
    // Draws for the session id; rand() outside tests.
    using RandomSource = int (*)();
    static void SetRandomSourceForTests(RandomSource source);
    // Ten zero-padded digits of a ^ (b << 16) ^ (c << 24), as unsigned 32 bits.
    static void FormatSessionID(uint32_t a, uint32_t b, uint32_t c, char* outText);
    // A new client id, "%010u.%010u" (a random mix, then the time in seconds),
    // written as snprintf writes: nothing for a null buffer or a size of 0 or
    // less, else cut to size - 1 characters; the full length (21) comes back.
    static int32_t GenerateClientID(char* buffer, int32_t size);
    // Ten digits of a random mix, as a session id is made, written the same way.
    static int32_t GenerateSessionID(char* buffer, int32_t size);

private:
    static void DrawSessionID();
    // a ^ (b << 16) ^ (c << 24) of three draws, as unsigned 32 bits.
    static uint32_t DrawMix();

    static char sClientID[kClientIDCapacity];
    static char sSessionID[kSessionIDCapacity];
    static bool sReady;

    Handle<AnalyticsLoader> mLoader;
    std::set<const char*, DeferredEventLess> mDeferredEvents;
};

// The one gate of usage events: the current root's analytics manager when the
// root has one (a running game has none) and its project's analytics byte is
// exactly 1; null otherwise.
Handle<AnalyticsManager> UsageEventGate();
// Logs a usage event through the gate.
void LogEventEditorOnly(const char* name);

} // namespace KS
