/*
 * Sets up the whole editor UI on the renderer fixture, with the sample project and, if mScene is
 * set, one of its scenes. TearDown goes the other way: the widgets let go of the editor before it
 * is destroyed, and the root outlives it.
 */
#include "ui/EditorUIRendererFixture.h"

#include <imgui.h>

#include <string>

#include "KSBuildPaths.h"
#include "shell/Dock.h"
#include "shell/EditorTheme.h"
#include "widgets/EditField.h"
#include "widgets/WidgetServices.h"

void EditorUIRendererFixture::SetUp()
{
    UIRendererFixture::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    mUI.AddIconsToFonts();
    // A fixed step makes animations reach the same state in each run.
    mUI.SetFixedDeltaTime(1.0 / 60.0);
    KS::Dock::CreateContext();
    // Keeps ImGui from loading or saving window layouts, which would carry over between runs.
    ImGui::GetIO().IniFilename = nullptr;
    KS::EditField::Reset();
    // After the render system's set-up, whose root would be current otherwise.
    mRootHolder = std::make_unique<EditorTestRoot>();
    mEditorHolder = std::make_unique<KS::EditorUI>();
    const std::string project = KS_SAMPLE_PROJECT;
    ASSERT_TRUE(Root().LoadProject(project + "/Sample.ksp"));
    if (mScene != nullptr)
        ASSERT_TRUE(Root().LoadScene(project + "/" + mScene));
    Editor().SetPreferencesDirectory(mTemp.Path() + "/");
    Editor().Initialize();
    KS::WidgetServices::SetEditorUI(&Editor());
}

void EditorUIRendererFixture::TearDown()
{
    if (mEditorHolder != nullptr) {
        KS::WidgetServices::SetEditorUI(nullptr);
        mEditorHolder.reset();
    }
    mRootHolder.reset();
    KS::EditorTheme::Apply(false);
    UIRendererFixture::TearDown();
}
