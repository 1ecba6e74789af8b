/*
 * Maps a tag number to its name in log lines and to its bit in a 64-bit mask.
 */
#include "core/DebugTag.h"

namespace KS {

namespace {

// Indexed by tag value, so the order must match the DebugTag enum.
constexpr const char* kTagNames[] = {
    nullptr,
    "Start",
    "Idle",
    "Trigger",
    "Click",
    "Drag",
    "Hover",
    "Enabled",
    "Focus",
    "Animation",
    "Dialog",
    "Network Session Started",
    "Network Session Ended",
    "Network Player Joined",
    "Network Player Left",
    "Network Invite Received",
    "Error",
    "Info",
};

} // namespace

const char* GetDebugTagName(uint16_t tag)
{
    return tag < sizeof(kTagNames) / sizeof(kTagNames[0]) ? kTagNames[tag] : nullptr;
}

uint64_t GetDebugTagBit(uint16_t tag)
{
    // Shifting a 64-bit value by 64 or more is undefined, hence the range test.
    return tag < 64 ? uint64_t(1) << tag : 0;
}

} // namespace KS
