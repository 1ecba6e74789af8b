#pragma once

#include <set>
#include <string>

namespace KS {

// What an export has found and written so far, shared by its scenes job and its
// assets job. The two never touch it at the same time: a scene step runs only
// while the asset pass is idle. Paths are project-relative; the sets order
// them byte by byte, so the first waiting scene is the smallest path.
struct ExportWalk {
    // The scene asset the snippets are placed in; never written into a package.
    static constexpr const char* kTemporarySceneName = "__temp export scene";

    std::string startScene;          // a package without it would not play
    bool startSceneUnread = false;   // its file was missing or unreadable: the export fails
    std::set<std::string> scenesToExport;
    std::set<std::string> scenesExported;
    std::set<std::string> assetsWritten;
    std::set<std::string> snippetsToInstantiate;
    std::set<std::string> snippetsInstantiated;
};

} // namespace KS
