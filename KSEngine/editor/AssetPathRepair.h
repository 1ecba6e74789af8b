#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Handle.h"

namespace KS {

class AssetDatabase;
class DebugManager;
class UndoChangeAssetPath;

// Finds the files of broken assets (a failed load, a path, not internal)
// again after the user moved them: every file of the project folder with the
// asset's file name is a candidate, and the one whose path shares the longest
// run of bytes with the asset's old path wins, the first listed on a tie. The
// folder is listed once, sorted by path, and the candidates come from one map
// of file names, so a repair costs the listing plus the candidates compared.
class AssetPathRepair {
public:
    // A project folder's listing stops here rather than fill the memory.
    static constexpr size_t kMaxFiles = 1000000;

    // Re-links every broken asset that has a candidate, logging each change
    // to the debug log when there is one and recording it in undo when that
    // is valid; then refreshes the re-linked assets. True when one was re-linked.
    static bool Run(AssetDatabase& database, DebugManager* debug, const Handle<UndoChangeAssetPath>& undo);

    // The text after the last '/' or '\'; the whole path without either; null for null.
    static const char* GetFilenameFromPath(const char* path);
    // The length of the longest run of bytes found in both (case-sensitive);
    // 0 when either is null or empty. O(length a x length b) time, O(length b) memory.
    static int32_t LongestCommonSubstring(const char* a, const char* b);
    // Every regular file below the database's project folder as a full path,
    // sorted; nothing when the folder is not set.
    static void GetAllFilePaths(const AssetDatabase& database, std::vector<std::string>& paths);
};

} // namespace KS
