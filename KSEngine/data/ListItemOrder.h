#pragma once

#include <cstdint>
#include <vector>

#include "data/ListDatabase.h"

namespace KS {

// The orders the list sorts and shuffles put rows and cells in. Sorting goes
// by cell (a row by its first cell): numbers, then texts, then asset paths,
// each kind in its own order; rows without cells come first low to high. Equal
// cells may change places.
class ListItemOrder {
public:
    // Numbers by current value, read once per cell, with NaNs after every
    // other number in both directions, so the order stays strict and weak.
    // Texts and asset paths by their bytes, the shorter of two first when one
    // begins the other.
    static void SortRows(std::vector<ListDatabase::Row>& rows, int32_t pool, bool descending);
    static void SortCells(ListDatabase::Row& cells, int32_t pool, bool descending);

    // Fisher-Yates over the process-wide rand(), drawing without modulo bias.
    static void ShuffleRows(std::vector<ListDatabase::Row>& rows);
    static void ShuffleCells(ListDatabase::Row& cells);
};

} // namespace KS
