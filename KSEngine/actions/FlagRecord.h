#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class Archive;

// The packed record of actions whose one setting is a flag: the action
// entry's payload is that flag as one byte, with no children.
class FlagRecord {
public:
    // The entry's index; -1 for an invalid archive.
    static int32_t Write(const Handle<Archive>& archive, int32_t type, int32_t parent, bool flag);
    // The payload's byte when there is one, else the fallback.
    static bool Read(const Handle<Archive>& archive, int32_t entry, bool fallback);
};

} // namespace KS
