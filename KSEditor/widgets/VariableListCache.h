#pragma once

#include <cstdint>

#include "widgets/VariableField.h"

namespace KS {

// The variables visible from an object, fetched once a frame per object and
// flags however many number fields ask, and released when the frame moves on.
class VariableListCache {
public:
    // A null listing restores the engine's (GetVariableNames).
    static void SetSource(VariableField::VariableListing listing, VariableField::VariableRelease release);
    // Valid until the next frame's first call.
    static const ::VariableNames& Get(uint64_t objectID, bool includeActionParameters);
    // The record of that id in a list Get returned, null when absent.
    static const ::VariableRecord* Find(const ::VariableNames& names, uint64_t id);
    // Releases every held list.
    static void Clear();
    // How many listings were fetched since the last Clear, for tests.
    static int FetchCount();
};

} // namespace KS
