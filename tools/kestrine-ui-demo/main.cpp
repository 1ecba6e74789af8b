// kestrine-ui-demo: a window showing the editor's immediate-mode UI drawn by
// its renderer, with every font slot, icons, CJK fallback text and a few
// widgets, or with --page kit the editor's widget kit in the light or the
// dark theme. --screenshot draws the last frame into an image as well.
#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "graphics/GraphicsDevice.h"
#include "platform/FileSystem_Base.h"
#include "platform/FontLocator.h"
#include "platform/PngImageWriter.h"
#include "platform/SDLWindowContext.h"
#include "render/RenderSystem_Base.h"
#include "shell/EditorTheme.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/WidgetGallery.h"

namespace {

using KS::ImGui_BgFX;
using Font = ImGui_BgFX::Font;

// ParseArguments overwrites only the fields whose options appear, so these initializers are the
// defaults. The usage text repeats them and has to change with them.
struct Options {
    int frames = 0;  // 0: until the window closes
    std::string screenshot;
    int width = 960;
    int height = 600;
    bool kit = false;  // the widget kit's page instead of the renderer's
    bool dark = false;
};

void PrintUsage()
{
    std::printf("usage: kestrine-ui-demo [options]\n"
                "  --frames N         stop after N frames (default: when the window closes)\n"
                "  --screenshot PATH  write the last frame as a PNG image\n"
                "  --size WxH         window size in pixels (default 960x600)\n"
                "  --page demo|kit    the renderer's page or the widget kit's (default demo)\n"
                "  --theme light|dark the widget kit's theme (default light)\n"
                "  --help             print this text\n");
}

// Walks argv once, moving index past each value it consumes; when an option is repeated, the later
// one wins. A false return comes after a message on stderr and becomes exit status 2 in main,
// while --help ends the process from in here.
bool ParseArguments(int argc, char** argv, Options& options)
{
    for (int index = 1; index < argc; ++index) {
        std::string argument = argv[index];
        // Guards every read of argv[index + 1]. An option that needs a value but stands last
        // matches no branch and is reported as a bad argument.
        bool hasValue = index + 1 < argc;
        if (argument == "--help" || argument == "-h") {
            PrintUsage();
            std::exit(0);
        } else if (argument == "--frames" && hasValue) {
            options.frames = std::atoi(argv[++index]);
        } else if (argument == "--screenshot" && hasValue) {
            options.screenshot = argv[++index];
        } else if (argument == "--page" && hasValue && (std::strcmp(argv[index + 1], "demo") == 0 ||
                                                         std::strcmp(argv[index + 1], "kit") == 0)) {
            options.kit = std::strcmp(argv[++index], "kit") == 0;
        } else if (argument == "--theme" && hasValue && (std::strcmp(argv[index + 1], "light") == 0 ||
                                                          std::strcmp(argv[index + 1], "dark") == 0)) {
            options.dark = std::strcmp(argv[++index], "dark") == 0;
        } else if (argument == "--size" && hasValue &&
                   std::sscanf(argv[++index], "%dx%d", &options.width, &options.height) == 2) {
            continue;
        } else {
            std::fprintf(stderr, "kestrine-ui-demo: bad argument '%s' (see --help)\n", argument.c_str());
            return false;
        }
    }
    if (options.frames < 0 || options.width < 64 || options.height < 64 || options.width > 8192 ||
        options.height > 8192) {
        std::fprintf(stderr, "kestrine-ui-demo: frames must be positive and the size between 64 and 8192\n");
        return false;
    }
    // With a frame count of 0 no frame would count as the last one in main, and the image would
    // never be written, so a screenshot run gets a finite length.
    if (!options.screenshot.empty() && options.frames == 0) {
        options.frames = 3;
    }
    return true;
}

// The system's fonts for Chinese, Japanese and Korean, each file once.
void LoadCJKFallbacks(ImGui_BgFX& ui)
{
    // One sample character per script: a Chinese ideograph, a Japanese hiragana and a Korean
    // Hangul syllable.
    const uint32_t probes[] = {0x4E2D, 0x3042, 0xD55C};
    std::set<std::string> loaded;
    for (uint32_t probe : probes) {
        std::string path = KS::FontLocator::FindCovering("sans-serif", probe);
        // insert().second is false for a path already in the set, so a single font that covers all
        // three probes is loaded once. An empty path skips the probe.
        if (!path.empty() && loaded.insert(path).second) {
            ui.LoadFallbackFontFromFile(path.c_str(), ui.GetCJKRelativeScale());
        }
    }
}

// Runs between ui.BeginFrame and ui.EndFrame. ImGui doesn't store the widgets' values, so they're
// static here to survive from one frame to the next. Every font push needs its PopFont before End.
void DemoWindow(ImGui_BgFX& ui, int frame)
{
    static bool visible = true;
    static float volume = 0.6f;
    static float tint[3] = {0.95f, 0.55f, 0.2f};
    static int choice = 1;
    // Position and size are applied only the first time, so the user can move and resize the
    // window afterwards.
    ImGui::SetNextWindowPos(ImVec2(20, 20), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(440, 520), ImGuiCond_Once);
    ImGui::Begin("Kestrine UI");
    ui.PushFont(Font::Large);
    // A \x escape swallows all hex digits that follow it, so the space after the icon bytes also
    // keeps the label's text out of the escape.
    ImGui::Text("\xef\x80\x95  Start scene");  // house icon
    ImGui::PopFont();
    ImGui::Text("Text slot with merged icons: \xef\x80\x93 \xef\x80\x8c \xef\x81\x8b \xef\x80\x84");
    ImGui::Text("CJK fallback: \xe4\xb8\xad\xe6\x96\x87 \xe3\x81\x82\xe3\x81\x84\xe3\x81\x86");
    ui.PushFont(Font::Monospace);
    ImGui::Text("monospace: frame = %05d", frame);
    ImGui::PopFont();
    ui.PushFont(Font::Small);
    ImGui::Text("Small regular face at 12 pixels");
    ImGui::PopFont();
    ui.PushFont(Font::SmallBold);
    ImGui::Text("Small bold face at 12 pixels");
    ImGui::PopFont();
    ui.PushFontScaled(Font::Regular, 1.5f);
    ImGui::Text("Regular face scaled by 1.5");
    ImGui::PopFont();
    ImGui::Separator();
    ImGui::Checkbox("Visible", &visible);
    ImGui::SameLine();
    ImGui::Button("\xef\x81\x8b Play");
    ImGui::SliderFloat("Volume", &volume, 0.0f, 1.0f);
    ImGui::ColorEdit3("Tint", tint);
    // Combo expects each item to end in a null and the list in one more, which the literal's own
    // terminator supplies. A choice of 1 shows "Actors".
    ImGui::Combo("Layer", &choice, "Background\0Actors\0Foreground\0");
    // Fills over 120 frames and starts again: frame 0 gives 0.0, frame 119 gives 1.0, frame 120
    // gives 0.0.
    ImGui::ProgressBar(float(frame % 120) / 119.0f);
    ui.PushFont(Font::Icons);
    ImGui::Text("\xef\x80\x88 \xef\x80\x95 \xef\x80\x93 \xef\x80\xbe \xef\x81\x84");
    ImGui::PopFont();
    ImGui::End();
}

// Reads the target's texture back, turns it the right way up and writes a PNG. The target must be
// RGBA8 and exactly width by height, since the buffer is sized from these at four bytes per pixel.
bool WriteScreenshot(gfx::GraphicsDevice& device, gfx::FrameBufferHandle target, int width, int height,
                     const std::string& path)
{
    std::vector<uint8_t> bottomUp(size_t(width) * height * 4);
    uint32_t ready = device.ReadTexture(device.GetTexture(target), bottomUp.data());
    // ReadTexture returns the frame number at which the pixels are available, or 0 on failure. The
    // buffer is used only once Frame() has reached that number.
    if (ready == 0 || device.Frame() < ready) {
        return false;
    }
    std::vector<uint8_t> rows(bottomUp.size());
    const size_t rowBytes = size_t(width) * 4;
    for (int row = 0; row < height; ++row) {
        // The image is read bottom row first, so rows are copied in reverse: at height 600, output
        // row 0 comes from source row 599.
        std::memcpy(rows.data() + row * rowBytes, bottomUp.data() + (height - 1 - row) * rowBytes, rowBytes);
    }
    std::string error;
    if (!KS::PngImageWriter::Write(path, rows.data(), width, height, error)) {
        std::fprintf(stderr, "kestrine-ui-demo: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        return 2;
    }
    std::string error;
    std::unique_ptr<KS::SDLWindowContext> window =
        KS::SDLWindowContext::Create("Kestrine UI demo", options.width, options.height, error);
    if (window == nullptr) {
        std::fprintf(stderr, "kestrine-ui-demo: %s\n", error.c_str());
        return 1;
    }
    KS::gFileSystem->SetSearchDirectory(KS_EDITOR_RESOURCE_DIR);
    KS::RenderSystem_Base render;
    KS::gRenderSystem = &render;
    if (!render.Initialize(window.get(), options.width, options.height)) {
        return 1;
    }
    ImGui_BgFX& ui = KS::g_ImGUIContext;
    if (!ui.Initialize(1.0f)) {
        render.Shutdown();
        return 1;
    }
    LoadCJKFallbacks(ui);
    ui.AddIconsToFonts();
    if (options.kit) {
        KS::EditorTheme::Apply(options.dark);
    }
    // Lives outside the loop so that one gallery serves all frames. It's drawn only on the kit
    // page.
    KS::WidgetGallery gallery(options.dark ? KS::WidgetGallery::kAutoCompleteCombo : KS::WidgetGallery::kModernCombo);

    gfx::GraphicsDevice& device = render.GetDevice();
    gfx::FrameBufferHandle capture;
    int status = 0;
    for (int frame = 0; options.frames == 0 || frame < options.frames; ++frame) {
        if (!window->PumpEvents()) {
            break;
        }
        int width = 0, height = 0;
        // Asked anew each frame, so the UI and the capture follow the window's current size, not
        // the one requested in the options.
        window->GetDrawableSize(width, height);
        // Never true when frames is 0, as frame + 1 starts at 1. With 3 frames, it's true at frame
        // 2.
        bool last = frame + 1 == options.frames;
        render.BeginFrame(false);
        ui.BeginFrame(width, height, 0);
        if (options.kit) {
            gallery.Draw(20, 20, !options.dark);
        } else {
            DemoWindow(ui, frame);
        }
        ui.EndFrame();
        // The last frame of a screenshot run goes into an image of the window's size as well.
        if (last && !options.screenshot.empty()) {
            capture = device.CreateFrameBuffer(uint16_t(width), uint16_t(height), gfx::TextureFormat::RGBA8,
                                               gfx::kSamplerClamp);
            // View 0 has to be redirected before render.EndFrame() for this frame's drawing to
            // land in the capture.
            device.SetViewFrameBuffer(0, capture);
        } else {
            device.SetViewFrameBuffer(0, gfx::FrameBufferHandle());
        }
        render.EndFrame();
        // The handle becomes valid only in the last frame, so this runs at most once, and the
        // frame buffer is destroyed whether or not the write succeeded.
        if (capture.Valid()) {
            status = WriteScreenshot(device, capture, width, height, options.screenshot) ? 0 : 1;
            device.Destroy(capture);
        }
    }
    // Takes things down in reverse order of setup, the UI before the renderer that draws it.
    ui.Shutdown();
    render.Shutdown();
    // The global points at a local of main, so it's cleared before that object goes out of scope.
    KS::gRenderSystem = nullptr;
    return status;
}
