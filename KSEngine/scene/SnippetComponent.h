#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "scene/SnippetAsset.h"
#include "scene/TypedComponent.h"

namespace KS {

class Archive;

// Marks an object as part of a snippet instance: which snippet, and which
// object of the snippet file it was copied from. Has no fields to edit.
class SnippetComponent : public TypedComponent<'SNIP'> {
public:
    static constexpr int32_t kAssetPathTag = 'SAPI';

    static Object* Factory(int32_t pool);

    void Init() override;
    const StructDescription* Describe() const override { return nullptr; }

    // For export nothing, so exported scenes carry no snippet links.
    // Otherwise the 'SNIP' entry holding the source identifier and, with a
    // valid asset, its path in a 'SAPI' child. The 'SNIP' index, -1 for none.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    // Loads the named snippet at once through the pool's asset database; the
    // path is tidied first (doubled '/' collapsed, anything after ".snip"
    // dropped). Without a path the asset stays null.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    uint64_t GetSourceIdentifier() const { return mSourceIdentifier; }
    void SetSourceIdentifier(uint64_t identifier) { mSourceIdentifier = identifier; }
    const Handle<SnippetAsset>& GetAsset() const { return mAsset; }
    void SetAsset(const Handle<SnippetAsset>& asset) { mAsset = asset; }

    void Shutdown() override;

private:
    uint64_t mSourceIdentifier = 0;  // the object's identifier inside the snippet file
    Handle<SnippetAsset> mAsset;     // null: takes no part in refreshes
};

} // namespace KS
