/*
 * Shows the about box as a modal popup. In each frame BeginPane places the window and opens the
 * popup when the pane is open, noting that in mBegun, and UpdatePane then draws the content or
 * returns at once. The pane's open flag and the popup's own state must be cleared together, since
 * BeginPane reopens the popup for as long as the pane counts as open. The clock and the link
 * addresses are static and can be replaced from outside.
 */
#include "panes/AboutPane.h"

#include <cstdint>
#include <cstdio>

#include "api/AccountCommands.h"
#include "api/HostInterface.h"
#include "shell/Dock.h"
#include "shell/EditorColors.h"
#include "shell/EditorLayout.h"
#include "shell/EditorUI.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/WidgetServices.h"

namespace KS {

// Null means the system time; SetClock(nullptr) returns to it.
AboutPane::Clock AboutPane::sClock = nullptr;
std::string AboutPane::sMakerWebSite = KS_MAKER_WEB_ADDRESS;
std::string AboutPane::sProductWebSite = KS_PRODUCT_WEB_ADDRESS;

namespace {

constexpr float kWidth = 500.0f;
constexpr float kHeight = 200.0f;
constexpr float kMascotWidth = 100.0f;
constexpr float kMascotHeight = 96.0f;
constexpr float kButtonWidth = 80.0f;
constexpr float kButtonHeight = 25.0f;
constexpr int kFirstYear = 2021;

void OpenLink(const std::string& address)
{
    if (!address.empty()) {
        OpenURL(address.c_str());
    }
}

} // namespace

void AboutPane::SetClock(Clock clock)
{
    sClock = clock;
}

void AboutPane::SetWebSites(const char* maker, const char* product)
{
    // Null becomes an empty address, for which OpenLink does nothing.
    sMakerWebSite = maker != nullptr ? maker : "";
    sProductWebSite = product != nullptr ? product : "";
}

void AboutPane::FormatRights(char* buffer, size_t size)
{
    // "© 2021-2025" takes 12 bytes in UTF-8 plus the ending NUL, which fits the 32 bytes
    // UpdatePane passes; a smaller buffer gets a cut-off text.
    std::snprintf(buffer, size, "\u00a9 %d-%d", kFirstYear, CurrentYear());
}

int AboutPane::CurrentYear()
{
    const std::time_t now = sClock != nullptr ? sClock() : std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        // When the time cannot be converted, the range falls back to the first year at both ends.
        return kFirstYear;
    }
    // tm_year counts from 1900, so 125 is 2025.
    return local.tm_year + 1900;
}

void AboutPane::BeginPane(const EditorUIFrameParameters&)
{
    Dock::SetNextWindowDockID(EditorLayout::DockSpaceId(), ImGuiCond_FirstUseEver);
    const ImVec2 window = ImGui::GetWindowSize();
    // Centres the box: in a window 1600 wide the left edge is at 800 - 250 = 550.
    ImGui::SetNextWindowPos(ImVec2(window.x * 0.5f - kWidth * 0.5f, window.y * 0.5f - kHeight * 0.5f));
    ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
    mBegun = IsOpen();
    // OpenPopup is called once per opening, not again while the popup is showing.
    if (mBegun && !ImGui::IsPopupOpen(GetTitle())) {
        ImGui::OpenPopup(GetTitle());
    }
}

void AboutPane::UpdatePane(EditorUIFrameParameters&)
{
    if (!mBegun) {
        return;
    }
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar;
    // A close button, so Escape and Ctrl+W close it as they close the other floating windows.
    bool open = true;
    if (!ImGui::BeginPopupModal(GetTitle(), &open, kFlags)) {
        // The popup is not showing, for instance because its close button was used. Without
        // clearing the flag, BeginPane would open it again in the next frame. EndPopup must not be
        // called on this path.
        SetOpen(false);
        return;
    }
    const ImVec2 start = ImGui::GetCursorPos();
    DrawMascot();
    // Back to the top, so that the text starts level with the picture and, through the indent, to
    // its right. Without a picture the indent stays the same.
    ImGui::SetCursorPos(start);
    const float indent = kMascotWidth + ImGui::GetStyle().FramePadding.x * 3.0f;
    ImGui::Indent(indent);
    g_ImGUIContext.PushFont(ImGui_BgFX::Font::Large);
    ImGui::TextUnformatted("KESTRINE");
    ImGui::PopFont();
    ImGui::Text("Version %s", GetEditorVersion());
    ImGui::NewLine();
    const ImVec4 link = EditorColors::Get(EditorColors::LinkText);
    char rights[32];
    FormatRights(rights, sizeof(rights));
    ImGui::TextUnformatted(rights);
    if (SimpleWidgets::TextURL("Brindlecot.", sMakerWebSite.c_str(), link, true, true)) {
        OpenLink(sMakerWebSite);
    }
    ImGui::TextUnformatted("All rights reserved.");
    ImGui::TextUnformatted("For more information, ");
    if (SimpleWidgets::TextURL("check out the Kestrine web site.", sProductWebSite.c_str(), link, true, false)) {
        OpenLink(sProductWebSite);
    }
    ImGui::Unindent(indent);
    ImGui::NewLine();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 cursor = ImGui::GetCursorPos();
    const ImVec2 room = ImGui::GetContentRegionAvail();
    // Moves to the bottom right corner: the rest of the content area, less the button's size and
    // one item spacing on each side.
    ImGui::SetCursorPos(ImVec2(cursor.x + room.x - kButtonWidth - style.ItemSpacing.x,
                               cursor.y + room.y - kButtonHeight - style.ItemSpacing.y));
    if (ImGui::Button("OK!", ImVec2(kButtonWidth, kButtonHeight)) || !open) {
        ImGui::CloseCurrentPopup();
        SetOpen(false);
    }
    ImGui::EndPopup();
}

void AboutPane::DrawMascot()
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (editor == nullptr) {
        return;
    }
    const TextureRecord& mascot = editor->GetResidentTexture(EditorUI::kMascotTexture);
    // Without the texture the box is drawn with an empty space in the picture's place.
    if (mascot.handle == kNoTexture) {
        return;
    }
    // The texture id carries the handle and the blend flag in one integer.
    ImGui::Image(reinterpret_cast<ImTextureID>(uintptr_t(mascot.handle) | ImGui_BgFX::kAlphaBlendFlag),
                 ImVec2(kMascotWidth, kMascotHeight));
}

} // namespace KS
