#pragma once

#include <cstdint>

#include "core/Object.h"
#include "scene/TypedComponent.h"

namespace KS {

// Turns its object into a button; the mouse search looks for its type.
class ButtonComponent : public TypedComponent<'BUTT'> {
public:
    static Object* Factory(int32_t pool);

    const StructDescription* Describe() const override { return nullptr; }
};

} // namespace KS
