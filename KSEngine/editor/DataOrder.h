#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/StringObject.h"

namespace KS {

// The display order of a variable or list database as the editor's panes
// hand it over: ids with names, id 0 an empty folder named by its path. The
// names are strings of their own, so the caller's may go.
class DataOrder {
public:
    // Nothing is kept for a count of 0 or less, or missing arrays.
    void Assign(const uint64_t* ids, const char* const* names, int32_t count, int32_t pool);
    // Hands the order to a database's Reorder(ids, names, count); an empty
    // order is never applied, as it would unlist everything.
    template <typename Database>
    void ApplyTo(Database& database) const
    {
        if (mIDs.empty()) {
            return;
        }
        std::vector<const char*> names;
        names.reserve(mNames.size());
        for (const Handle<StringObject>& name : mNames) {
            names.push_back(name->CString());
        }
        database.Reorder(mIDs.data(), names.data(), int32_t(mIDs.size()));
    }
    int32_t Count() const { return int32_t(mIDs.size()); }

private:
    std::vector<uint64_t> mIDs;
    std::vector<Handle<StringObject>> mNames;
};

} // namespace KS
