#include "data/ListItemOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/RandomIndex.h"
#include "core/StringObject.h"

namespace KS {

namespace {

// What the sorts compare of one cell, read once so that a variable whose
// getter answers differently on every call cannot break the ordering.
struct CellKey {
    int32_t kind = ListDatabase::ListItem::kNumber;
    double number = 0.0;
    const StringObject* text = nullptr;
};

CellKey MakeKey(const ListDatabase::ListItem& item, int32_t pool)
{
    CellKey key;
    key.kind = item.kind;
    if (item.kind == ListDatabase::ListItem::kNumber) {
        key.number = item.value.Get(pool);
    } else {
        key.text = item.text.Get();
    }
    return key;
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// Byte order: the common length first, then the shorter first.
int CompareTexts(const StringObject* left, const StringObject* right)
{
    size_t leftLength = left != nullptr ? left->Length() : 0;
    size_t rightLength = right != nullptr ? right->Length() : 0;
    size_t common = std::min(leftLength, rightLength);
    int order = common > 0 ? std::memcmp(left->CString(), right->CString(), common) : 0;
    if (order != 0) {
        return Sign(order);
    }
    return (leftLength > rightLength) - (leftLength < rightLength);
}

// Negative when left goes first. Kinds order numbers, texts, asset paths;
// NaNs go after every other number in both directions and equal each other,
// so the order stays strict and weak.
int CompareCells(const CellKey& left, const CellKey& right, bool descending)
{
    int order = 0;
    if (left.kind != right.kind) {
        order = left.kind < right.kind ? -1 : 1;
    } else if (left.kind == ListDatabase::ListItem::kNumber) {
        bool leftNaN = std::isnan(left.number);
        bool rightNaN = std::isnan(right.number);
        if (leftNaN || rightNaN) {
            return int(leftNaN) - int(rightNaN);
        }
        order = left.number < right.number ? -1 : (right.number < left.number ? 1 : 0);
    } else if (left.kind == ListDatabase::ListItem::kText || left.kind == ListDatabase::ListItem::kAsset) {
        order = CompareTexts(left.text, right.text);
    }
    return descending ? -order : order;
}

// Rows without cells go first low to high and last high to low.
struct RowKey {
    bool empty = true;
    CellKey first;
};

int CompareRows(const RowKey& left, const RowKey& right, bool descending)
{
    if (left.empty || right.empty) {
        int order = int(right.empty) - int(left.empty);
        return descending ? -order : order;
    }
    return CompareCells(left.first, right.first, descending);
}

// Puts items in the order of the entries' indices.
template <typename Item, typename Entry>
void Permute(std::vector<Item>& items, const std::vector<Entry>& entries)
{
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (const Entry& entry : entries) {
        sorted.push_back(std::move(items[entry.index]));
    }
    items = std::move(sorted);
}

// Reorders items by their keys; equal keys may change places. Each key
// travels with its item's index, so the sort compares what it holds instead
// of reaching into a second array.
template <typename Item, typename Key, typename Compare>
void SortByKeys(std::vector<Item>& items, const std::vector<Key>& keys, Compare compare)
{
    struct Entry {
        Key key;
        uint32_t index;
    };
    std::vector<Entry> entries(items.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i] = Entry{keys[i], uint32_t(i)};
    }
    std::sort(entries.begin(), entries.end(),
              [&compare](const Entry& a, const Entry& b) { return compare(a.key, b.key) < 0; });
    Permute(items, entries);
}

// Rows whose first cells are all numbers, the common case, by plain numeric
// keys: NaNs after every other number in both directions, as CompareCells
// orders them. False, sorting nothing, when a row is empty or starts with
// another kind.
bool SortRowsByNumbers(std::vector<ListDatabase::Row>& rows, int32_t pool, bool descending)
{
    struct Entry {
        double number;
        uint32_t index;
    };
    std::vector<Entry> entries(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].empty() || rows[i].front().kind != ListDatabase::ListItem::kNumber) {
            return false;
        }
        entries[i] = Entry{rows[i].front().value.Get(pool), uint32_t(i)};
    }
    const auto numbers = std::partition(entries.begin(), entries.end(),
                                        [](const Entry& entry) { return !std::isnan(entry.number); });
    if (descending) {
        std::sort(entries.begin(), numbers, [](const Entry& a, const Entry& b) { return a.number > b.number; });
    } else {
        std::sort(entries.begin(), numbers, [](const Entry& a, const Entry& b) { return a.number < b.number; });
    }
    Permute(rows, entries);
    return true;
}

template <typename Item>
void Shuffle(std::vector<Item>& items)
{
    RandomIndex::Shuffle(int32_t(items.size()),
                         [&items](int32_t a, int32_t b) { std::swap(items[size_t(a)], items[size_t(b)]); });
}

} // namespace

void ListItemOrder::SortRows(std::vector<ListDatabase::Row>& rows, int32_t pool, bool descending)
{
    if (SortRowsByNumbers(rows, pool, descending)) {
        return;
    }
    std::vector<RowKey> keys(rows.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i].empty = rows[i].empty();
        if (!rows[i].empty()) {
            keys[i].first = MakeKey(rows[i].front(), pool);
        }
    }
    SortByKeys(rows, keys,
               [descending](const RowKey& left, const RowKey& right) { return CompareRows(left, right, descending); });
}

void ListItemOrder::SortCells(ListDatabase::Row& cells, int32_t pool, bool descending)
{
    std::vector<CellKey> keys;
    keys.reserve(cells.size());
    for (const ListDatabase::ListItem& item : cells) {
        keys.push_back(MakeKey(item, pool));
    }
    SortByKeys(cells, keys, [descending](const CellKey& left, const CellKey& right) {
        return CompareCells(left, right, descending);
    });
}

void ListItemOrder::ShuffleRows(std::vector<ListDatabase::Row>& rows)
{
    Shuffle(rows);
}

void ListItemOrder::ShuffleCells(ListDatabase::Row& cells)
{
    Shuffle(cells);
}

} // namespace KS
