#pragma once

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class GameObject;

// Runs what a sprite animation's frame events ask for, tagged "Animation" in
// the designer debug log. The root's action monitor, on a floor above the
// components, answers it; until event receivers and action libraries run
// sequences there, an event reaches it and runs nothing.
class FrameEventRunner : public Object {
public:
    ~FrameEventRunner() override;

    // Every Trigger event receiver of the target, in component order.
    virtual void RunTriggers(const Handle<GameObject>& target);
    // The target's action library action of that name, when it has one.
    virtual void RunLibraryAction(const Handle<GameObject>& target, const char* name);
};

} // namespace KS
