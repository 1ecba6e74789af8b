#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "shell/EditorPreferences.h"

namespace KS {

// A preferences file of an earlier version in folder: signed in as
// maker@example.org, the token in the clear.
inline void WriteOldPreferences(const std::filesystem::path& folder, const char* token)
{
    Archive archive;
    const uint8_t signedIn = 1;
    archive.Add('ACCD', -1, &signedIn, 1, true);
    archive.Add('ACCU', -1, "maker@example.org", 18, true);
    archive.Add('ACCK', -1, token, std::strlen(token) + 1, true);
    ByteBuffer bytes;
    ASSERT_TRUE(archive.EncodeBuffer(bytes));
    std::ofstream(folder / EditorPreferences::kFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.Data()), std::streamsize(bytes.Size()));
}

} // namespace KS
