#include "assets/AssetKindRegistry.h"

#include <atomic>

#include "core/Log.h"

namespace KS {

namespace {

// Written at start-up, read by whatever thread creates assets.
std::atomic<AssetKindRegistry::Creator> sCreators[FileType::kCount];

bool CreatesAssets(FileType::FileType type)
{
    return type > FileType::OTHER && type < FileType::kCount && type != FileType::PROJECT;
}

} // namespace

bool AssetKindRegistry::Register(FileType::FileType type, Creator creator)
{
    if (!CreatesAssets(type)) {
        KS_ERROR("File type %d has no asset class", int(type));
        return false;
    }
    sCreators[type].store(creator, std::memory_order_release);
    return true;
}

AssetKindRegistry::Creator AssetKindRegistry::Find(FileType::FileType type)
{
    return CreatesAssets(type) ? sCreators[type].load(std::memory_order_acquire) : nullptr;
}

} // namespace KS
