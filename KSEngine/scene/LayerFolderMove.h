#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "core/StringObject.h"
#include "scene/Scene.h"

namespace KS {

// One Scene::MoveLayer over the scene's layer order, sorted topmost first:
// marks what moves and what it moves next to, then renumbers the whole order
// with the moved entries beside the targets and rewrites their paths from
// the source folder into the target folder.
class LayerFolderMove {
public:
    using Entry = Scene::LayerFolderData;

    // Marks the moved entries (the source object of a non-zero id, else
    // everything inside sourcePath) and, among the rest, the targets; finds
    // the source and target folders. False when nothing moved or nothing is
    // a target: the move must then change nothing.
    bool MarkEntries(std::vector<Entry>& entries, const Handle<StringObject>& sourcePath, uint64_t sourceID,
                     const Handle<StringObject>& targetPath, uint64_t targetID);
    // The folder the moved entries leave, and the one they join.
    const std::string& GetSourceFolder() const { return mSourceFolder; }
    const std::string& GetTargetFolder() const { return mTargetFolder; }
    // Places the entry of a folder kept for the source just before the last moved entry.
    void InsertKeptFolder(std::vector<Entry>& entries, Scene::EmptyFolderData* folder) const;
    // Layers 0 to n - 1 from the bottom up: the entries under the targets,
    // then targets and moved entries (moved ones on top unless below), then
    // the entries above; the moved entries get their new paths.
    void Renumber(const std::vector<Entry>& entries, bool below) const;

private:
    std::string mSourceFolder;
    std::string mTargetFolder;
    size_t mLastMoved = 0;     // position of the last moved entry in the sorted order
    int32_t mTargetLayer = 0;  // layer of the last target entry
};

} // namespace KS
