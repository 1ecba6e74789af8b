#include "assets/ImportSettingsSource.h"

#include "core/RootServices.h"

namespace KS {

// Out of line so the vtable has one home.
ImportSettingsSource::~ImportSettingsSource() = default;

Handle<ImportSettingsSource> ImportSettingsSource::OfPool(int32_t pool)
{
    return RootServices(pool).GetAs<Project, ImportSettingsSource>();
}

} // namespace KS
