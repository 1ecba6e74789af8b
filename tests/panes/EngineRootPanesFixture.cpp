/*
 * Runs the editor UI over the engine's own root, with an engine frame before each UI frame. SetUp
 * loads the sample project and an empty scene before the editor starts.
 */
#include "EngineRootPanesFixture.h"

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "panes/EditorPanes.h"
#include "widgets/EditField.h"
#include "widgets/WidgetServices.h"

namespace KS {

void EngineRootPanesFixture::SetUp()
{
    ASSERT_TRUE(LoadProject(KS_SAMPLE_PROJECT "/Sample.ksp"));
    SetFixedDelta(1.0f / 30.0f);
    NewScene();
    EditField::Reset();
    mEditor.SetPreferencesDirectory(mFolder.Path() + "/");
    mEditor.SetLocalDataFolder(mFolder.Path());
    mEditor.Initialize(MakeEditorPane);
    WidgetServices::SetEditorUI(&mEditor);
    mDriver.SetUI([this] {
        RunFrame();
        EditorUIFrameParameters parameters;
        mEditor.BeginFrame(parameters);
        mEditor.Update(parameters);
        mEditor.EndFrame();
    });
    mEditor.NotifyProjectLoaded();
    mEditor.InitializePreferences();
    mDriver.Frames(3);
}

void EngineRootPanesFixture::TearDown()
{
    // The editor shuts down while the engine still exists; DisposeEngine comes last.
    mDriver.MakeCurrent();
    mEditor.Shutdown();
    WidgetServices::SetEditorUI(nullptr);
    DisposeEngine();
}

} // namespace KS
