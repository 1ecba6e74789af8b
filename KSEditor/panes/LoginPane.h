#pragma once

#include <string>

#include "shell/Pane.h"

namespace KS {

class EditorUI;

// Links the editor to a KestrineHub account by browser approval: asks the
// service for a code, opens its approval page, shows the code and waits for
// the answer. The flow is the account commands'; this modal drives and shows it.
class LoginPane : public Pane {
public:
    static constexpr float kWidth = 320.0f;
    static constexpr float kHeight = 370.0f;

    LoginPane(const char* title, uint32_t identifier) : Pane(title, identifier, false) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;
    // The popup ends inside UpdatePane.
    void EndPane(const EditorUIFrameParameters&) override {}
    bool IsPopup() const override { return true; }

    // Whether the service's approval address may be opened: on the configured
    // service's host, over https (plain http only on 127.0.0.1, a local service).
    static bool IsTrustedAddress(const std::string& address, const std::string& service);
    static void DrawTextCenterAligned(const char* text);

private:
    void DrawPicture();
    void DrawStatus(EditorUI* editor);
    void DrawWaiting(const char* code, const char* address);
    void DrawButtons(EditorUI* editor);
    static void Open(const std::string& address);

    bool mConnectRequested = false; // "Connect" pressed: the sign-in that follows saves the preferences once
    bool mApprovalOpened = false;   // the browser was sent to the current code's page
    bool mBegun = false;
};

} // namespace KS
