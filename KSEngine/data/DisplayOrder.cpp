#include "data/DisplayOrder.h"

namespace KS {

void DisplayOrder::AppendFolder(const char* path, int32_t pool)
{
    mEntries.push_back({0, StringObject::CreateFromCString(path, pool)});
}

bool DisplayOrder::Contains(uint64_t id) const
{
    for (const Entry& entry : mEntries) {
        if (entry.id == id) {
            return true;
        }
    }
    return false;
}

bool DisplayOrder::ContainsFolder(const char* path) const
{
    for (const Entry& entry : mEntries) {
        if (entry.id == 0 && entry.name.Valid() && entry.name->Equals(path)) {
            return true;
        }
    }
    return false;
}

void DisplayOrder::RemoveFirst(uint64_t id)
{
    for (size_t i = 0; i < mEntries.size(); ++i) {
        if (mEntries[i].id == id) {
            mEntries.erase(mEntries.begin() + ptrdiff_t(i));
            return;
        }
    }
}

const char* DisplayOrder::GetFolderName(int32_t index) const
{
    if (index < 0 || size_t(index) >= mEntries.size() || !mEntries[size_t(index)].name.Valid()) {
        return "";
    }
    return mEntries[size_t(index)].name->CString();
}

void DisplayOrder::GetIds(std::vector<uint64_t>& ids) const
{
    ids.clear();
    ids.reserve(mEntries.size());
    for (const Entry& entry : mEntries) {
        ids.push_back(entry.id);
    }
}

DisplayOrder DisplayOrder::CopyToPool(int32_t pool) const
{
    DisplayOrder copy;
    copy.mEntries.reserve(mEntries.size());
    for (const Entry& entry : mEntries) {
        if (entry.id == 0 && entry.name.Valid()) {
            copy.AppendFolder(entry.name->CString(), pool);
        } else {
            copy.Append(entry.id);
        }
    }
    return copy;
}

} // namespace KS
