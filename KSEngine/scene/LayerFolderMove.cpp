/*
 * Turns one layer move into new layer numbers and paths, using state carried between the calls.
 * MarkEntries must run first: it sets the roles of moved and target entries and records both
 * folders, the last moved position and the target layer. InsertKeptFolder may then add an entry,
 * and Renumber works from the roles and that state.
 */
#include "scene/LayerFolderMove.h"


namespace KS {

namespace {

std::string ParentFolderOf(const Handle<StringObject>& path)
{
    return path.Valid() ? Scene::GetParentFolder(path->CString()) : std::string();
}

} // namespace

bool LayerFolderMove::MarkEntries(std::vector<Entry>& entries, const Handle<StringObject>& sourcePath,
                                  uint64_t sourceID, const Handle<StringObject>& targetPath, uint64_t targetID)
{
    mSourceFolder = sourceID == 0 ? ParentFolderOf(sourcePath) : std::string();
    mTargetFolder = targetID == 0 ? ParentFolderOf(targetPath) : std::string();
    size_t movedCount = 0;
    size_t targetCount = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The source is tested first, so an entry matching both source and target counts as moved;
        // if every target is such an entry, the result is false.
        Entry& entry = entries[i];
        // An object given by id matches only itself, so its own path is the folder.
        if (Scene::IsLfdInTarget(entry, sourcePath, sourceID)) {
            entry.role = Entry::kRoleMoved;
            if (sourceID != 0 && entry.object.Valid()) {
                mSourceFolder = std::string(entry.GetPath());
            }
            mLastMoved = i;
            ++movedCount;
        } else if (Scene::IsLfdInTarget(entry, targetPath, targetID)) {
            entry.role = Entry::kRoleTarget;
            if (targetID != 0 && entry.object.Valid()) {
                mTargetFolder = std::string(entry.GetPath());
            }
            // Overwritten at each match, so in a topmost-first order the lowest target's layer
            // remains.
            mTargetLayer = entry.GetLayer();
            ++targetCount;
        }
    }
    return movedCount > 0 && targetCount > 0;
}

void LayerFolderMove::InsertKeptFolder(std::vector<Entry>& entries, Scene::EmptyFolderData* folder) const
{
    const size_t position = mLastMoved < entries.size() ? mLastMoved : entries.size();
    entries.insert(entries.begin() + std::ptrdiff_t(position),
                   Entry{Handle<GameObject>(), folder, Entry::kRoleOther});
}

void LayerFolderMove::Renumber(const std::vector<Entry>& entries, bool below) const
{
    std::vector<const Entry*> lower;
    std::vector<const Entry*> targets;
    std::vector<const Entry*> moved;
    std::vector<const Entry*> upper;
    // Every layer is read here before any is written below. Others lying between two targets go to
    // upper, which gathers the targets. With layers 3 moved, 2 other, 1 target and 0 other, and
    // below false, the old layers 0, 1, 3, 2 become 0, 1, 2, 3.
    for (const Entry& entry : entries) {
        if (entry.role == Entry::kRoleTarget) {
            targets.push_back(&entry);
        } else if (entry.role == Entry::kRoleMoved) {
            moved.push_back(&entry);
        } else {
            (entry.GetLayer() < mTargetLayer ? lower : upper).push_back(&entry);
        }
    }
    // The order is topmost first, so each group is numbered from its end.
    int32_t layer = 0;
    auto number = [&layer](const std::vector<const Entry*>& group) {
        for (auto it = group.rbegin(); it != group.rend(); ++it) {
            (*it)->SetLayer(layer++);
        }
    };
    number(lower);
    if (!below) {
        number(targets);
    }
    number(moved);
    for (const Entry* entry : moved) {
        entry->SetPath(Scene::ReplacePathPrefix(entry->GetPath(), mSourceFolder, mTargetFolder));
    }
    if (below) {
        number(targets);
    }
    number(upper);
}

} // namespace KS
