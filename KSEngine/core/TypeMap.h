#pragma once

#include <cstdint>
#include <map>

#include "core/Object.h"
#include "core/ObjectMutex.h"

namespace KS {

// Four-character type id -> factory. Archives and copies recreate objects through it.
class TypeMap {
public:
    using Factory = Object* (*)(int32_t pool);

    // Always true; an id already present gets the new factory.
    static bool RegisterType(int32_t typeID, Factory factory);
    // Null, with a log line, for an id without a factory.
    static Object* CreateByType(int32_t typeID, int32_t pool);
    // Also true for an id registered with a null factory.
    static bool IsRegistered(int32_t typeID);
    // Registered with a factory that is not null.
    static bool HasFactory(int32_t typeID);

private:
    static std::map<int32_t, Factory>* sTypeToAllocator;
    // Roots register on the main thread while loader jobs create objects on workers.
    static ObjectMutex& GetMutex();
    static std::map<int32_t, Factory>& GetMap();
};

} // namespace KS
