#pragma once

#include <cstdint>

#include "core/Object.h"

namespace KS {

// The game object of a running game that has the keyboard focus, kept by
// persistent identifier: the focus survives the object being reloaded under the
// same identifier and never keeps an object alive. Main thread only.
class FocusManager : public Object {
public:
    void Init() override;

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
