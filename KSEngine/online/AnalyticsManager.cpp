#include "online/AnalyticsManager.h"

#include <cstdio>
#include <cstdlib>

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
    int value = 0;
    do {
        value = sRandomSource != nullptr ? sRandomSource() : std::rand();
    } while (value > kLargestDraw || value < 0);
    return value;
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
    uint32_t combined = a ^ (b << 16) ^ (c << 24);
    std::snprintf(outText, kSessionIDCapacity, "%010u", combined);
}

void AnalyticsManager::DrawSessionID()
{
    uint32_t a = uint32_t(Draw());
    uint32_t b = uint32_t(Draw());
    uint32_t c = uint32_t(Draw());
    FormatSessionID(a, b, c, sSessionID);
}

void AnalyticsManager::SetClientParams(const char* clientID)
{
    SetClientID(clientID);
    DrawSessionID();
    if (mLoader.Valid()) {
        mLoader->SetClientParams(sClientID, sSessionID);
    }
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
            mLoader->LogEvent(name, true);
        }
    }
    mDeferredEvents.clear();
}

void LogEventEditorOnly(const char* name)
{
    RootServices root = RootServices::Current();
    if (!root.Valid() || !root.Get<AnalyticsManager>().Valid() || !root.Get<Project>().Valid()) {
        return;
    }
    if (root.Get<Project>()->mAnalyticsEnabled) {
        root.Get<AnalyticsManager>()->LogEvent(name, true);
    }
}

} // namespace KS
