#pragma once

#include <cstddef>

#include "core/FieldTable.h"

namespace KS {

// The field table under the names the components use.
template <typename C>
using ComponentField = TableField<C>;
template <typename C, size_t N>
using ComponentFieldTable = FieldTable<C, N>;

} // namespace KS
