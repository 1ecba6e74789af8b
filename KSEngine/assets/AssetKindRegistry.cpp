/*
 * Maps file types to functions that create the matching asset, in a static table of atomic
 * pointers. Register and Find both run InstallEngineKinds first, so the built-in rows are in place
 * before a slot is replaced or read. After that one installation, lookups take no lock and rely on
 * the acquire and release pairs on each slot.
 */
#include "assets/AssetKindRegistry.h"

#include <atomic>
#include <mutex>

#include "core/Log.h"
#include "assets/AsepriteAsset.h"
#include "assets/AudioSetAsset.h"
#include "assets/FlipbookAsset.h"
#include "assets/ImageAsset.h"
#include "assets/SoundAsset.h"
#include "data/TextAsset.h"
#include "scene/SceneAsset.h"
#include "scene/SnippetAsset.h"

namespace KS {

namespace {

// Written at start-up, read by whatever thread creates assets.
std::atomic<AssetKindRegistry::Creator> sCreators[FileType::kCount];

// Also the bounds check for sCreators: Register and Find index the table only after this returns
// true.
bool CreatesAssets(FileType::FileType type)
{
    return type > FileType::OTHER && type < FileType::kCount && type != FileType::PROJECT;
}

} // namespace

void AssetKindRegistry::InstallEngineKinds()
{
    struct EngineKind {
        FileType::FileType type;
        Creator creator;
    };
    // One row per file type the engine loads itself.
    static const EngineKind kEngineKinds[] = {
        {FileType::IMAGE, &GetOrCreate<ImageAsset>},
        {FileType::FLIPBOOK, &GetOrCreate<FlipbookAsset>},
        {FileType::AUDIO_SET, &GetOrCreate<AudioSetAsset>},
        {FileType::ASEPRITE, &GetOrCreate<AsepriteAsset>},
        {FileType::TEXT, &GetOrCreate<TextAsset>},
        {FileType::SCENE, &GetOrCreate<SceneAsset>},
        {FileType::SOUND, &GetOrCreate<SoundAsset>},
        {FileType::SNIPPET, &GetOrCreate<SnippetAsset>},
    };
    static std::once_flag sInstalled;
    std::call_once(sInstalled, [] {
        for (const EngineKind& kind : kEngineKinds) {
            sCreators[kind.type].store(kind.creator, std::memory_order_release);
        }
    });
}

bool AssetKindRegistry::Register(FileType::FileType type, Creator creator)
{
    // The built-in rows must go in first; otherwise a later first call to Find would install them
    // over the creator registered here.
    InstallEngineKinds();
    if (!CreatesAssets(type)) {
        KS_ERROR("File type %d has no asset class", int(type));
        return false;
    }
    sCreators[type].store(creator, std::memory_order_release);
    return true;
}

AssetKindRegistry::Creator AssetKindRegistry::Find(FileType::FileType type)
{
    InstallEngineKinds();
    // Slots have static storage and start zeroed, so a type in range that nobody registered gives
    // null as well.
    return CreatesAssets(type) ? sCreators[type].load(std::memory_order_acquire) : nullptr;
}

} // namespace KS
