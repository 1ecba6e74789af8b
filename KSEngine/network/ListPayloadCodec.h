#pragma once

#include <cstdint>
#include <vector>

#include "data/ListDatabase.h"

namespace KS {

class NetworkBuffer;

// The wire form of list rows and whole lists in network sync messages. Rows
// and name lists longer than a u16 count can say do not fit, and a list that
// holds one is left out of replication. Reads check every count against the
// bytes left before anything is allocated, and what one message decodes into
// against a budget: a row of the wire takes two bytes, in memory many times that.
class ListPayloadCodec {
public:
    static constexpr uint64_t kMaxCount = 0xFFFF;
    // Memory one message's rows and cells may take once decoded; a list
    // larger than that is not received whole.
    static constexpr uint64_t kMaxDecodedBytes = uint64_t(8) << 20;
    // What a decoded text cell costs beyond its cell: its string object and text.
    static constexpr uint64_t kTextCellBytes = 128;

    static bool RowFits(const ListDatabase::Row& row) { return row.size() <= kMaxCount; }
    static bool ListFits(const ListDatabase::List& list);

    // u16 item count, then the items.
    static void WriteRow(NetworkBuffer& buffer, const ListDatabase::Row& row);
    // u32 row count, the rows, u16 column-name count, the names; a null list
    // is written as no rows and no names. The list must fit.
    static void WriteList(NetworkBuffer& buffer, ListDatabase& lists, uint64_t id);

    // Number cells are rebuilt in the pool without an owner object; an asset
    // cell arrives as a text cell. False at the first field that cannot be read.
    static bool ReadRow(NetworkBuffer& buffer, int32_t pool, ListDatabase::Row& row);
    // The names point into the buffer's bytes. False, too, past kMaxDecodedBytes.
    static bool ReadList(NetworkBuffer& buffer, int32_t pool, std::vector<ListDatabase::Row>& rows,
                         std::vector<const char*>& names);

private:
    // Takes cost from the budget; false when it does not hold that much.
    static bool Spend(uint64_t& budget, uint64_t cost);
    static bool ReadRow(NetworkBuffer& buffer, int32_t pool, ListDatabase::Row& row, uint64_t& budget);
    static bool ReadItem(NetworkBuffer& buffer, int32_t pool, ListDatabase::ListItem& item, uint64_t& budget);
};

} // namespace KS
