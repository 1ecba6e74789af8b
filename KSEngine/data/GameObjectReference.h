#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class GameObject;

// Names a game object without holding it: its persistent identifier, or one
// of the reserved values (this object, parent object, a colour channel...).
class GameObjectReference : public Object {
public:
    enum SpecialReferenceValues : uint64_t {
        kNone = 0,
        kThisObject = 1,
        kCurrentObject = 2,
        kParentObject = 3,
        kThisLayerFolder = 4,
        kFirstColorChannel = 5,   // Red
        kLastColorChannel = 14,   // Gray
        kFirstProjectChannel = 1024,
        kLastProjectChannel = 1151,
    };

    // A new reference in the pool holding value, registered with the current
    // reference monitor of the pool's scene manager when there is one, so a
    // copy made under that monitor can point it at the copies.
    static Handle<GameObjectReference> CreateMonitoredReference(uint64_t value, int32_t pool);
    // The same, naming the object by its persistent identifier, in the object's pool.
    static Handle<GameObjectReference> CreateMonitoredReferenceTo(const Handle<GameObject>& object);
    // Points this reference at value and registers it as CreateMonitoredReference
    // does a new one: a loaded object's owner reference is reused this way.
    void SetMonitoredValue(uint64_t value, int32_t pool);

    // The display name of a reserved value 0 to 14, or the name the pool's
    // project gives a project channel; "" for a channel without a name and for
    // every other value. A channel name stays valid until the project renames
    // or drops the channel.
    static const char* GetReferenceValueName(uint64_t value, int32_t pool);

    static bool IsChannel(uint64_t value);

    uint64_t GetValue() const { return mValue; }
    void SetValue(uint64_t value) { mValue = value; }

private:
    uint64_t mValue = 0;  // 0: no object
};

} // namespace KS
