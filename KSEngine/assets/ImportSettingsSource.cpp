#include "assets/ImportSettingsSource.h"

namespace KS {

// Out of line so the vtable has one home.
ImportSettingsSource::~ImportSettingsSource() = default;

} // namespace KS
