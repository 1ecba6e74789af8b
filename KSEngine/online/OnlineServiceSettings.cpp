#include "online/OnlineServiceSettings.h"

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

OnlineServiceSettings::Values OnlineServiceSettings::BuildValues()
{
    return Values{KS_HUB_BASE_ADDRESS, KS_ANALYTICS_BASE_ADDRESS, KS_ANALYTICS_PROJECT_KEY};
}

OnlineServiceSettings::Values& OnlineServiceSettings::Current()
{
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
