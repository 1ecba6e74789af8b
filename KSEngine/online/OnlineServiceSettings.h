#pragma once

#include <string>

namespace KS {

// Where the web services live, set when the engine is built: the account and
// publishing service's base address, the analytics ingestion address and the
// analytics project key. Each defaults to empty, so a build without them
// sends nothing anywhere; tests point them at a local server of their own.
// Base addresses are scheme and host without a trailing '/'. The editor may
// set the account and publishing address from its settings at start.
//
// Process-wide, main thread only.
class OnlineServiceSettings {
public:
    static const std::string& GetHubBaseAddress();
    static void SetHubBaseAddress(const char* address);
    // Sets it when the address is "https://host[:port]", or "http://127.0.0.1:port"
    // (a local service); false, and unchanged, for anything else: the account's
    // token travels to this address and must not cross the network in the clear.
    static bool UseHubBaseAddress(const std::string& address);
    // Whether the address is under a local service's base address that UseHubBaseAddress took: the one
    // place plain http is sent outside tests.
    static bool IsLocalServiceAddress(const char* address);

    static const std::string& GetAnalyticsBaseAddress();
    static const std::string& GetAnalyticsProjectKey();
    static void SetAnalytics(const char* baseAddress, const char* projectKey);

    // Back to the values the build was given.
    static void Reset();

private:
    struct Values {
        std::string hub;
        std::string analytics;
        std::string analyticsKey;
        bool localHub = false;
    };
    static Values& Current();
    static Values BuildValues();
};

} // namespace KS
