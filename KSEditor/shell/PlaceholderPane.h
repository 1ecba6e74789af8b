#pragma once

#include "shell/Pane.h"

namespace KS {

// A pane whose contents come later: its window, title and identifier are
// the real ones, so layouts, tabs and preferences treat it as the pane it
// stands for. Modal ones open as modal popups.
class PlaceholderPane : public Pane {
public:
    PlaceholderPane(const char* title, uint32_t identifier, bool open, bool modal)
        : Pane(title, identifier, open), mModal(modal)
    {
    }

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;
    void EndPane(const EditorUIFrameParameters& parameters) override;
    bool IsPopup() const override { return mModal; }

private:
    bool mModal;
    bool mModalShown = false;  // BeginPopupModal answered true this frame
};

} // namespace KS
