// Game data packages, opened as a player root's asset storage opens one,
// with every member listed, checked and read.
#include <string>
#include <vector>

#include "FuzzProject.h"
#include "core/ByteBuffer.h"
#include "core/ObjectTracker.h"
#include "core/PackageReader.h"
#include "core/PackageStorage.h"

namespace {

// The context is the caller's vector of names; each name is copied, so the list outlives the
// reader.
void CollectName(void* context, const char* name, uint64_t, uint64_t)
{
    static_cast<std::vector<std::string>*>(context)->emplace_back(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> names;
    {
        KS::PackageReader reader;
        if (reader.OpenBuffer(data, size)) {
            reader.VisitMembers(&CollectName, &names);
        }
    }
    // The storage opens the same bytes by itself, whether or not the reader accepted them.
    KS::Handle<KS::PackageStorage> storage(
        KS::ObjectTracker::GetInstance()->CreateObject<KS::PackageStorage>(FuzzProject::Get().Pool()));
    if (!storage->AddSourcePackageFromBuffer(data, size)) {
        return 0;
    }
    // An extra name makes the loop run at least once, even for a package that listed no members.
    names.emplace_back("missing.sne");
    for (const std::string& name : names) {
        KS::ByteBuffer bytes;
        storage->Exists(name.c_str());
        storage->Load(name.c_str(), bytes);
    }
    return 0;
}
