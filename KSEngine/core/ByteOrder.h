#pragma once

#include <cstdint>

namespace KS {

// Little-endian reads and writes at any alignment, for file formats that fix
// their byte order whatever the host's.

inline uint32_t LoadLittleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

inline uint64_t LoadLittleEndian64(const uint8_t* bytes)
{
    return uint64_t(LoadLittleEndian32(bytes)) | (uint64_t(LoadLittleEndian32(bytes + 4)) << 32);
}

inline void StoreLittleEndian32(uint8_t* bytes, uint32_t value)
{
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
    bytes[2] = uint8_t(value >> 16);
    bytes[3] = uint8_t(value >> 24);
}

inline void StoreLittleEndian64(uint8_t* bytes, uint64_t value)
{
    StoreLittleEndian32(bytes, uint32_t(value));
    StoreLittleEndian32(bytes + 4, uint32_t(value >> 32));
}

} // namespace KS
