#pragma once

#include <string>
#include <vector>

#include "shell/Pane.h"

namespace KS {

// How multiplayer is tested in play mode: the editor's own player instances
// in-process, or the first instance over the LAN to a game elsewhere, with
// this machine's addresses to share and the other player's to join. Both
// settings live outside the pane and take effect when play next starts.
class NetworkPane : public Pane {
public:
    static constexpr double kRefreshSeconds = 5.0;

    NetworkPane(const char* title, uint32_t identifier) : Pane(title, identifier, true) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    void RefreshLocalAddresses();
    // The status line's word: the first play instance's part in a session.
    static const char* SessionStatusText();
    const std::vector<std::string>& GetLocalAddresses() const { return mLocalAddresses; }

private:
    void DrawLanSection();
    void DrawPeerField();

    std::vector<std::string> mLocalAddresses;
    double mLastRefresh = -kRefreshSeconds; // seconds of the UI clock
    std::string mPeer;                      // what the "Address to join" field shows
};

} // namespace KS
