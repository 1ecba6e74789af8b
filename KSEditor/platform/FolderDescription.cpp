/*
 * Implements the tree operations on folders and files: thumbnail requests, natural sorting, path
 * lookup and the ancestor test. A folder's refresh calls its children's, so the call descends
 * until image files hand themselves to the one process-wide requester. FindItem walks down through
 * the owned children, while IsParentOf climbs the parent links.
 */
#include "platform/FolderDescription.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/FileDescription.h"
#include "platform/NaturalSort.h"

namespace KS {

namespace {

FileDescription::ThumbnailRequester sThumbnailRequester = nullptr;

} // namespace

void FileDescription::SetThumbnailRequester(ThumbnailRequester requester)
{
    sThumbnailRequester = requester;
}

void FileDescription::RefreshThumbnail()
{
    // Until a requester is set this does nothing, and a file that already has a texture is not
    // requested again.
    if (sThumbnailRequester != nullptr && thumbnail.texture == ThumbnailRecord::kNoTexture &&
        GetFileType() == FileType::IMAGE) {
        sThumbnailRequester(*this, kThumbnailSide, kThumbnailSide);
    }
}

void FolderDescription::RefreshThumbnail()
{
    for (const std::unique_ptr<DirectoryItem>& child : children)
        child->RefreshThumbnail();
}

void FolderDescription::SortItems()
{
    // Only the owning pointers move, so item addresses held elsewhere stay valid; sub-folders keep
    // their own order.
    std::sort(children.begin(), children.end(),
              [](const std::unique_ptr<DirectoryItem>& a, const std::unique_ptr<DirectoryItem>& b) {
                  return NaturalSort::CompareLessThan(a->name.c_str(), b->name.c_str());
              });
}

DirectoryItem* FolderDescription::FindItem(const char* path)
{
    if (path == nullptr || *path == '\0')
        return this;
    FolderDescription* folder = this;
    std::string_view rest(path);
    while (true) {
        const size_t slash = rest.find('/');
        // Without a slash the length is npos and the whole rest is taken: "a/b" gives "a", then
        // "b".
        const std::string_view component = rest.substr(0, slash);
        DirectoryItem* found = nullptr;
        for (const std::unique_ptr<DirectoryItem>& child : folder->children)
            if (child->name == component) {
                found = child.get();
                break;
            }
        if (found == nullptr || component.empty())
            return nullptr;
        if (slash == std::string_view::npos)
            return found;
        if (found->kind != kFolder)
            return nullptr;
        folder = static_cast<FolderDescription*>(found);
        rest = rest.substr(slash + 1);
    }
}

bool DirectoryItem::IsParentOf(const DirectoryItem* item) const
{
    if (item == nullptr || item == this || kind != kFolder)
        return false;
    // A folder without a parent counts as the root and answers true without climbing the item's
    // links.
    if (parent == nullptr)
        return true;
    for (const DirectoryItem* link = item->parent; link != nullptr; link = link->parent)
        if (link == this)
            return true;
    return false;
}

} // namespace KS
