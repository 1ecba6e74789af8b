#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "core/Log.h"

namespace KS {

// What GetList hands out. Both arrays belong to the registry and stay valid
// until its next RegisterType.
struct TypeList {
    const char* const* names = nullptr;  // display names in byte order; null when empty
    const int32_t* types = nullptr;      // four-character ids, parallel to names; null when empty
    int32_t count = 0;
};

// Display names of the creatable types derived from T, for the editor's menus
// and palettes. One set of statics per T. Main thread only: GetList sorts the
// arrays in place and nothing here locks.
template <typename T>
class TypeRegistry {
public:
    // The name must be a static text; it is kept, not copied. An id already
    // present takes the new name in its old entry, so a type is never listed twice.
    static bool RegisterType(int32_t typeID, const char* displayName)
    {
        if (displayName == nullptr) {
            KS_ERROR("TypeRegistry: type 0x%08X has no display name", uint32_t(typeID));
            return false;
        }
        int32_t index = Find(typeID);
        if (index >= 0) {
            sTypeNames[size_t(index)] = displayName;
        } else {
            sTypeNames.push_back(displayName);
            sTypes.push_back(typeID);
        }
        sSorted = false;
        return true;
    }

    // Sorts by name on the first call after a registration.
    static TypeList GetList()
    {
        if (!sSorted) {
            SortByName();
            sSorted = true;
        }
        if (sTypes.empty()) {
            return TypeList{};
        }
        return TypeList{sTypeNames.data(), sTypes.data(), int32_t(sTypes.size())};
    }

    // Null for an id that is not registered here.
    static const char* GetDisplayName(int32_t typeID)
    {
        int32_t index = Find(typeID);
        return index >= 0 ? sTypeNames[size_t(index)] : nullptr;
    }

    static bool IsRegistered(int32_t typeID) { return Find(typeID) >= 0; }

private:
    static int32_t Find(int32_t typeID)
    {
        auto found = std::find(sTypes.begin(), sTypes.end(), typeID);
        return found == sTypes.end() ? -1 : int32_t(found - sTypes.begin());
    }

    // Byte order (strcmp: capitals before small letters, a prefix before its
    // extensions); equal names fall back to the id so the order is always total.
    // Copies back into the existing storage so the arrays never move.
    static void SortByName()
    {
        std::vector<size_t> order(sTypes.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::sort(order.begin(), order.end(), [](size_t a, size_t b) {
            int compared = std::strcmp(sTypeNames[a], sTypeNames[b]);
            return compared != 0 ? compared < 0 : sTypes[a] < sTypes[b];
        });
        std::vector<const char*> names;
        std::vector<int32_t> types;
        names.reserve(order.size());
        types.reserve(order.size());
        for (size_t index : order) {
            names.push_back(sTypeNames[index]);
            types.push_back(sTypes[index]);
        }
        std::copy(names.begin(), names.end(), sTypeNames.begin());
        std::copy(types.begin(), types.end(), sTypes.begin());
    }

    // Constant-initialised, so registration from any static initialiser finds them ready.
    static inline std::vector<const char*> sTypeNames;  // static texts, not copied
    static inline std::vector<int32_t> sTypes;          // parallel to sTypeNames
    static inline bool sSorted = true;                  // both arrays are in name order
};

} // namespace KS
