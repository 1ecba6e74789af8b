#pragma once

#include <cstdint>

#include "scene/GameComponent.h"

namespace KS {

// Base of a component class with a fixed type identifier, so lookups by
// class (GameObject::GetComponent<T>) can name the type without an instance.
template <int32_t TypeIdentifier>
class TypedComponent : public GameComponent {
public:
    static constexpr int32_t kTypeIdentifier = TypeIdentifier;

    int32_t GetTypeIdentifier() const override { return TypeIdentifier; }
};

} // namespace KS
