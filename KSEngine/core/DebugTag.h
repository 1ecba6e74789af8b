#pragma once

#include <cstdint>

namespace KS {

// Kind of a designer debug log line; stored in the index file as u16.
enum DebugTag : uint16_t {
    kDebugTagNone = 0,  // the line has no tag part
    kDebugTagStart = 1,
    kDebugTagIdle = 2,
    kDebugTagTrigger = 3,
    kDebugTagClick = 4,
    kDebugTagDrag = 5,
    kDebugTagHover = 6,
    kDebugTagEnabled = 7,
    kDebugTagFocus = 8,
    kDebugTagAnimation = 9,
    kDebugTagDialog = 10,
    kDebugTagNetworkSessionStarted = 11,
    kDebugTagNetworkSessionEnded = 12,
    kDebugTagNetworkPlayerJoined = 13,
    kDebugTagNetworkPlayerLeft = 14,
    kDebugTagNetworkInviteReceived = 15,
    kDebugTagError = 16,
    kDebugTagInfo = 17,
};

// The name written into log lines; null for tag 0 and for values outside the table.
const char* GetDebugTagName(uint16_t tag);

// The tag's bit in a visibility mask; 0 for a tag too large to have one (read from a damaged index).
uint64_t GetDebugTagBit(uint16_t tag);

} // namespace KS
