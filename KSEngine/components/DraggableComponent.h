#pragma once

#include <cstdint>

#include "core/Object.h"
#include "scene/TypedComponent.h"

namespace KS {

// Lets the player drag its object; the mouse search looks for its type.
class DraggableComponent : public TypedComponent<'DRAG'> {
public:
    static Object* Factory(int32_t pool);

    const StructDescription* Describe() const override { return nullptr; }
};

} // namespace KS
