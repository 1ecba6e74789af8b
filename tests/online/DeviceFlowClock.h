#pragma once

#include <cstdint>

// The device-code reply the sign-in tests' hub gives, and the monotonic
// clock the account's poll timing reads in them, moved by the test alone
// (installed with TimeManager::SetNanosecondsSourceForTests(&DeviceFlow::Now)).
namespace DeviceFlow {

constexpr uint64_t kSecond = 1000000000ull;
constexpr const char* kDeviceReply =
    "{\"device_code\":\"dev-1\",\"user_code\":\"WXYZ-1234\",\"verification_uri_complete\":\"https://hub.test/a?c=WXYZ\","
    "\"interval\":3}";

inline uint64_t sNow = 0;
inline uint64_t Now()
{
    return sNow;
}

} // namespace DeviceFlow
