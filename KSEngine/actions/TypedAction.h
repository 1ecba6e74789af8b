#pragma once

#include <cstdint>

#include "actions/Action.h"
#include "actions/ActionDescription.h"
#include "core/ObjectTracker.h"

namespace KS {

// Base of an action class with a fixed type id: the catalogue's factory, the
// id, and the info of the class's static sDescription (an ActionDescription).
template <typename Derived, int32_t TypeIdentifier>
class TypedAction : public Action {
public:
    static constexpr int32_t kTypeIdentifier = TypeIdentifier;

    static Object* Factory(int32_t pool) { return ObjectTracker::GetInstance()->CreateObject<Derived>(pool); }

    int32_t GetTypeIdentifier() const override { return TypeIdentifier; }
    const ActionInfo* GetActionInfo() const override { return Derived::sDescription.Info(); }
};

} // namespace KS
