// The dock layer's entry of "layout.ini", read into a fresh ImGui context,
// laid out and drawn for two frames with four windows, then written and read again.
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "shell/Dock.h"

namespace {

const char* const kWindows[] = {"Stage", "Project", "Inspector", "Objects"};

// One atlas for every input: rasterising the font is most of a context's start.
ImFontAtlas& SharedAtlas()
{
    static ImFontAtlas* atlas = [] {
        ImFontAtlas* built = new ImFontAtlas();
        built->AddFontDefault();
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        built->GetTexDataAsRGBA32(&pixels, &width, &height);
        built->SetTexID(reinterpret_cast<ImTextureID>(intptr_t(1)));
        return built;
    }();
    return *atlas;
}

void Frame()
{
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("Editor DockSpace", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoBackground);
    KS::Dock::DockSpace(ImHashStr("DockSpace"), ImVec2(0, 0), KS::Dock::DockNodeFlags_PassthruCentralNode);
    for (const char* title : kWindows) {
        KS::Dock::SetNextWindowDockID(ImHashStr("DockSpace"), ImGuiCond_FirstUseEver);
        if (KS::Dock::Begin(title)) {
            ImGui::TextUnformatted(title);
        }
        KS::Dock::End();
    }
    ImGui::End();
    ImGui::Render();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Only the dock layer's entry: other lines that open an entry become comments.
    std::string text = "[Docking][Data]\n";
    text.append(reinterpret_cast<const char*>(data), size);
    for (size_t at = 16; at < text.size(); ++at) {
        if (text[at] == '[' && text[at - 1] == '\n') {
            text[at] = ';';
        }
    }
    ImGuiContext* context = ImGui::CreateContext(&SharedAtlas());
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60.0f;
    KS::Dock::CreateContext();
    ImGui::LoadIniSettingsFromMemory(text.c_str(), text.size());
    Frame();
    Frame();
    const std::string saved = ImGui::SaveIniSettingsToMemory();
    ImGui::LoadIniSettingsFromMemory(saved.c_str(), saved.size());
    Frame();
    ImGui::DestroyContext(context);
    return 0;
}
