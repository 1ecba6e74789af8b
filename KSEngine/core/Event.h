#pragma once

#include <cstdint>

#include "core/Object.h"

namespace KS {

// Something that happened, delivered to the receivers of its identifier.
// Global events use a four-character code; per-object events use the
// object's unique id so receivers can watch one object.
class Event : public Object {
public:
    ~Event() override;

    virtual uint64_t GetEventIdentifier() const = 0;
};

} // namespace KS
