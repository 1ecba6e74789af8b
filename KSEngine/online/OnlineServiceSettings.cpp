/*
 * Keeps the process's one set of service addresses and the analytics key. Getters and setters go
 * through Current(), which builds the values from the three macros on first use. UseHubBaseAddress
 * checks an address before it hands it to SetHubBaseAddress, which checks nothing itself. The
 * localHub flag records that the checked address was plain http, and IsLocalServiceAddress answers
 * from it.
 */
#include "online/OnlineServiceSettings.h"

#include <cctype>
#include <cstring>

#ifndef KS_HUB_BASE_ADDRESS
#define KS_HUB_BASE_ADDRESS ""
#endif
#ifndef KS_ANALYTICS_BASE_ADDRESS
#define KS_ANALYTICS_BASE_ADDRESS ""
#endif
#ifndef KS_ANALYTICS_PROJECT_KEY
#define KS_ANALYTICS_PROJECT_KEY ""
#endif

namespace KS {

namespace {

constexpr size_t kMaxAddressBytes = 256;

// "host[:port]" of letters, digits, '-' and '.', the port 1 to 65535.
bool IsHostAndPort(const std::string& text, std::string& host)
{
    // Without a colon, find gives npos and substr takes the whole text as the host. A '/', '@' or
    // '[' in the host is refused, and a second colon lands in the port, where the digit test
    // refuses it.
    const size_t colon = text.find(':');
    host = text.substr(0, colon);
    for (const char c : host) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') {
            return false;
        }
    }
    if (host.empty() || colon == std::string::npos) {
        return !host.empty();
    }
    const std::string port = text.substr(colon + 1);
    unsigned value = 0;
    for (const char c : port) {
        // The bound is tested after each digit, so value cannot overflow however long the text:
        // "70000" goes 7, 70, 700, 7000, 70000 and stops there.
        if (!std::isdigit(static_cast<unsigned char>(c)) || (value = value * 10 + unsigned(c - '0')) > 65535) {
            return false;
        }
    }
    return !port.empty() && port.size() <= 5 && value > 0;
}

} // namespace

OnlineServiceSettings::Values OnlineServiceSettings::BuildValues()
{
    return Values{KS_HUB_BASE_ADDRESS, KS_ANALYTICS_BASE_ADDRESS, KS_ANALYTICS_PROJECT_KEY, false};
}

OnlineServiceSettings::Values& OnlineServiceSettings::Current()
{
    // Allocated once and not freed, so the strings the getters refer to stay usable while other
    // statics are destroyed at exit.
    static Values* sValues = new Values(BuildValues());
    return *sValues;
}

const std::string& OnlineServiceSettings::GetHubBaseAddress()
{
    return Current().hub;
}

void OnlineServiceSettings::SetHubBaseAddress(const char* address)
{
    Current().hub = address != nullptr ? address : "";
    // Permission for plain http belongs to one checked address and must not carry over to the
    // next.
    Current().localHub = false;
}

bool OnlineServiceSettings::UseHubBaseAddress(const std::string& address)
{
    constexpr const char kSecure[] = "https://";
    constexpr const char kLocal[] = "http://";
    const bool secure = address.compare(0, sizeof kSecure - 1, kSecure) == 0;
    if (address.size() > kMaxAddressBytes || (!secure && address.compare(0, sizeof kLocal - 1, kLocal) != 0)) {
        return false;
    }
    std::string host;
    const size_t start = secure ? sizeof kSecure - 1 : sizeof kLocal - 1;
    if (!IsHostAndPort(address.substr(start), host) || (!secure && host != "127.0.0.1")) {
        return false;
    }
    SetHubBaseAddress(address.c_str());
    // Must follow SetHubBaseAddress, which clears the flag.
    Current().localHub = !secure;
    return true;
}

bool OnlineServiceSettings::IsLocalServiceAddress(const char* address)
{
    const Values& values = Current();
    return values.localHub && address != nullptr &&
           std::strncmp(address, values.hub.c_str(), values.hub.size()) == 0 && address[values.hub.size()] == '/';
}

const std::string& OnlineServiceSettings::GetAnalyticsBaseAddress()
{
    return Current().analytics;
}

const std::string& OnlineServiceSettings::GetAnalyticsProjectKey()
{
    return Current().analyticsKey;
}

void OnlineServiceSettings::SetAnalytics(const char* baseAddress, const char* projectKey)
{
    Current().analytics = baseAddress != nullptr ? baseAddress : "";
    Current().analyticsKey = projectKey != nullptr ? projectKey : "";
}

void OnlineServiceSettings::Reset()
{
    Current() = BuildValues();
}

} // namespace KS
