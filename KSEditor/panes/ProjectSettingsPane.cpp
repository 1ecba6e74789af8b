#include "panes/ProjectSettingsPane.h"

#include <cmath>
#include <cstdio>

#include "api/ProjectSettingsCommands.h"
#include "shell/Dock.h"
#include "shell/EditorColors.h"
#include "shell/EditorUI.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/Toggle.h"
#include "widgets/WidgetServices.h"

namespace KS {

const char* const ProjectSettingsPane::ORIGIN_LOCATION_NAMES[kOriginLocationCount] = {"Bottom Left", "Center"};
const char* const ProjectSettingsPane::RESIZE_BEHAVIOR_NAMES[kResizeBehaviorCount] = {
    "Dont Resize", "Stretch To Fill", "Grow To Fit", "Preserve Aspect", "Match Window"};

namespace {

constexpr float kFirstUseWidth = 700.0f;
constexpr float kFirstUseHeight = 500.0f;
constexpr float kPortFieldWidth = 100.0f;
constexpr int kFirstPort = 1;
constexpr int kLastPort = 65535;

// A toggle sits a quarter of the font lower than its label's line; the line's y is given back after.
bool LoweredToggle(const char* label, bool* value)
{
    const float line = std::floor(ImGui::GetCursorPosY());
    ImGui::SetCursorPosY(line + ImGui::GetFontSize() * 0.25f);
    const bool changed = ImGui::Toggle(label, value, MakeToggleStyle(!EditorColors::IsDarkMode()));
    ImGui::SetCursorPosY(line);
    return changed;
}

} // namespace

void ProjectSettingsPane::BeginPane(const EditorUIFrameParameters&)
{
    ImGui::SetNextWindowSize(ImVec2(kFirstUseWidth, kFirstUseHeight), ImGuiCond_FirstUseEver);
    BeginWindow(true, ImGuiWindowFlags_NoCollapse | Dock::WindowFlags_NoDocking);
}

void ProjectSettingsPane::UpdatePane(EditorUIFrameParameters&)
{
    if (!IsVisible()) {
        return;
    }
    EditorUI* editor = WidgetServices::GetEditorUI();
    if (DrawMCPServerPage() && editor != nullptr) {
        editor->SaveProject();
    }
}

bool ProjectSettingsPane::DrawMCPServerPage()
{
    EditorUI* editor = WidgetServices::GetEditorUI();
    ImGui::Indent();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Enable MCP Server");
    ImGui::SameLine();
    bool enabled = GetMCPEnabled();
    const bool toggled = LoweredToggle("##mcp_enabled", &enabled);
    if (toggled) {
        SetMCPEnabled(enabled);
        if (editor != nullptr) {
            editor->NotifyProjectLoaded();
        }
    }
    bool save = toggled;
    ImGui::NewLine();
    const int unopened = editor != nullptr ? editor->GetMCPUnopenedPort() : 0;
    if (unopened != 0) {
        ImGui::PushStyleColor(ImGuiCol_Text, EditorColors::Get(EditorColors::ErrorText));
        ImGui::Text("Not running: port %d could not be opened.", unopened);
        ImGui::PopStyleColor();
    }
    ImGui::NewLine();

    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Port:");
    ImGui::SameLine();
    int port = GetMCPPort();
    ImGui::SetNextItemWidth(kPortFieldWidth);
    if (ImGui::InputInt("##mcp_port", &port, 0, 0, ImGuiInputTextFlags_EnterReturnsTrue) && port >= kFirstPort &&
        port <= kLastPort) {
        SetMCPPort(port);
        save = true;
    }
    char address[64];
    char legacyAddress[64];
    char claudeCommand[128];
    char codexCommand[128];
    std::snprintf(address, sizeof(address), "http://localhost:%d/mcp", port);
    std::snprintf(legacyAddress, sizeof(legacyAddress), "http://localhost:%d/sse", port);
    std::snprintf(claudeCommand, sizeof(claudeCommand), "claude mcp add --transport http kestrine %s", address);
    std::snprintf(codexCommand, sizeof(codexCommand), "codex mcp add kestrine --url %s", address);

    ImGui::NewLine();
    g_ImGUIContext.PushFont(ImGui_BgFX::Font::Small);
    DrawCopyBlock("Server address:", address, "Copy##mcp_address");
    DrawCopyBlock("Legacy SSE address:", legacyAddress, "Copy##sse_address");
    DrawCopyBlock("Add to Claude Code:", claudeCommand, "Copy##mcp_command");
    DrawCopyBlock("Add to ChatGPT:", codexCommand, "Copy##codex_command");
    ImGui::TextWrapped("The MCP (Model Context Protocol) server allows external AI tools to interact with Kestrine.  "
                       "Port changes take effect the next time the server is started.");
    ImGui::PopFont();
    ImGui::Unindent();
    return save;
}

void ProjectSettingsPane::DrawCopyBlock(const char* caption, const char* text, const char* button)
{
    ImGui::TextUnformatted(caption);
    ImGui::Indent();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text);
    ImGui::SameLine();
    if (ImGui::SmallButton(button)) {
        ImGui::SetClipboardText(text);
    }
    ImGui::Unindent();
    ImGui::NewLine();
}

} // namespace KS
