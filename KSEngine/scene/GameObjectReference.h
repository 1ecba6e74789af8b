#pragma once

#include <cstdint>

#include "core/Object.h"

namespace KS {

// Names a game object without holding it: its persistent identifier, or one
// of the reserved values (this object, parent object, a colour channel...).
class GameObjectReference : public Object {
public:
    uint64_t GetValue() const { return mValue; }
    void SetValue(uint64_t value) { mValue = value; }

private:
    uint64_t mValue = 0;  // 0: no object
};

} // namespace KS
