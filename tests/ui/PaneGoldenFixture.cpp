/*
 * Draws one editor pane through the real UI renderer so that its pixels can be compared with a
 * golden image. SetUp readies the shell and the theme on top of the base fixture, a test then
 * fills mPane, and Draw runs frames of that pane stretched over the target. Images take a side
 * path: the shell gets a plain function as its loading hook, which reaches the renderer through a
 * file-level pointer that TearDown clears.
 */
#include "ui/PaneGoldenFixture.h"

#include <imgui_internal.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "KSBuildPaths.h"
#include "assets/ImageDecoder.h"
#include "shell/EditorTheme.h"
#include "ui/ImGui_BgFX.h"

namespace {

// The renderer the resident images go to: a hook takes no state of its own.
KS::ImGui_BgFX* sRenderer = nullptr;

KS::TextureRecord LoadImage(const char* name, int, int)
{
    std::ifstream in(std::string(KS_EDITOR_IMAGE_DIR "/") + name, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const KS::ImageDecoder::Result image = KS::ImageDecoder::Decode(bytes.data(), bytes.size());
    KS::TextureRecord texture;
    // A failed decode marks the test as failed but does not stop it; the shell gets an empty
    // record.
    if (image.pixels == nullptr) {
        ADD_FAILURE() << "the editor image " << name << " did not load";
        return texture;
    }
    texture.handle = sRenderer->CreateImageTexture(image.pixels, image.width, image.height);
    texture.width = image.width;
    texture.height = image.height;
    // The pixels belong to this function once decoded, and are freed after the texture is made
    // from them.
    std::free(image.pixels);
    return texture;
}

} // namespace

void PaneGoldenFixture::SetUp()
{
    EditorUIRendererFixture::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    Editor().NotifyProjectLoaded();
    Editor().InitializePreferences();
    KS::EditorTheme::Apply(Dark());
}

void PaneGoldenFixture::TearDown()
{
    // The pane goes first, while the shell and renderer it was drawn with are still up.
    mPane.reset();
    sRenderer = nullptr;
    EditorUIRendererFixture::TearDown();
}

void PaneGoldenFixture::Draw(int frames)
{
    for (int frame = 0; frame < frames; ++frame) {
        UIFrame([&] {
            Root().RunFrames(1);
            // No window has this name until the pane has begun once, so Draw(1) would show it at
            // its own place and size.
            if (ImGui::FindWindowByName(mPane->GetTitle()) != nullptr) {
                ImGui::SetWindowPos(mPane->GetTitle(), ImVec2(0.0f, 0.0f));
                ImGui::SetWindowSize(mPane->GetTitle(), ImVec2(float(mWidth), float(mHeight)));
            }
            // Read once before the pane runs, so that Begin and End of the host window stay paired
            // even if the pane closes itself in between.
            const bool popup = mPane->IsPopup();
            if (popup) {
                ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
                ImGui::SetNextWindowSize(ImVec2(float(mWidth), float(mHeight)));
                ImGui::Begin("##PaneGoldenHost", nullptr, ImGuiWindowFlags_NoDecoration);
            }
            KS::EditorUIFrameParameters parameters;
            mPane->BeginPane(parameters);
            mPane->UpdatePane(parameters);
            mPane->EndPane(parameters);
            if (popup) {
                ImGui::End();
            }
        });
    }
}

void PaneGoldenFixture::LoadResidentImages()
{
    sRenderer = &mUI;
    Editor().Hooks().loadTexture = &LoadImage;
    Editor().UpdateResidentTextures();
}
