#pragma once

#include "actions/FlagChoiceAction.h"

namespace KS {

// Shows or hides the mouse cursor over the game: sets the input manager's
// flag that the host reads to show or hide its pointer over the stage.
class SetMouseVisibilityAction : public FlagChoiceAction<SetMouseVisibilityAction, 'ATHM'> {
public:
    static constexpr const char* kSetSummary = "Show Mouse";
    static constexpr const char* kClearSummary = "Hide Mouse";

    static const ActionDescription sDescription;

    void Run() override;

    bool GetVisible() const { return mFlag; }
    void SetVisible(bool visible) { mFlag = visible; }
};

} // namespace KS
