#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/Handle.h"
#include "core/StringObject.h"

namespace KS {

// The editor's display order of a database's records and its empty folders.
// A record's entry has its id and a null name; an empty folder's entry has
// id 0 and the folder's path («Inventory» or «Inventory/Old») as name.
//
// Every game object has a database whose order holds just its proxies, ids
// 1 to 10 one after the other: a leading run of consecutive ids is kept as
// its first id and length, so such an order allocates nothing. The entries
// after the run are one plain array (8 bytes an entry) and the few folder
// paths sit apart, by position, in a list made for the first folder.
class DisplayOrder {
public:
    struct Entry {
        uint64_t id = 0;
        Handle<StringObject> name;
    };

private:
    struct Folder {
        size_t position = 0;  // in the whole order, past the run; the id there is 0
        Handle<StringObject> name;
    };

public:
    // Walks the entries in order, giving each as an Entry value.
    class Iterator {
    public:
        Iterator(const DisplayOrder& order, size_t index, size_t folder)
            : mOrder(&order), mIndex(index), mFolder(folder)
        {
        }
        Entry operator*() const
        {
            return {mOrder->IdAt(mIndex), AtFolder() ? (*mOrder->mFolders)[mFolder].name : Handle<StringObject>()};
        }
        Iterator& operator++()
        {
            mFolder += AtFolder() ? 1 : 0;
            ++mIndex;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return mIndex != other.mIndex; }

    private:
        bool AtFolder() const
        {
            return mFolder < mOrder->FolderCount() && (*mOrder->mFolders)[mFolder].position == mIndex;
        }

        const DisplayOrder* mOrder;
        size_t mIndex;
        size_t mFolder;  // the first folder at or after mIndex
    };

    class Range {
    public:
        explicit Range(const DisplayOrder& order) : mOrder(order) {}
        Iterator begin() const { return Iterator(mOrder, 0, 0); }
        Iterator end() const { return Iterator(mOrder, mOrder.Size(), mOrder.FolderCount()); }
        size_t size() const { return mOrder.Size(); }

    private:
        const DisplayOrder& mOrder;
    };

    DisplayOrder() = default;
    // A copy shares the folders' path strings, as copied entries would.
    DisplayOrder(const DisplayOrder& other)
        : mRunFirst(other.mRunFirst), mRunLength(other.mRunLength), mIds(other.mIds), mFolders(CopyFolders(other))
    {
    }
    DisplayOrder& operator=(const DisplayOrder& other)
    {
        if (this != &other) {
            mRunFirst = other.mRunFirst;
            mRunLength = other.mRunLength;
            mIds = other.mIds;
            mFolders = CopyFolders(other);
        }
        return *this;
    }
    DisplayOrder(DisplayOrder&&) noexcept = default;
    DisplayOrder& operator=(DisplayOrder&&) noexcept = default;

    Range Entries() const { return Range(*this); }
    size_t Size() const { return mRunLength + mIds.size(); }

    // Room for entries past the run.
    void Reserve(size_t count) { mIds.reserve(count); }
    void Append(uint64_t id)
    {
        // The run grows while nothing follows it; id 0 (a folder) never joins it.
        if (mIds.empty() && id != 0 && (mRunLength == 0 || id == mRunFirst + mRunLength)) {
            mRunFirst = mRunLength == 0 ? id : mRunFirst;
            ++mRunLength;
            return;
        }
        mIds.push_back(id);
    }
    // A new string object with the path in the pool.
    void AppendFolder(const char* path, int32_t pool);
    void Clear()
    {
        mRunFirst = 0;
        mRunLength = 0;
        mIds.clear();
        mFolders.reset();
    }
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
        order.Reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            if (ids[i] != 0) {
                rename(ids[i], names[i]);
                order.Append(ids[i]);
            } else {
                order.AppendFolder(names[i], pool);
            }
        }
        *this = std::move(order);
        return true;
    }

private:
    uint64_t IdAt(size_t index) const { return index < mRunLength ? mRunFirst + index : mIds[index - mRunLength]; }
    bool InRun(uint64_t id) const { return id != 0 && id - mRunFirst < mRunLength; }
    // Writes the run out into the plain array, for changes inside it.
    void SpillRun();
    // The index of the first folder at or after position; the folder count when none is.
    size_t FirstFolderFrom(size_t position) const;
    size_t FolderCount() const { return mFolders != nullptr ? mFolders->size() : 0; }
    static std::unique_ptr<std::vector<Folder>> CopyFolders(const DisplayOrder& other)
    {
        return other.mFolders != nullptr ? std::make_unique<std::vector<Folder>>(*other.mFolders) : nullptr;
    }

    uint64_t mRunFirst = 0;   // the first entry's id when the run is not empty
    size_t mRunLength = 0;    // entries 0 .. mRunLength - 1 are mRunFirst + index
    std::vector<uint64_t> mIds;  // the entries after the run
    std::unique_ptr<std::vector<Folder>> mFolders;  // by increasing position; null while there is none
};

} // namespace KS
