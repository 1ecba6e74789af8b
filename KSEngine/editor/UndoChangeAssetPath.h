#pragma once

#include <cstdint>
#include <vector>

#include "assets/Asset.h"
#include "core/Handle.h"
#include "core/StringObject.h"
#include "editor/UndoManager.h"

namespace KS {

// The assets a broken-path repair re-linked, each with its project-relative
// path before and after. Undo and redo re-register every asset under one or
// the other in the database of the step's own root, then refresh them, so an
// asset whose file is still missing fails its load and is broken again.
class UndoChangeAssetPath : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UASP';

    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    // Both paths are copied into strings of the step's pool.
    void AddChangedAsset(const Handle<Asset>& asset, const char* oldPath, const char* newPath);
    int32_t GetChangeCount() const { return int32_t(mAssets.size()); }

private:
    void Apply(const std::vector<Handle<StringObject>>& paths) const;

    // Parallel lists, one entry per re-linked asset.
    std::vector<Handle<Asset>> mAssets;
    std::vector<Handle<StringObject>> mOldPaths;
    std::vector<Handle<StringObject>> mNewPaths;
};

} // namespace KS
