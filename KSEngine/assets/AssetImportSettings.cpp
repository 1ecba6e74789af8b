#include "assets/AssetImportSettings.h"

namespace KS {

// Out of line so the vtable has one home.
AssetImportSettings::~AssetImportSettings() = default;

} // namespace KS
