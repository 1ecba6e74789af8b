#pragma once

#include <cstdint>

#include "core/Object.h"
#include "scene/TypedComponent.h"

namespace KS {

// Makes its object react to clicks; the mouse search looks for its type.
class ClickableComponent : public TypedComponent<'CLIK'> {
public:
    static Object* Factory(int32_t pool);

    const StructDescription* Describe() const override { return nullptr; }
};

} // namespace KS
