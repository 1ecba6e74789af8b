#pragma once

#include <cstdint>

#include "actions/TypedAction.h"

namespace KS {

// A designer's breakpoint: where the root keeps a designer debug log (play
// mode in the editor) it pauses every script of the root and the player, and
// completes once the game has run another frame (resumed or stepped). In a
// standalone player it does nothing.
class DebugBreakAction : public TypedAction<DebugBreakAction, 'DBBK'> {
public:
    static const ActionDescription sDescription;

    void Init() override { mBreakFrame = 0; }
    void Run() override;
    void Update() override;
    bool Blocking() const override { return true; }
    bool Complete() const override { return mBreakFrame == 0; }
    Handle<StringObject> GetSummary() override;

private:
    int32_t mBreakFrame = 0;  // the root's frame number at the break; 0 when not at one
};

} // namespace KS
