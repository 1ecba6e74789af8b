// "layout.ini" as the editor reads it: through the sanitizer into a fresh
// ImGui context, starting with the dock layer's entry; laid out and drawn for
// two frames with four windows, then written and read again.
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "shell/Dock.h"
#include "shell/DockLayoutText.h"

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
    std::string raw = "[Docking][Data]\n";
    raw.append(reinterpret_cast<const char*>(data), size);
    const std::string text = KS::Dock::DockLayoutText::Sanitize(raw);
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
