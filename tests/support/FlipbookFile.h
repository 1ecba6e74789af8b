#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "assets/FlipbookAsset.h"
#include "core/ByteBuffer.h"
#include "core/ObjectTracker.h"

// A ".flip" file on disk read into a flipbook of the pool.
inline KS::Handle<KS::FlipbookAsset> ReadFlipbookFile(const std::filesystem::path& file, int32_t pool)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KS::Handle<KS::FlipbookAsset> read(KS::ObjectTracker::GetInstance()->CreateObject<KS::FlipbookAsset>(pool));
    KS::ByteBuffer buffer = KS::ByteBuffer::CopyOf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    read->DecodeRawData(buffer);
    return read;
}

// The compression a ".flip" file on disk stores.
inline float FlipbookCompressionOnDisk(const std::filesystem::path& file, int32_t pool)
{
    return ReadFlipbookFile(file, pool)->GetTolerance();
}
