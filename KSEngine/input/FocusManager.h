#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class GameObject;

// The game object of a running game that has the keyboard focus, kept by
// persistent identifier: the focus survives the object being reloaded under the
// same identifier and never keeps an object alive. Main thread only.
class FocusManager : public Object {
public:
    void Init() override;

    // A null handle clears the focus.
    void SetFocus(const Handle<GameObject>& object);
    // The focused object as the current scene of this manager's root holds it;
    // null when nothing has focus, there is no current scene or it lacks the object.
    Handle<GameObject> GetFocusedObject() const;
    // Compared by identifier only: an object taken out of the scene keeps its focus.
    bool HasFocus(const Handle<GameObject>& object) const;

    // 0 clears the focus.
    void SetFocusedIdentifier(uint64_t identifier) { mFocused = identifier; }
    // 0 while nothing has focus.
    uint64_t GetFocusedIdentifier() const { return mFocused; }
    // Identifier 0 names no object, so it never has focus.
    bool HasFocusIdentifier(uint64_t identifier) const { return identifier != 0 && identifier == mFocused; }

private:
    uint64_t mFocused = 0;  // persistent identifier of the focused game object; 0 for none
};

} // namespace KS
