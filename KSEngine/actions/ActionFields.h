#pragma once

#include <cstddef>
#include <cstdint>

#include "core/FieldInfo.h"
#include "core/FieldInstance.h"
#include "data/ValueReference.h"

namespace KS {

// The variable-link mode of a number cell that must name the variable an
// action writes, compares or watches.
constexpr uint32_t kVariableOnlyMode = 2;

// Fills a number cell from the reference and marks it variable-only.
inline void FillVariableOnlyCell(const ValueReference& reference, FieldInstance& cell, const FieldInfo& field)
{
    reference.InitFieldInstance(cell, field);
    cell.numericMode = kVariableOnlyMode;
}

// The field shown only while the controlling field holds one of the values.
template <size_t N>
constexpr FieldInfo ShownIf(FieldInfo field, uint32_t controller, const int32_t (&values)[N])
{
    field.showIfField = controller;
    field.showIfValues = values;
    field.showIfValueCount = int32_t(N);
    return field;
}

} // namespace KS
