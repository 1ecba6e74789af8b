#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/Handle.h"
#include "core/StringObject.h"

namespace KS {

// The editor's display order of a database's records and its empty folders.
// A record's entry has its id and a null name; an empty folder's entry has
// id 0 and the folder's path («Inventory» or «Inventory/Old») as name.
class DisplayOrder {
public:
    struct Entry {
        uint64_t id = 0;
        Handle<StringObject> name;
    };

    const std::vector<Entry>& Entries() const { return mEntries; }
    size_t Size() const { return mEntries.size(); }

    void Reserve(size_t count) { mEntries.reserve(count); }
    void Append(uint64_t id) { mEntries.push_back({id, Handle<StringObject>()}); }
    // A new string object with the path in the pool.
    void AppendFolder(const char* path, int32_t pool);
    void Clear() { mEntries.clear(); }
    bool Contains(uint64_t id) const;
    bool ContainsFolder(const char* path) const;
    // The first entry with the id goes; later ones move up by one.
    void RemoveFirst(uint64_t id);
    // The path of the entry at index when it has one; "" for a record's entry
    // or an index outside the order.
    const char* GetFolderName(int32_t index) const;
    // Every entry's id in order, 0 for each empty folder.
    void GetIds(std::vector<uint64_t>& ids) const;
    // A copy whose folder paths are new string objects in the pool.
    DisplayOrder CopyToPool(int32_t pool) const;

    // The editor's drag and drop: the order becomes count entries; a non-zero
    // id is a record that rename(id, name) gives its (maybe new) name, id 0 an
    // empty folder with that path. False, changing nothing, for a negative
    // count or missing arrays.
    template <typename Rename>
    bool Replace(const uint64_t* ids, const char* const* names, int32_t count, int32_t pool, Rename rename)
    {
        if (count < 0 || (count > 0 && (ids == nullptr || names == nullptr))) {
            return false;
        }
        DisplayOrder order;
        order.mEntries.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            if (ids[i] != 0) {
                rename(ids[i], names[i]);
                order.Append(ids[i]);
            } else {
                order.AppendFolder(names[i], pool);
            }
        }
        mEntries = std::move(order.mEntries);
        return true;
    }

private:
    std::vector<Entry> mEntries;
};

} // namespace KS
