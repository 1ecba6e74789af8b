#pragma once

#include <cstdint>

#include "platform/LocalAddresses.h"

// An IPv4 interface entry for a test's table of interfaces.
inline KS::LocalAddresses::Entry IPv4Entry(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    KS::LocalAddresses::Entry entry;
    entry.family = KS::LocalAddresses::Entry::kIPv4;
    entry.bytes[0] = a;
    entry.bytes[1] = b;
    entry.bytes[2] = c;
    entry.bytes[3] = d;
    return entry;
}
