#include "core/Event.h"

namespace KS {

// Out of line so the vtable has one home.
Event::~Event() = default;

} // namespace KS
