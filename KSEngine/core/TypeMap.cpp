#include "core/TypeMap.h"

namespace KS {

std::map<int32_t, TypeMap::Factory>* TypeMap::sTypeToAllocator = nullptr;

ObjectMutex& TypeMap::GetMutex()
{
    static ObjectMutex* sMutex = new ObjectMutex();
    return *sMutex;
}

std::map<int32_t, TypeMap::Factory>& TypeMap::GetMap()
{
    if (sTypeToAllocator == nullptr) {
        sTypeToAllocator = new std::map<int32_t, Factory>();
    }
    return *sTypeToAllocator;
}

bool TypeMap::RegisterType(int32_t typeID, Factory factory)
{
    ScopedObjectMutex lock(GetMutex());
    GetMap()[typeID] = factory;
    return true;
}

Object* TypeMap::CreateByType(int32_t typeID, int32_t pool)
{
    Factory factory = nullptr;
    {
        ScopedObjectMutex lock(GetMutex());
        std::map<int32_t, Factory>& map = GetMap();
        auto found = map.find(typeID);
        if (found == map.end() || found->second == nullptr) {
            return nullptr;
        }
        factory = found->second;
    }
    return factory(pool);
}

bool TypeMap::IsRegistered(int32_t typeID)
{
    ScopedObjectMutex lock(GetMutex());
    std::map<int32_t, Factory>& map = GetMap();
    return map.find(typeID) != map.end();
}

} // namespace KS
