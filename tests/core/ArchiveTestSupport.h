#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Archive.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"

// The archive encoded and decoded again into a new archive in the pool, as a
// file written and read back would be.
inline KS::Handle<KS::Archive> ReencodeArchive(const KS::Handle<KS::Archive>& archive, int32_t pool)
{
    uint8_t* bytes = nullptr;
    size_t size = 0;
    EXPECT_TRUE(archive->EncodeBuffer(&bytes, size));
    KS::Handle<KS::Archive> read(KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(pool));
    EXPECT_TRUE(read->DecodeBuffer(bytes, size));
    return read;
}

// The file form of the archive, as a file written from it would hold.
inline std::string EncodeArchiveToString(const KS::Handle<KS::Archive>& archive)
{
    uint8_t* bytes = nullptr;
    size_t size = 0;
    EXPECT_TRUE(archive->EncodeBuffer(&bytes, size));
    std::string content(reinterpret_cast<const char*>(bytes), size);
    delete[] bytes;
    return content;
}
