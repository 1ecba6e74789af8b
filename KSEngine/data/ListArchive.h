#pragma once

#include <cstdint>
#include <string>

#include "core/Archive.h"
#include "core/Handle.h"
#include "data/ListDatabase.h"

namespace KS {

// The entries one list writes under its 'LNFO' entry and reads back: its
// name, its cells row by row (each row closed by 'LROW'), the header flag,
// the linked text asset's path and the column names.
class ListArchive {
public:
    static void WriteList(const Handle<Archive>& archive, const ListDatabase::List& list, int32_t entry);
    // The list of an 'LNFO' entry; text cells naming assets become asset cells
    // through the database. linkedPath gets the first 'LAST' path, "" for none.
    // Cells after the last 'LROW', and number cells too short for their
    // record, are dropped.
    static ListDatabase::List ReadList(const Archive& archive, int32_t entry, uint64_t id,
                                       const ListDatabase& database, std::string& linkedPath);
    // The last 'LNAM' child of an empty folder's entry; -1 when it has none.
    static int32_t FindFolderPath(const Archive& archive, int32_t entry);
};

} // namespace KS
