/*
 * Writes import settings into an archive as a parent entry with the values nested below it, under
 * the type taken from the subclass's own description.
 */
#include "assets/AssetImportSettings.h"

#include "core/Archive.h"

namespace KS {

// Out of line so the vtable has one home.
AssetImportSettings::~AssetImportSettings() = default;

int32_t AssetImportSettings::GetTypeIdentifier() const
{
    const StructDescription* description = Describe();
    return description != nullptr ? int32_t(description->typeIdentifier) : 0;
}

bool AssetImportSettings::IsImportSettingsType(int32_t type)
{
    return type == 'IAIS' || type == 'ASIS' || type == 'AAIS' || type == 'FAIS';
}

int32_t AssetImportSettings::Serialize(const Handle<Archive>& archive, int32_t parent) const
{
    const uint8_t marker = 0;
    int32_t entry = archive->Add(GetTypeIdentifier(), parent, &marker, sizeof marker, true);
    // A negative entry means the add failed, so no values are written under it and the caller gets
    // the same negative result.
    if (entry >= 0) {
        SerializeValues(archive, entry);
    }
    return entry;
}

} // namespace KS
