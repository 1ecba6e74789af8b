#pragma once

#include <imgui_internal.h>

#include <string>
#include <vector>

#include "shell/Pane.h"

namespace KS {

// The ten colour channels and the project's custom ones, each with the
// object the current scene binds to it: bound by a drop from the Objects or
// Layers pane, unbound, selected; custom channels added, renamed, recoloured
// and deleted. Everything is read anew each frame and changed through the
// channel commands, which record the undo steps.
class ChannelsPane : public Pane {
public:
    // Where a channel's row was drawn last frame (screen pixels).
    struct RowRects {
        int value = 0;
        ImRect name;
        ImRect object;
        ImRect unbind; // empty while no object is bound
    };

    ChannelsPane(const char* title, uint32_t identifier) : Pane(title, identifier, true) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    void DisplayDefaultChannels();
    void DisplayCustomChannels();
    // Null when the channel's row was not drawn last frame.
    const RowRects* FindRow(int value) const;
    size_t DrawnRowCount() const { return mDrawnRows.size(); }

private:
    // The object cell of channel `value`, its unbind button's top at `unbindTop`.
    void DrawObjectCell(int value, const char* unbindId, float unbindTop);
    // Ends the row, whose object cell then takes object drops.
    void EndRow(int value, const ImRect& name);

    std::string mNameBuffer; // the custom channel's name being drawn
    std::vector<RowRects> mDrawnRows;
    ImRect mUnbindRect; // of the row being drawn
};

} // namespace KS
