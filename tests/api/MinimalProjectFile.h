#pragma once

#include <fstream>
#include <string>

#include "core/Archive.h"
#include "core/ObjectTracker.h"

// Writes the smallest file that loads as a project: one archive entry, the
// last channel index at its default 0, so every setting is a new project's.
inline bool WriteMinimalProjectFile(const std::string& path)
{
    KS::Handle<KS::Archive> archive(
        KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(KS::ObjectTracker::GetInstance()->CreatePool()));
    const uint8_t lastChannel[4] = {0, 0, 0, 0};
    archive->Add('NIDX', -1, lastChannel, sizeof lastChannel, true);
    KS::ByteBuffer bytes;
    if (!archive->EncodeBuffer(bytes)) {
        return false;
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.Data()), std::streamsize(bytes.Size()));
    return bool(file);
}
