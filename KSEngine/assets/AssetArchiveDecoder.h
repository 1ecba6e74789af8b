#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class Archive;
class Asset;

// Turns an asset file's bytes into an archive for kinds that keep nothing of
// a damaged file: half a scene or half a snippet would lose the rest when it
// is saved or rebuilt from.
class AssetArchiveDecoder {
public:
    // A new archive in the asset's pool that adopted the bytes (adopted says
    // whether it took them). Null, with the asset marked failed, for no bytes,
    // an empty file or a damaged one; kind names the file in the log line.
    static Handle<Archive> Decode(Asset& asset, uint8_t* data, int32_t length, const char* kind, bool& adopted);
};

} // namespace KS
