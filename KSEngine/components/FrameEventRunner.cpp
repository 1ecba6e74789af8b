/*
 * Holds the out-of-line destructor of the abstract event runner.
 */
#include "components/FrameEventRunner.h"

namespace KS {

FrameEventRunner::~FrameEventRunner() = default;

} // namespace KS
