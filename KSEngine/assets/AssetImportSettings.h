#pragma once

#include <cstdint>

#include "assets/Asset.h"
#include "core/DescribableObject.h"
#include "core/Handle.h"

namespace KS {

class Archive;

// Per-file options that change how an asset decodes. The project keeps one
// per file path; the loader applies them just before the asset decodes.
class AssetImportSettings : public DescribableObject {
public:
    ~AssetImportSettings() override;

    // Pushes the settings into an asset of the matching kind; an asset of
    // another kind is left alone, since a project file decides which settings
    // a path gets. Runs on the decoding thread; the asset's decode mutex is held.
    virtual void Apply(const Handle<Asset>& asset) = 0;
    // After a change the file must be loaded again for it to show.
    virtual bool SettingsChangeRequiresReload() const { return true; }
    // The four-character type the settings are stored and created under.
    virtual int32_t GetTypeIdentifier() const;
    // The types files may create as import settings: image, audio set,
    // Aseprite and flipbook settings.
    static bool IsImportSettingsType(int32_t type);

    // Adds the settings' entry under parent: tagged with the type, a marker
    // payload, the values as its children. Returns the entry.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent) const;
    // Reads the values from the children of entry; absent ones keep their defaults.
    virtual void Deserialize(const Archive& archive, int32_t entry) { (void)archive, (void)entry; }

protected:
    // The asset as kind T; null when it is of another kind.
    template <typename T>
    static T* AssetOfKind(const Handle<Asset>& asset)
    {
        return asset.Valid() ? dynamic_cast<T*>(asset.Get()) : nullptr;
    }
    // The values as children of the settings' entry.
    virtual void SerializeValues(const Handle<Archive>& archive, int32_t entry) const { (void)archive, (void)entry; }
};

} // namespace KS
