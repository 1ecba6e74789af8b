#pragma once

#include "actions/TypedAction.h"

namespace KS {

// Asks the host to end the game. It never completes: its sequence stays on
// it until the host has ended the run, so nothing after it runs.
class QuitAction : public TypedAction<QuitAction, 'QUIT'> {
public:
    static const ActionDescription sDescription;

    void Run() override;
    bool Blocking() const override { return true; }
    bool Complete() const override { return false; }
    Handle<StringObject> GetSummary() override;
};

} // namespace KS
