#include <gtest/gtest.h>

#include <string>

#include "online/OnlineServiceSettings.h"

namespace {

// The service address a game maker's settings give: https anywhere, plain http only to this machine, and
// nothing that hides another host or a path; a refused one leaves the address as it was.
TEST(OnlineServiceSettingsTest, TheHubAddressSettingTakesOnlyASecureOrLocalService)
{
    struct Case {
        std::string address;
        bool used;
    };
    const Case cases[] = {
        {"https://hub.example", true},
        {"https://hub.example:8443", true},
        {"http://127.0.0.1:4100", true},
        {"http://127.0.0.1", true},
        {"http://hub.example", false},
        {"http://127.0.0.1.hub.example", false},
        {"http://localhost:4100", false},
        {"https://hub.example/", false},
        {"https://hub.example/auth", false},
        {"https://user@hub.example", false},
        {"https://hub.example?x=1", false},
        {"https://hub.example:0", false},
        {"https://hub.example:65536", false},
        {"https://hub.example:", false},
        {"https://", false},
        {"ftp://hub.example", false},
        {"hub.example", false},
        {"https://" + std::string(300, 'a'), false},
    };
    for (const Case& c : cases) {
        KS::OnlineServiceSettings::SetHubBaseAddress("https://before.example");
        EXPECT_EQ(KS::OnlineServiceSettings::UseHubBaseAddress(c.address), c.used) << c.address;
        EXPECT_EQ(KS::OnlineServiceSettings::GetHubBaseAddress(), c.used ? c.address : "https://before.example")
            << c.address;
    }
    KS::OnlineServiceSettings::Reset();
}

} // namespace
