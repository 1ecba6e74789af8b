#pragma once

#include <span>

#include "scene/ProcessorTable.h"

namespace KS {

// The processors of every scene, in creation order; RegisterTypes installs
// them in the ProcessorTable.
std::span<const ProcessorRow> ProcessorRows();

} // namespace KS
