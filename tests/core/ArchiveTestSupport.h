#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"

// The archive encoded and decoded again into a new archive in the pool, as a
// file written and read back would be.
inline KS::Handle<KS::Archive> ReencodeArchive(const KS::Handle<KS::Archive>& archive, int32_t pool)
{
    KS::ByteBuffer bytes;
    EXPECT_TRUE(archive->EncodeBuffer(bytes));
    KS::Handle<KS::Archive> read(KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(pool));
    EXPECT_TRUE(read->DecodeBuffer(std::move(bytes)));
    return read;
}

// The file form of the archive, as a file written from it would hold.
inline std::string EncodeArchiveToString(const KS::Handle<KS::Archive>& archive)
{
    KS::ByteBuffer bytes;
    EXPECT_TRUE(archive->EncodeBuffer(bytes));
    std::string content(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
    return content;
}

// Entries holding a little-endian number, as files store them; a shorter
// length cuts the payload, for damaged-entry cases. The new entry's index.
inline int32_t AddInt32Entry(KS::Archive& archive, int32_t type, int32_t parent, int32_t value, size_t length = 4)
{
    uint8_t bytes[4];
    KS::StoreLittleEndian32(bytes, uint32_t(value));
    return archive.Add(type, parent, bytes, length, true);
}

inline int32_t AddUInt64Entry(KS::Archive& archive, int32_t type, int32_t parent, uint64_t value, size_t length = 8)
{
    uint8_t bytes[8];
    KS::StoreLittleEndian64(bytes, value);
    return archive.Add(type, parent, bytes, length, true);
}
