/*
 * Keeps the order in three pieces: a leading run of consecutive ids, an array for the rest, and a
 * side list of folder paths by position. Positions count from the start of the run, so entry i
 * past it sits at mIds[i - mRunLength]. Changes must keep each folder's position on its 0 in the
 * array and the folders in increasing order, since FirstFolderFrom finds them by binary search.
 */
#include "data/DisplayOrder.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace KS {

void DisplayOrder::AppendFolder(const char* path, int32_t pool)
{
    if (mFolders == nullptr) {
        mFolders = std::make_unique<std::vector<Folder>>();
    }
    // Size() has to be read before the 0 is pushed, as it is the position that 0 will take.
    mFolders->push_back({Size(), StringObject::CreateFromCString(path, pool)});
    mIds.push_back(0);
}

void DisplayOrder::SpillRun()
{
    if (mRunLength == 0) {
        return;
    }
    // GetIds writes the run first and then the array, so positions stay the same and the folders
    // need no change.
    std::vector<uint64_t> ids;
    GetIds(ids);
    mIds = std::move(ids);
    mRunFirst = 0;
    mRunLength = 0;
}

void DisplayOrder::GetIds(std::vector<uint64_t>& ids) const
{
    ids.clear();
    ids.reserve(Size());
    for (size_t i = 0; i < mRunLength; ++i) {
        ids.push_back(mRunFirst + i);
    }
    ids.insert(ids.end(), mIds.begin(), mIds.end());
}

size_t DisplayOrder::FirstFolderFrom(size_t position) const
{
    if (mFolders == nullptr) {
        // This equals FolderCount() while the list is null, so callers see that no folder follows
        // and do not dereference it.
        return 0;
    }
    const auto folder = std::lower_bound(mFolders->begin(), mFolders->end(), position,
                                         [](const Folder& entry, size_t value) { return entry.position < value; });
    return size_t(folder - mFolders->begin());
}

bool DisplayOrder::Contains(uint64_t id) const
{
    return InRun(id) || std::find(mIds.begin(), mIds.end(), id) != mIds.end();
}

bool DisplayOrder::ContainsFolder(const char* path) const
{
    if (mFolders == nullptr) {
        return false;
    }
    for (const Folder& folder : *mFolders) {
        if (folder.name->Equals(path)) {
            return true;
        }
    }
    return false;
}

void DisplayOrder::RemoveFirst(uint64_t id)
{
    if (InRun(id)) {
        SpillRun();
    }
    const auto found = std::find(mIds.begin(), mIds.end(), id);
    if (found == mIds.end()) {
        return;
    }
    // After a spill the run is empty and the index in mIds is the position. With 1, 2, a folder
    // and 3, removing 2 gives position 1, and the folder moves from 2 to 1.
    const size_t position = mRunLength + size_t(found - mIds.begin());
    mIds.erase(found);
    size_t folder = FirstFolderFrom(position);
    if (folder < FolderCount() && (*mFolders)[folder].position == position) {
        mFolders->erase(mFolders->begin() + std::ptrdiff_t(folder));
    }
    for (; folder < FolderCount(); ++folder) {
        --(*mFolders)[folder].position;
    }
}

const char* DisplayOrder::GetFolderName(int32_t index) const
{
    if (index < 0) {
        return "";
    }
    const size_t folder = FirstFolderFrom(size_t(index));
    if (folder == FolderCount() || (*mFolders)[folder].position != size_t(index)) {
        return "";
    }
    return (*mFolders)[folder].name->CString();
}

DisplayOrder DisplayOrder::CopyToPool(int32_t pool) const
{
    DisplayOrder copy;
    copy.mRunFirst = mRunFirst;
    copy.mRunLength = mRunLength;
    copy.mIds = mIds;
    if (mFolders != nullptr) {
        copy.mFolders = std::make_unique<std::vector<Folder>>();
        copy.mFolders->reserve(mFolders->size());
        for (const Folder& folder : *mFolders) {
            copy.mFolders->push_back({folder.position, StringObject::CreateFromCString(folder.name->CString(), pool)});
        }
    }
    return copy;
}

} // namespace KS
