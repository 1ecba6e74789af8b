/*
 * Draws the settings for testing multiplayer: a choice between local instances and the LAN, and
 * for the LAN this machine's addresses and the address to join. Mode and peer address are read
 * from the player commands each frame and written back on an edit, so the pane keeps only the
 * address list and the text being typed.
 */
#include "panes/NetworkPane.h"

#include "api/PlayerCommands.h"
#include "platform/LocalAddresses.h"
#include "widgets/EditField.h"

namespace KS {

namespace {

constexpr int kLocalInstances = 0;
constexpr int kOverLan = 1;

void SectionBreak()
{
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
}

} // namespace

void NetworkPane::BeginPane(const EditorUIFrameParameters&)
{
    BeginDockedWindow(ImVec2(420.0f, 320.0f), 0);
}

void NetworkPane::UpdatePane(EditorUIFrameParameters&)
{
    if (!IsVisible()) {
        return;
    }
    ImGui::TextUnformatted("Multiplayer Testing");
    // Read once before the buttons, so a click that picks the LAN brings up its section on the
    // next frame.
    const int mode = GetEditorPlayerTransportMode();
    if (ImGui::RadioButton("Test Local Game Instances", mode == kLocalInstances)) {
        SetEditorPlayerTransportMode(kLocalInstances);
    }
    if (ImGui::RadioButton("Connect over LAN", mode == kOverLan)) {
        SetEditorPlayerTransportMode(kOverLan);
    }
    ImGui::TextDisabled("Takes effect the next time you start play.");
    if (mode == kOverLan) {
        DrawLanSection();
    }
    SectionBreak();
    ImGui::Text("Status: %s", SessionStatusText());
}

const char* NetworkPane::SessionStatusText()
{
    switch (GetPrimaryPlayerSessionStatus()) {
    case 1:
        return "Hosting";
    case 2:
        return "Joined";
    default:
        return "Not in session";
    }
}

void NetworkPane::DrawLanSection()
{
    SectionBreak();
    ImGui::TextUnformatted("Your addresses (share one with the other player)");
    // mLastRefresh starts at minus five seconds, so the first draw already refreshes: at 0.1 the
    // difference is 5.1.
    if (ImGui::GetTime() - mLastRefresh > kRefreshSeconds) {
        RefreshLocalAddresses();
    }
    if (mLocalAddresses.empty()) {
        ImGui::TextDisabled("  (no network addresses detected)");
    }
    for (size_t i = 0; i < mLocalAddresses.size(); ++i) {
        ImGui::Bullet();
        ImGui::TextUnformatted(mLocalAddresses[i].c_str());
        ImGui::SameLine();
        // The buttons share the label "Copy"; the index gives each its own id.
        ImGui::PushID(int(i));
        if (ImGui::SmallButton("Copy")) {
            ImGui::SetClipboardText(mLocalAddresses[i].c_str());
        }
        ImGui::PopID();
    }
    ImGui::Spacing();
    ImGui::TextUnformatted("Address to join (ip:port of the other player)");
    DrawPeerField();
}

void NetworkPane::DrawPeerField()
{
    // Stored as typed: the session layer reads "host:port" when play starts.
    if (EditField::TextInput("##peerEndpoint", EditField::kImmediate, mPeer)) {
        SetEditorPlaytestPeerEndpoint(mPeer.c_str());
    }
    const char* stored = GetEditorPlaytestPeerEndpoint();
    // While the field is active the typed text stands. Otherwise a peer address changed elsewhere
    // replaces it, and a null one leaves it alone.
    if (!ImGui::IsItemActive() && stored != nullptr && mPeer != stored) {
        mPeer = stored;
    }
}

void NetworkPane::RefreshLocalAddresses()
{
    mLocalAddresses = LocalAddresses::List();
    mLastRefresh = ImGui::GetTime();
}

} // namespace KS
