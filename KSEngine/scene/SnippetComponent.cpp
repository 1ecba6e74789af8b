/*
 * Saves and restores the link between a scene object and the snippet it was copied from. Serialize
 * writes the identifier as an eight-byte entry and hangs the asset's path under it; Deserialize
 * reads the two back separately, tidies the path and asks the pool's asset database for the
 * snippet. Either half can be absent without stopping the other from being read.
 */
#include "scene/SnippetComponent.h"

#include <string>

#include "assets/AssetDatabase.h"
#include "core/RootServices.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"

namespace KS {

namespace {

// Paths written by older editors may double their separators or carry a
// backup suffix after the extension.
std::string TidySnippetPath(std::string path)
{
    // The search resumes at the index just erased, so longer runs shrink to one separator too:
    // "a///b" becomes "a//b", then "a/b".
    for (size_t doubled = path.find("//"); doubled != std::string::npos; doubled = path.find("//", doubled)) {
        path.erase(doubled, 1);
    }
    constexpr const char* kExtension = ".snip";
    const size_t extension = path.find(kExtension);
    // The first match decides: "a.snip.bak" becomes "a.snip", while a path without the extension
    // passes unchanged.
    if (extension != std::string::npos) {
        path.resize(extension + std::char_traits<char>::length(kExtension));
    }
    return path;
}

} // namespace

Object* SnippetComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<SnippetComponent>(pool);
}

void SnippetComponent::Init()
{
    mSourceIdentifier = 0;
}

void SnippetComponent::Shutdown()
{
    mAsset.Clear();
    TypedComponent::Shutdown();
}

int32_t SnippetComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    // Tested before the archive, so an export returns -1 without logging an error.
    if (exportFlag) {
        return -1;
    }
    if (!archive.Valid()) {
        KS_ERROR("Snippet component not written: no archive");
        return -1;
    }
    uint8_t payload[8];
    StoreLittleEndian64(payload, mSourceIdentifier);
    const int32_t entry = archive->Add(kTypeIdentifier, parent, payload, sizeof(payload), true);
    if (entry < 0) {
        KS_ERROR("Snippet component not written: the archive refused its entry");
        return -1;
    }
    if (mAsset.Valid()) {
        CopyStringToArchive(archive, kAssetPathTag, mAsset->GetPathCopy().c_str(), entry);
    }
    return entry;
}

void SnippetComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0 || entry >= archive->GetEntryCount()) {
        return;
    }
    // When no payload comes back the identifier keeps its earlier value, 0 after Init, and the
    // path is still read.
    const uint8_t* payload = GetArchivePayload(*archive, entry, sizeof(uint64_t));
    if (payload != nullptr) {
        mSourceIdentifier = LoadLittleEndian64(payload);
    }
    const int32_t pathEntry = archive->FindChildIDByType(kAssetPathTag, entry);
    if (pathEntry < 0) {
        return;
    }
    const std::string path = TidySnippetPath(GetArchiveText(*archive, pathEntry));
    if (path.empty()) {
        return;
    }
    RootServices root(GetPool());
    if (!root.Valid() || !root.Get<AssetDatabase>().Valid()) {
        KS_ERROR("Snippet %s not loaded: pool %d has no asset database", path.c_str(), GetPool());
        return;
    }
    // The database keeps the path inside the project; a path leading
    // elsewhere leaves the asset unloaded and is reported there.
    mAsset = root.Get<AssetDatabase>()->LoadAsset<SnippetAsset>(path.c_str(), true);
}

} // namespace KS
