#pragma once

#include <cstdint>
#include <span>

#include "actions/ActionInfo.h"
#include "core/Handle.h"
#include "core/TypeMap.h"

namespace KS {

class Action;

// One action type the engine knows.
struct ActionCatalogueEntry {
    int32_t typeID = 0;
    TypeMap::Factory factory = nullptr;  // null while the class is not part of the build
    const char* paletteName = nullptr;   // what the action palette lists
    const char* inspectorName = nullptr; // the name of the type's description
    ActionWaitType waitType = kActionAlwaysWaits;
    ActionCategory category = kActionCategoryNone;
};

// Every action type, one row each: the one table of their names, wait types,
// categories and factories. A type whose class is not built yet keeps a null
// factory, so files naming it are recognised and the palette lists it, but
// creating it gives null.
class ActionCatalogue {
public:
    static std::span<const ActionCatalogueEntry> Entries();
    // Null for an id outside the table.
    static const ActionCatalogueEntry* Find(int32_t typeID);

    // Registers every row's factory with the type map and its palette name
    // with the action type registry.
    static void Register();

    // A new action of the type in pool; null, with one log line, for a type
    // without factory or one whose factory makes no action.
    static Handle<Action> Create(int32_t typeID, int32_t pool);
    // The same, but a type without factory gives null silently: file readers skip such entries.
    static Handle<Action> CreateIfBuilt(int32_t typeID, int32_t pool);
};

} // namespace KS
