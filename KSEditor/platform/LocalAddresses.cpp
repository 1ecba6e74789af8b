/*
 * Reads the network interfaces through a replaceable enumerator and turns the usable IPv4
 * addresses into sorted text. The enumerator only fills plain entries, and List does the
 * filtering, so a substituted enumerator goes through the same rules as the system's.
 */
#include "platform/LocalAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace KS {

LocalAddresses::Enumerator LocalAddresses::sEnumerator = nullptr;

void LocalAddresses::SetEnumerator(Enumerator enumerator)
{
    sEnumerator = enumerator;
}

bool LocalAddresses::SystemInterfaces(std::vector<Entry>& entries)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    for (const ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
        Entry entry;
        // An interface can be listed without an address, so the pointer is tested before its
        // family is read.
        if (item->ifa_addr == nullptr) {
            entry.family = Entry::kNoAddress;
        } else if (item->ifa_addr->sa_family == AF_INET) {
            entry.family = Entry::kIPv4;
            const in_addr& address = reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr;
            std::memcpy(entry.bytes, &address, sizeof(address));
        } else if (item->ifa_addr->sa_family == AF_INET6) {
            entry.family = Entry::kIPv6;
        } else {
            entry.family = Entry::kOther;
        }
        // The entry holds its own copy of the address bytes, which lets the system's list be freed
        // below.
        entries.push_back(entry);
    }
    freeifaddrs(list);
    return true;
}

std::vector<std::string> LocalAddresses::List()
{
    std::vector<Entry> entries;
    std::vector<std::string> texts;
    if (!(sEnumerator != nullptr ? sEnumerator : &SystemInterfaces)(entries)) {
        return texts;
    }
    for (const Entry& entry : entries) {
        char text[INET_ADDRSTRLEN];
        if (entry.family != Entry::kIPv4 || inet_ntop(AF_INET, entry.bytes, text, sizeof(text)) == nullptr) {
            continue;
        }
        if (std::strncmp(text, "127.", 4) != 0 && std::strncmp(text, "169.254.", 8) != 0) {
            texts.emplace_back(text);
        }
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace KS
