/*
 * Maps type ids to factory functions for the whole process, with one mutex around each map access.
 * The map and the mutex are created on first use and never deleted, so static initialisers can
 * register types and lookups still work during shutdown.
 */
#include "core/TypeMap.h"

#include "core/Log.h"

namespace KS {

namespace {

// Ids from files may hold any bytes; only printable ones reach the log.
void FormatTypeID(int32_t typeID, char (&text)[5])
{
    for (int i = 0; i < 4; ++i) {
        // The highest byte comes first: 0x41424301 becomes "ABC?".
        char c = char((uint32_t(typeID) >> (24 - 8 * i)) & 0xFFu);
        text[i] = (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    text[4] = '\0';
}

} // namespace

// Constant-initialised to null before any dynamic initialiser runs, so an early registration is
// not wiped later.
std::map<int32_t, TypeMap::Factory>* TypeMap::sTypeToAllocator = nullptr;

ObjectMutex& TypeMap::GetMutex()
{
    static ObjectMutex* sMutex = new ObjectMutex();
    return *sMutex;
}

std::map<int32_t, TypeMap::Factory>& TypeMap::GetMap()
{
    // This check has no lock of its own; callers must already hold GetMutex().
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
        if (found != map.end()) {
            factory = found->second;
        }
    }
    // A known id can still lack a factory while its class is not part of the build.
    if (factory == nullptr) {
        char text[5];
        FormatTypeID(typeID, text);
        KS_ERROR("TypeMap: no factory for type '%s' (0x%08X)", text, uint32_t(typeID));
        return nullptr;
    }
    // Runs after the lock is released, so a slow factory does not hold up other threads' lookups.
    return factory(pool);
}

bool TypeMap::IsRegistered(int32_t typeID)
{
    ScopedObjectMutex lock(GetMutex());
    std::map<int32_t, Factory>& map = GetMap();
    return map.find(typeID) != map.end();
}

bool TypeMap::HasFactory(int32_t typeID)
{
    ScopedObjectMutex lock(GetMutex());
    std::map<int32_t, Factory>& map = GetMap();
    auto found = map.find(typeID);
    return found != map.end() && found->second != nullptr;
}

} // namespace KS
