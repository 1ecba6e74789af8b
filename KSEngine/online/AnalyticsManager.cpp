/*
 * Creates the client and session ids and passes usage events on to the loader. The ids and the
 * ready flag are static, so they outlive a manager, and Init hands them to the next manager's
 * loader. Events logged before SetClientParams are dropped, while deferred names wait in a set for
 * the flush. The free functions at the end add the project's own switch.
 */
#include "online/AnalyticsManager.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "online/AnalyticsLoader.h"
#include "project/Project.h"

namespace KS {

namespace {

constexpr int kLargestDraw = 2147483646;

AnalyticsManager::RandomSource sRandomSource = nullptr;

int Draw()
{
    // Draws again until the value lies in 0 to 2147483646. A test source that returns only values
    // outside this range would loop forever.
    int value = 0;
    do {
        value = sRandomSource != nullptr ? sRandomSource() : std::rand();
    } while (value > kLargestDraw || value < 0);
    return value;
}

// snprintf into the caller's buffer; a null one or a size of 0 or less takes nothing.
template <typename... Values>
int32_t Format(char* buffer, int32_t size, const char* format, Values... values)
{
    // A negative size cast to size_t would be huge, hence the check. With null and 0, snprintf
    // writes nothing but still returns the full length.
    const bool writable = buffer != nullptr && size > 0;
    return std::snprintf(writable ? buffer : nullptr, writable ? size_t(size) : 0, format, values...);
}

} // namespace

char AnalyticsManager::sClientID[kClientIDCapacity] = {};
char AnalyticsManager::sSessionID[kSessionIDCapacity] = {};
bool AnalyticsManager::sReady = false;

void AnalyticsManager::Init()
{
    mLoader = Handle<AnalyticsLoader>(ObjectTracker::GetInstance()->CreateObject<AnalyticsLoader>(GetPool()));
    mDeferredEvents.clear();
    if (sReady) {
        mLoader->SetClientParams(sClientID, sSessionID);
    }
}

void AnalyticsManager::Shutdown()
{
    // The event manager holds the loader too; this ends its subscription.
    if (mLoader.Valid()) {
        mLoader->Shutdown();
    }
    mLoader.Clear();
}

void AnalyticsManager::SetClientID(const char* clientID)
{
    // The text must not be GetClientID's own pointer, since snprintf does not allow source and
    // target to overlap.
    std::snprintf(sClientID, sizeof sClientID, "%s", clientID != nullptr ? clientID : "");
}

const char* AnalyticsManager::GetClientID()
{
    return sClientID;
}

const char* AnalyticsManager::GetSessionID()
{
    return sSessionID;
}

bool AnalyticsManager::IsReady()
{
    return sReady;
}

void AnalyticsManager::ResetProcessStateForTests()
{
    sClientID[0] = '\0';
    sSessionID[0] = '\0';
    sReady = false;
}

void AnalyticsManager::SetRandomSourceForTests(RandomSource source)
{
    sRandomSource = source;
}

void AnalyticsManager::FormatSessionID(uint32_t a, uint32_t b, uint32_t c, char* outText)
{
    // For 1, 2 and 3 this is 1 ^ 131072 ^ 50331648 = 50462721, written as "0050462721". outText
    // needs room for 11 bytes.
    uint32_t combined = a ^ (b << 16) ^ (c << 24);
    std::snprintf(outText, kSessionIDCapacity, "%010u", combined);
}

void AnalyticsManager::DrawSessionID()
{
    GenerateSessionID(sSessionID, int32_t(kSessionIDCapacity));
}

uint32_t AnalyticsManager::DrawMix()
{
    // Separate statements fix the order of the draws; within one expression it would be
    // unspecified, and a test source could give varying ids.
    uint32_t a = uint32_t(Draw());
    uint32_t b = uint32_t(Draw());
    uint32_t c = uint32_t(Draw());
    return a ^ (b << 16) ^ (c << 24);
}

int32_t AnalyticsManager::GenerateClientID(char* buffer, int32_t size)
{
    const uint32_t seconds = uint32_t(std::time(nullptr));
    return Format(buffer, size, "%010u.%010u", DrawMix(), seconds);
}

int32_t AnalyticsManager::GenerateSessionID(char* buffer, int32_t size)
{
    return Format(buffer, size, "%010u", DrawMix());
}

void AnalyticsManager::SetClientParams(const char* clientID)
{
    SetClientID(clientID);
    DrawSessionID();
    if (mLoader.Valid()) {
        mLoader->SetClientParams(sClientID, sSessionID);
    }
    // Set even without a loader: a later Init then passes the ids on.
    sReady = true;
}

void AnalyticsManager::LogEvent(const char* name, bool asynchronous)
{
    if (sReady && mLoader.Valid()) {
        mLoader->LogEvent(name, asynchronous);
    }
}

void AnalyticsManager::LogEventInt(const char* name, int32_t value, bool asynchronous)
{
    if (sReady && mLoader.Valid()) {
        mLoader->LogEventInt(name, value, asynchronous);
    }
}

void AnalyticsManager::LogEventDeferred(const char* name)
{
    if (name != nullptr) {
        // An equal text already in the set keeps its first pointer.
        mDeferredEvents.insert(name);
    }
}

void AnalyticsManager::FlushDeferredEvents()
{
    if (!mDeferredEvents.empty() && sReady && mLoader.Valid()) {
        for (const char* name : mDeferredEvents) {
            if (!sReady) {
                break;
            }
            // Goes straight to the loader, so an override of LogEvent does not see deferred names.
            mLoader->LogEvent(name, true);
        }
    }
    mDeferredEvents.clear();
}

Handle<AnalyticsManager> UsageEventGate()
{
    // Looked up on each call, so a change of root or project setting counts from the next event.
    RootServices root = RootServices::Current();
    Handle<AnalyticsManager> analytics = root.Get<AnalyticsManager>();
    Handle<Project> project = root.Get<Project>();
    // Only the exact value 1 allows them: the stored byte may hold anything.
    if (!analytics.Valid() || !project.Valid() || project->mAnalyticsEnabled != 1) {
        return Handle<AnalyticsManager>();
    }
    return analytics;
}

void LogEventEditorOnly(const char* name)
{
    if (Handle<AnalyticsManager> analytics = UsageEventGate(); analytics.Valid()) {
        analytics->LogEvent(name, true);
    }
}

} // namespace KS
