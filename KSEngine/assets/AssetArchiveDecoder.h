#pragma once

#include <cstdint>

#include "core/ByteBuffer.h"
#include "core/Handle.h"

namespace KS {

class Archive;
class Asset;

// Turns an asset file's bytes into an archive for kinds that keep nothing of
// a damaged file: half a scene or half a snippet would lose the rest when it
// is saved or rebuilt from.
class AssetArchiveDecoder {
public:
    // A new archive in the asset's pool that took the bytes out of the buffer.
    // Null, with the asset marked failed, for no bytes, an empty file (left in
    // the buffer) or a damaged one; kind names the file in the log line.
    static Handle<Archive> Decode(Asset& asset, ByteBuffer& bytes, const char* kind);
};

} // namespace KS
