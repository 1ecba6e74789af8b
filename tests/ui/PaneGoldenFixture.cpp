#include "ui/PaneGoldenFixture.h"

#include <imgui_internal.h>

#include "shell/EditorTheme.h"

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
    mPane.reset();
    EditorUIRendererFixture::TearDown();
}

void PaneGoldenFixture::Draw(int frames)
{
    for (int frame = 0; frame < frames; ++frame) {
        UIFrame([&] {
            Root().RunFrames(1);
            if (ImGui::FindWindowByName(mPane->GetTitle()) != nullptr) {
                ImGui::SetWindowPos(mPane->GetTitle(), ImVec2(0.0f, 0.0f));
                ImGui::SetWindowSize(mPane->GetTitle(), ImVec2(float(mWidth), float(mHeight)));
            }
            KS::EditorUIFrameParameters parameters;
            mPane->BeginPane(parameters);
            mPane->UpdatePane(parameters);
            mPane->EndPane(parameters);
        });
    }
}
