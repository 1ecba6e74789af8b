#pragma once

#include "shell/Pane.h"

namespace KS {

// A player's image: the editor's scene for player 0 while no game runs, the
// running game's otherwise. It asks for the image at the size it is shown.
// The shell's own, for a shell without the client's panes; the panes' Stage
// builds on it, so the shell finds every stage's player here.
class PlayerStage : public Pane {
public:
    PlayerStage(const char* title, uint32_t identifier, int playerIndex)
        : Pane(title, identifier, true), mPlayerIndex(playerIndex)
    {
    }

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;
    int GetPlayerIndex() const { return mPlayerIndex; }

private:
    int mPlayerIndex;
    int mShownWidth = 0;   // framebuffer pixels of the last frame's image
    int mShownHeight = 0;
};

} // namespace KS
