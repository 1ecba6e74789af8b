/*
 * Gives the abstract selection interface its one out-of-line destructor definition.
 */
#include "scene/SelectionQuery.h"

namespace KS {

SelectionQuery::~SelectionQuery() = default;

} // namespace KS
