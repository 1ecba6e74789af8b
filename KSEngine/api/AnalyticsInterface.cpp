/*
 * Builds client identifiers in a caller's buffer and passes the one in use to and from
 * AnalyticsManager; generating one does not set it.
 */
#include "api/AnalyticsInterface.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "online/AnalyticsManager.h"

int GenerateClientID(char* buffer, int size)
{
    if (buffer == nullptr || size < int(KS::AnalyticsManager::kClientIDCapacity)) {
        return -1;
    }
    // Three draws below 0x7FFFFFFF mixed, then the time in seconds.
    const uint32_t mixed = uint32_t(std::rand()) ^ (uint32_t(std::rand()) << 16) ^ (uint32_t(std::rand()) << 24);
    const uint32_t seconds = uint32_t(std::time(nullptr));
    // A uint32_t has at most ten digits (4294967295), so both halves fill exactly ten places.
    return std::snprintf(buffer, size_t(size), "%010u.%010u", mixed, seconds);
}

const char* GetClientID(void)
{
    return KS::AnalyticsManager::GetClientID();
}

void SetClientID(const char* id, int length)
{
    if (id == nullptr || length <= 0) {
        return;
    }
    // Bounds the read, so id needs no NUL within length.
    const size_t bounded = strnlen(id, size_t(length));
    KS::AnalyticsManager::SetClientID(std::string(id, bounded).c_str());
}
