#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

struct FieldInfo;
class Project;

// A STRINGLIST field that picks one of the project's clocks by index while the
// owner keeps the clock's persistent id.
class ClockChoice {
public:
    // The project's clock names as the field's options; the single option
    // "None" without a project or without clocks.
    static void PointOptions(FieldInfo& field, const Handle<Project>& project);
    // Index of the first clock with the id; 0 (the first clock) when none has it.
    static int32_t IndexOf(const Handle<Project>& project, uint64_t clock);
    // The id of the clock at index; an index outside the list takes the first
    // clock. False, with clock untouched, when there are no clocks.
    static bool IdentifierAt(const Handle<Project>& project, int32_t index, uint64_t& clock);
    // Index of the first clock with the id, -1 when none has it.
    static int32_t Find(const Project& project, uint64_t clock);
};

} // namespace KS
