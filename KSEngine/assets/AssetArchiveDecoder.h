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
    // For kinds that keep what a damaged file still holds: a new archive in
    // the asset's pool with the entries before any damage (none for bytes
    // that are no archive), logged. Takes the bytes (a borrowed buffer is
    // copied); null only when there are no bytes.
    static Handle<Archive> DecodeWhatRemains(Asset& asset, ByteBuffer& bytes, const char* kind);
};

} // namespace KS
