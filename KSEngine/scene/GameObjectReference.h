#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

// Names a game object without holding it: its persistent identifier, or one
// of the reserved values (this object, parent object, a colour channel...).
class GameObjectReference : public Object {
public:
    // A new reference in pool holding value, registered with the current
    // reference monitor of the pool's scene manager when there is one, so a
    // copy made under that monitor can rewrite it to the copies.
    static Handle<GameObjectReference> CreateMonitoredReference(uint64_t value, int32_t pool);

    uint64_t GetValue() const { return mValue; }
    void SetValue(uint64_t value) { mValue = value; }

private:
    uint64_t mValue = 0;  // 0: no object
};

} // namespace KS
