/*
 * Run walks the database's assets once, looks up each broken one's file name in a map built from
 * the folder listing, picks among the files of that name and renames the asset to the winner. The
 * map's keys are views into the listed path strings, so the listing must stay unaltered for as
 * long as the map is in use. Refreshing comes last, in a pass of its own over the renamed assets.
 */
#include "editor/AssetPathRepair.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "assets/AssetDatabase.h"
#include "core/DebugManager.h"
#include "core/PosixFolder.h"
#include "editor/UndoChangeAssetPath.h"

namespace KS {

namespace {

constexpr size_t kMaxLogLine = 1023;

bool IsBroken(const Asset& asset)
{
    const char* path = asset.GetPath();
    return asset.IsLoadFailed() && path[0] != '\0' && !AssetDatabase::IsInternalPath(path);
}

// The candidate the asset's old path shares the longest run with; the first on a tie.
const std::string& BestCandidate(const char* oldPath, const std::vector<std::string>& files,
                                 const std::vector<uint32_t>& candidates)
{
    // The candidate list must not be empty; the lists in Run's map hold at least one index. For
    // the old path "/old/art/hero.png", "/p/art/hero.png" shares the 13 bytes "/art/hero.png" and
    // beats "/p/ui/hero.png", which shares 9.
    uint32_t best = candidates.front();
    if (candidates.size() > 1) {
        int32_t bestScore = -1;
        for (uint32_t candidate : candidates) {
            const int32_t score = AssetPathRepair::LongestCommonSubstring(oldPath, files[candidate].c_str());
            if (score > bestScore) {
                bestScore = score;
                best = candidate;
            }
        }
    }
    return files[best];
}

} // namespace

const char* AssetPathRepair::GetFilenameFromPath(const char* path)
{
    if (path == nullptr) {
        return nullptr;
    }
    const char* name = path;
    for (const char* at = path; *at != '\0'; ++at) {
        if (*at == '/' || *at == '\\') {
            name = at + 1;
        }
    }
    return name;
}

int32_t AssetPathRepair::LongestCommonSubstring(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr || a[0] == '\0' || b[0] == '\0') {
        return 0;
    }
    const size_t lengthB = std::strlen(b);
    // run[j + 1]: the length of the common run ending at the current byte of a and byte j of b.
    std::vector<int32_t> run(lengthB + 1, 0);
    int32_t longest = 0;
    for (const char* at = a; *at != '\0'; ++at) {
        // Right to left, so run[j] still holds the previous byte of a's value.
        for (size_t j = lengthB; j > 0; --j) {
            if (b[j - 1] == *at) {
                // A match extends the run that ended one byte earlier in both strings. With a "ab"
                // and b "cab", the 'a' sets run[2] to 1, then the 'b' sets run[3] to run[2] + 1 =
                // 2, the result.
                run[j] = run[j - 1] + 1;
                longest = std::max(longest, run[j]);
            } else {
                run[j] = 0;
            }
        }
    }
    return longest;
}

void AssetPathRepair::GetAllFilePaths(const AssetDatabase& database, std::vector<std::string>& paths)
{
    if (!database.mRootFolder.empty()) {
        PosixFolder::ListFiles(database.mRootFolder, kMaxFiles, paths);
    }
}

bool AssetPathRepair::Run(AssetDatabase& database, DebugManager* debug, const Handle<UndoChangeAssetPath>& undo)
{
    std::vector<Handle<Asset>> assets;
    database.GetAllAssets(assets);
    std::vector<std::string> files;
    std::unordered_map<std::string_view, std::vector<uint32_t>> byName;
    bool listed = false;
    std::vector<Handle<Asset>> relinked;
    for (const Handle<Asset>& asset : assets) {
        if (!asset.Valid() || !IsBroken(*asset)) {
            continue;
        }
        // Listed only once a broken asset asks, and then once for all of them.
        if (!listed) {
            GetAllFilePaths(database, files);
            for (uint32_t i = 0; i < uint32_t(files.size()); ++i) {
                byName[GetFilenameFromPath(files[i].c_str())].push_back(i);
            }
            listed = true;
        }
        const std::string oldPath = asset->GetPathCopy();
        // The name must match byte for byte, so "Hero.png" does not find "hero.png"; such an asset
        // keeps its path and does not count towards the result.
        const auto found = byName.find(GetFilenameFromPath(oldPath.c_str()));
        if (found == byName.end()) {
            continue;
        }
        database.RenameAsset(asset, BestCandidate(oldPath.c_str(), files, found->second).c_str());
        // Read back after the rename, so the log and the undo step hold the path the asset now
        // has.
        const std::string newPath = asset->GetPathCopy();
        if (debug != nullptr) {
            char line[kMaxLogLine + 1];
            // A longer line is cut to fit the buffer, while the undo step still gets both paths
            // whole.
            std::snprintf(line, sizeof line, "Updated Asset Path: %s -> %s", oldPath.c_str(), newPath.c_str());
            debug->LogEvent(line, kDebugTagInfo);
        }
        if (undo.Valid()) {
            undo->AddChangedAsset(asset, oldPath.c_str(), newPath.c_str());
        }
        relinked.push_back(asset);
    }
    for (const Handle<Asset>& asset : relinked) {
        database.RefreshAsset(asset->GetPathCopy().c_str());
    }
    return !relinked.empty();
}

} // namespace KS
