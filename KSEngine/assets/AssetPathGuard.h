#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/ObjectMutex.h"

namespace KS {

// Keeps file paths named by game data (scenes, snippets, project, audio sets,
// lists, text databases) inside the project folder and the internal asset
// folder, so a crafted file cannot make the engine read or write elsewhere.
// Files the editor's user picked outside the project are trusted one by one.
//
// A path passes two tests. The lexical one resolves "." and ".." with both
// '/' and '\\' as separators, so a path is refused rather than guessed at.
// The other follows links as the file system will (PosixPath): a link that
// stays inside the folders is the designer's own, one that leads out is
// refused like a ".." path, whether the file is read, written or looked for.
class AssetPathGuard {
public:
    // "file://" stripped as the file storage does, separators unified, "." and
    // ".." resolved; ".." above a relative start is kept, above "/" dropped.
    static std::string Normalize(const std::string& path);
    // Both normalized; true for the folder itself or anything below it.
    static bool IsInsideFolder(const std::string& path, const std::string& folder);

    // absolutePath is what the storage will be handed. With no project folder,
    // relative paths that stay below the working folder are allowed.
    bool IsPermitted(const std::string& absolutePath, const std::string& projectFolder,
                     const std::string& internalFolder) const;
    void Trust(const std::string& absolutePath);

private:
    // The folders that passed the lexical test for path, as written.
    static std::vector<std::string> LexicalFolders(const std::string& path, const std::string& projectFolder,
                                                   const std::string& internalFolder);
    // Where the file system takes absolutePath lies inside one of folders.
    static bool ResolvesInside(const std::string& absolutePath, const std::vector<std::string>& folders);

    std::set<std::string> mTrusted;  // normalized; guarded by mTrustedMutex
    mutable ObjectMutex mTrustedMutex;
};

} // namespace KS
