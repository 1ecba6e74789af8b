#pragma once

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class GameObject;

// Runs what a sprite animation's frame events ask for, tagged "Animation" in
// the designer debug log. The root's action monitor, on a floor above the
// components, answers it.
class FrameEventRunner : public Object {
public:
    ~FrameEventRunner() override;

    // Starts every idle Trigger event receiver of the target, in component order.
    virtual void RunTriggers(const Handle<GameObject>& target) = 0;
    // Starts the command of that name of the target's action library, when it has one and it is idle.
    virtual void RunLibraryAction(const Handle<GameObject>& target, const char* name) = 0;
};

} // namespace KS
