#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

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
