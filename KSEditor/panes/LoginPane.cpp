/*
 * Shows a modal that links the editor to an account by approval in the browser. BeginPane places
 * and opens the popup; UpdatePane then polls the link and draws the state it finds: connected,
 * idle or failed, contacting the service, or waiting with a code. The account commands hold that
 * state, while the pane keeps two flags across frames, so that an attempt opens its approval page
 * by itself once and a completed sign-in saves the preferences once. The buttons start, cancel or
 * end a connection.
 */
#include "panes/LoginPane.h"

#include <cfloat>
#include <cstdint>

#include "api/AccountCommands.h"
#include "api/HostInterface.h"
#include "shell/Dock.h"
#include "shell/EditorColors.h"
#include "shell/EditorLayout.h"
#include "shell/EditorUI.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/StringInput.h"
#include "widgets/WidgetServices.h"

namespace KS {

namespace {

constexpr float kPictureWidth = 100.0f;
constexpr float kPictureHeight = 96.0f;
constexpr float kButtonWidth = 80.0f;
constexpr size_t kMaxCodeBytes = 32;   // the service's user codes are a few characters
constexpr size_t kMaxEmailBytes = 254; // the longest address mail allows

// "scheme://host[:port]/..." split into its scheme and host; false when it has no host.
bool SplitAddress(const std::string& address, std::string& scheme, std::string& host)
{
    // An address without "://", or with nothing before it, has no scheme and is refused.
    const size_t separator = address.find("://");
    if (separator == std::string::npos || separator == 0) {
        return false;
    }
    scheme = address.substr(0, separator);
    const size_t start = separator + 3;
    const size_t end = address.find_first_of(":/?#", start);
    host = address.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A user part ("evil@host") would make the host text lie.
    return !host.empty() && address.find('@', start) >= end;
}

void DrawBounded(const char* text, size_t maxBytes, const ImVec4* colour)
{
    // Sized by the larger of the two limits in use, 254 for the email and 32 for the code. A
    // caller with a higher limit would need a larger buffer.
    char bounded[kMaxEmailBytes + 1];
    CopyTextCut(bounded, maxBytes, text != nullptr ? text : "");
    if (colour != nullptr) {
        ImGui::PushStyleColor(ImGuiCol_Text, *colour);
    }
    LoginPane::DrawTextCenterAligned(bounded);
    if (colour != nullptr) {
        ImGui::PopStyleColor();
    }
}

void DrawError(const char* text)
{
    ImGui::PushStyleColor(ImGuiCol_Text, EditorColors::Get(EditorColors::ErrorText));
    LoginPane::DrawTextCenterAligned(text);
    ImGui::PopStyleColor();
}

} // namespace

bool LoginPane::IsTrustedAddress(const std::string& address, const std::string& service)
{
    std::string scheme;
    std::string host;
    std::string serviceScheme;
    std::string serviceHost;
    // Both addresses have to split, so an empty service address refuses everything. The hosts are
    // compared as exact text, capitals included.
    if (!SplitAddress(address, scheme, host) || !SplitAddress(service, serviceScheme, serviceHost) ||
        host != serviceHost) {
        return false;
    }
    return scheme == "https" || (scheme == "http" && host == "127.0.0.1");
}

void LoginPane::DrawTextCenterAligned(const char* text)
{
    ImGui::SetCursorPosX((ImGui::GetWindowContentRegionMax().x - ImGui::CalcTextSize(text).x) * 0.5f);
    ImGui::TextUnformatted(text);
}

void LoginPane::Open(const std::string& address)
{
    OpenURL(address.c_str());
}

void LoginPane::BeginPane(const EditorUIFrameParameters&)
{
    const ImVec2 window = ImGui::GetWindowSize();
    // The half-and-half pivot puts the popup's middle, not its corner, at half the size of the
    // window that is current here.
    ImGui::SetNextWindowPos(ImVec2(window.x * 0.5f, window.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    Dock::SetNextWindowDockID(EditorLayout::DockSpaceId(), ImGuiCond_FirstUseEver);
    // Grows past its height where the editor's font needs it, so the buttons under the code stay on the modal.
    ImGui::SetNextWindowSizeConstraints(ImVec2(kWidth, kHeight), ImVec2(kWidth, FLT_MAX));
    // Fixes the answer for the frame: UpdatePane draws only what was prepared here, even if the
    // pane is opened in between.
    mBegun = IsOpen();
    // Asks for the popup only when it is not already up, under the title that BeginPopupModal
    // looks for.
    if (mBegun && !ImGui::IsPopupOpen(GetTitle())) {
        ImGui::OpenPopup(GetTitle());
    }
}

void LoginPane::UpdatePane(EditorUIFrameParameters&)
{
    if (!mBegun) {
        return;
    }
    // Advances the flow; the editor's frame polls too, and a second poll in a frame changes nothing.
    PollAccountLink();
    // The padding has to be in place before the popup begins, and both ways out of this method pop
    // it.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(10.0f, 10.0f));
    if (!ImGui::BeginPopupModal(GetTitle(), nullptr, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_AlwaysAutoResize)) {
        // ImGui has closed the popup, so the pane's open flag follows; left set, it would make
        // BeginPane open the popup again. EndPopup belongs only to a begin that returned true.
        SetOpen(false);
        ImGui::PopStyleVar();
        return;
    }
    EditorUI* editor = WidgetServices::GetEditorUI();
    DrawPicture();
    ImGui::NewLine();
    DrawStatus(editor);
    ImGui::NewLine();
    if (!LoggedIn() && !AwaitingLogin()) {
        ImGui::TextWrapped("Connecting opens KestrineHub in your browser, where you approve this editor. Your "
                           "password is never typed here.");
        if (SimpleWidgets::TextURL("Create a Kestrine account...", nullptr, EditorColors::Get(EditorColors::LinkText),
                                   false, false)) {
            const std::string hub = GetKestrineHubAddress();
            // Without a configured service address the link does nothing.
            if (!hub.empty()) {
                Open(hub + "/auth/login");
            }
        }
    }
    ImGui::NewLine();
    DrawButtons(editor);
    if (AwaitingLogin()) {
        const ImVec2 corner = ImGui::GetWindowContentRegionMax();
        // Moves the cursor back to the middle of the modal, over what is already drawn, so this
        // has to stay after everything that is laid out in sequence.
        ImGui::SetCursorPos(ImVec2(corner.x * 0.5f - 10.0f, corner.y * 0.5f - 10.0f));
        SimpleWidgets::Spinner("##spinner", 20.0f, 6, ImGui::GetColorU32(ImGuiCol_ButtonActive));
    }
    ImGui::EndPopup();
    ImGui::PopStyleVar();
}

void LoginPane::DrawPicture()
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr) {
        return;
    }
    const TextureRecord& picture =
        editor->GetResidentTexture(LoggedIn() ? EditorUI::kMascotTexture : EditorUI::kSignedOutTexture);
    // While the picture has no texture, the modal is drawn without it.
    if (picture.handle == kNoTexture) {
        return;
    }
    ImGui::SetCursorPos(ImVec2(ImGui::GetWindowWidth() * 0.5f - kPictureWidth * 0.5f, 48.0f));
    // The texture handle and the blend flag travel together in the one integer that ImGui passes
    // on to the renderer.
    ImGui::Image(reinterpret_cast<ImTextureID>(uintptr_t(picture.handle) | ImGui_BgFX::kAlphaBlendFlag),
                 ImVec2(kPictureWidth, kPictureHeight));
}

void LoginPane::DrawStatus(EditorUI* editor)
{
    const char* code = GetAccountLinkCode();
    const char* address = GetAccountLinkURL();
    // The order of the tests matters: the connected state comes first, then any state with no
    // attempt running, and only a running attempt is asked whether its code has arrived.
    if (LoggedIn()) {
        DrawTextCenterAligned("Connected.");
        DrawBounded(GetAccountEmail(), kMaxEmailBytes, nullptr);
        if (mConnectRequested) {
            // This branch runs on every frame while connected; clearing the flag before saving
            // keeps it to one save per sign-in.
            mConnectRequested = false;
            mApprovalOpened = false;
            if (editor != nullptr) {
                editor->SavePreferences();
            }
        }
    } else if (!AwaitingLogin()) {
        // No failure recorded means that nothing was tried or the last attempt did not fail. A
        // lost connection is reported ahead of a refusal or an expired code, and the last message
        // covers the rest.
        if (!LastLoginFailed()) {
            DrawTextCenterAligned("Not connected.");
        } else if (Disconnected()) {
            DrawError("Connection Error: check internet connection.");
        } else if (LinkDeclined()) {
            DrawError("The request was refused in the browser.");
        } else if (LinkExpired()) {
            DrawError("That code expired. Try connecting again.");
        } else {
            DrawError("Could not connect this editor.");
        }
        // The attempt is over, so no save stays pending and the next code opens its page anew.
        mConnectRequested = false;
        mApprovalOpened = false;
    } else if (code != nullptr && code[0] != '\0') {
        DrawWaiting(code, address);
    } else {
        DrawTextCenterAligned("Contacting KestrineHub...");
    }
}

void LoginPane::DrawWaiting(const char* code, const char* address)
{
    // A missing address becomes empty text, which IsTrustedAddress refuses, so the error is shown
    // instead of a page.
    const std::string page = address != nullptr ? address : "";
    // The page comes from the service's answer: only its own host is opened, never a command.
    if (!IsTrustedAddress(page, GetKestrineHubAddress())) {
        DrawError("Could not connect this editor.");
        return;
    }
    DrawTextCenterAligned("Approve this editor in your browser.");
    ImGui::NewLine();
    const ImVec4 link = EditorColors::Get(EditorColors::LinkText);
    DrawBounded(code, kMaxCodeBytes, &link);
    ImGui::NewLine();
    DrawTextCenterAligned("Waiting for approval...");
    if (!mApprovalOpened) {
        // Set before opening: this method runs on every frame of the wait and would otherwise open
        // a page each time.
        mApprovalOpened = true;
        Open(page);
    }
    if (SimpleWidgets::TextURL("Open the approval page again...", nullptr, link, false, false)) {
        // A deliberate press opens the page again whatever the flag says.
        Open(page);
    }
}

void LoginPane::DrawButtons(EditorUI* editor)
{
    if (ImGui::Button("Cancel", ImVec2(kButtonWidth, 0.0f))) {
        // The button also just closes the modal when no attempt is running.
        if (AwaitingLogin()) {
            CancelAccountLink();
            mApprovalOpened = false;
        }
        ImGui::CloseCurrentPopup();
        // Closing the popup alone is not enough, since BeginPane reopens it for as long as the
        // pane counts as open.
        SetOpen(false);
    }
    ImGui::SameLine();
    if (LoggedIn()) {
        if (ImGui::Button("Sign Out", ImVec2(kButtonWidth, 0.0f))) {
            Logout();
            if (editor != nullptr) {
                // Saved after the logout, so that the preferences are written from the signed-out
                // state.
                editor->SavePreferences();
            }
        }
    } else if (!AwaitingLogin() && ImGui::Button("Connect", ImVec2(kButtonWidth, 0.0f))) {
        // Lets the new attempt open its own page. The button is hidden during an attempt, so a
        // second one cannot be started over it from here.
        mApprovalOpened = false;
        BeginAccountLink();
        mConnectRequested = true;
    }
}

} // namespace KS
