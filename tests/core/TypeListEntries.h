/*
 * Copies the parallel name and type arrays of a registry's list into rows that own their names, so
 * tests can compare whole lists.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/TypeRegistry.h"

// A registry's list copied into comparable {name, id} rows.
using TypeListEntries = std::vector<std::pair<std::string, int32_t>>;

template <typename T>
TypeListEntries TypeListEntriesOf()
{
    KS::TypeList list = KS::TypeRegistry<T>::GetList();
    TypeListEntries entries;
    for (int32_t i = 0; i < list.count; ++i) {
        entries.emplace_back(list.names[i], list.types[i]);
    }
    return entries;
}
