// Archives, the tagged record files every scene, snippet and flipbook is
// stored in: decoded, walked entry by entry, and written again, which must
// decode to the same tree. An archive without entries is written as the bare
// header, which the reader refuses by design, so those stop after decoding.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzProject.h"
#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "core/StringObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int32_t pool = FuzzProject::Get().Pool();
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    KS::Handle<KS::Archive> archive(tracker->CreateObject<KS::Archive>(pool));
    if (!archive->DecodeBuffer(KS::ByteBuffer::CopyOf(data, size))) {
        return 0;
    }
    for (int32_t entry = 0; entry < archive->GetEntryCount(); ++entry) {
        KS::GetArchiveText(*archive, entry);
        KS::GetArchivePayload(*archive, entry, 8);
    }
    const std::string tree = KS::DumpArchive(archive)->CString();
    if (archive->GetEntryCount() == 0) {
        return 0;
    }

    KS::ByteBuffer encoded;
    if (!archive->EncodeBuffer(encoded)) {
        std::fprintf(stderr, "a decoded archive of %d entries does not encode\n", archive->GetEntryCount());
        std::abort();
    }
    KS::Handle<KS::Archive> again(tracker->CreateObject<KS::Archive>(pool));
    if (!again->DecodeBuffer(std::move(encoded)) || tree != KS::DumpArchive(again)->CString()) {
        std::fprintf(stderr, "an archive written again reads back otherwise:\n%s\n", tree.c_str());
        std::abort();
    }
    return 0;
}
