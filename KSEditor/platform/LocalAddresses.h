#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KS {

// This machine's IPv4 addresses another player can reach: the interfaces'
// addresses as dotted text, loopback ("127.") and link-local ("169.254.")
// left out, sorted by their bytes, an address on two interfaces listed twice.
class LocalAddresses {
public:
    // One interface address as the system lists it.
    struct Entry {
        enum Family : int { kNoAddress, kIPv4, kIPv6, kOther };
        Family family = kNoAddress;
        uint8_t bytes[16] = {}; // network order; the first 4 for IPv4
    };
    // Fills the entries; false when the system's list could not be read.
    using Enumerator = bool (*)(std::vector<Entry>& entries);

    // Empty when the enumeration fails.
    static std::vector<std::string> List();
    // Tests list interfaces of their own; null goes back to the system's.
    static void SetEnumerator(Enumerator enumerator);

private:
    static bool SystemInterfaces(std::vector<Entry>& entries);
    static Enumerator sEnumerator;
};

} // namespace KS
