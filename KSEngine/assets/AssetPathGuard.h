#pragma once

#include <set>
#include <string>

#include "core/ObjectMutex.h"

namespace KS {

// Keeps file paths named by game data (scenes, snippets, project, audio sets,
// lists, text databases) inside the project folder and the internal asset
// folder, so a crafted file cannot make the engine read or write elsewhere.
// Files the editor's user picked outside the project are trusted one by one.
//
// The test is lexical: "." and ".." segments are resolved and both '/' and
// '\\' count as separators, so a path is refused rather than guessed at.
// Links inside the project folder are the designer's own and are followed.
class AssetPathGuard {
public:
    // "file://" stripped as the file storage does, separators unified, "." and
    // ".." resolved; ".." above a relative start is kept, above "/" dropped.
    static std::string Normalize(const std::string& path);
    // Both normalized; true for the folder itself or anything below it.
    static bool IsInsideFolder(const std::string& path, const std::string& folder);

    // absolutePath is what the storage will be handed. With no project folder,
    // relative paths that do not climb above their start are allowed.
    bool IsPermitted(const std::string& absolutePath, const std::string& projectFolder,
                     const std::string& internalFolder) const;
    void Trust(const std::string& absolutePath);

private:
    std::set<std::string> mTrusted;  // normalized; guarded by mTrustedMutex
    mutable ObjectMutex mTrustedMutex;
};

} // namespace KS
