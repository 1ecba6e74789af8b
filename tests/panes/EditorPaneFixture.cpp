/*
 * Runs the editor's interface over a test root and offers the input steps pane tests share. The
 * constructor installs the function that makes up one driver frame, SetUp loads the sample's Start
 * scene and tells the editor about it, and the helpers then feed input and run frames so that its
 * effects are visible when they return.
 */
#include "EditorPaneFixture.h"

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "api/ObjectCommands.h"
#include "editor/UndoManager.h"
#include "panes/EditorPanes.h"
#include "widgets/WidgetServices.h"

namespace {

// Tall enough that the panes stacked in the right column show every row of the sample.
UITestDriver::Options TallDisplay()
{
    UITestDriver::Options options;
    options.DisplaySize = ImVec2(1280.0f, 1800.0f);
    return options;
}

} // namespace

EditorPaneFixture::EditorPaneFixture() : mDriver(TallDisplay())
{
    mEditor.SetPreferencesDirectory(mTemp.Path() + "/");
    mEditor.Initialize(KS::MakeEditorPane);
    KS::WidgetServices::SetEditorUI(&mEditor);
    // The root runs first, so the panes draw the state of this frame. Queued commands run after
    // EndFrame, outside the UI's frame, and the next root frame sees their results.
    mDriver.SetUI([this] {
        mRoot.RunFrames(1);
        mParameters = KS::EditorUIFrameParameters();
        mEditor.BeginFrame(mParameters);
        mEditor.Update(mParameters);
        mEditor.EndFrame();
        mEditor.RunQueuedCommands();
    });
}

EditorPaneFixture::~EditorPaneFixture()
{
    // Clears the global pointer before the member mEditor is destroyed, so it never outlives the
    // editor.
    KS::WidgetServices::SetEditorUI(nullptr);
}

void EditorPaneFixture::SetUp()
{
    // The editor font, which the text box tool draws with.
    SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
    const std::string project = KS_SAMPLE_PROJECT;
    ASSERT_TRUE(mRoot.LoadProject(project + "/Sample.ksp"));
    ASSERT_TRUE(mRoot.LoadScene(project + "/Start.sne"));
    mEditor.NotifyProjectLoaded();
    mEditor.InitializePreferences();
    mEditor.SceneWasLoaded();
    mDriver.Frames(3);
}

void EditorPaneFixture::Show(int index)
{
    mDriver.MakeCurrent();
    mEditor.Window_Show(index);
    mDriver.Frames(3);
    KS::Pane* pane = mEditor.GetStaticPane(index);
    ImRect tab;
    // A shown pane can still be hidden behind another tab of its dock, so its tab is clicked when
    // there is one.
    if (!pane->IsVisible() && mDriver.FindTabRect(pane->GetTitle(), &tab)) {
        mDriver.Click(UITestDriver::Centre(tab));
        mDriver.Frames(2);
    }
    ASSERT_TRUE(pane->IsVisible());
}

uint64_t EditorPaneFixture::IdOf(const char* name) const
{
    // At least one object must have the name, since front() needs a non-empty list. With several,
    // the first is taken.
    return mRoot.IdsOfObjectsNamed({name}).front();
}

int EditorPaneFixture::UndoDepth() const
{
    return mRoot.Undo().GetCheckpointCount();
}

void EditorPaneFixture::RenameElsewhere(uint64_t id, const char* name)
{
    ObjectInfo info;
    // Reads the current description first, so the update changes the name and hands the other
    // fields back as they were.
    DescribeObject(&info, id);
    info.name = name;
    UpdateObjectInfo(id, info);
    mDriver.Frames(2);
}

void EditorPaneFixture::Press(ImGuiKey key)
{
    mDriver.KeyDown(key);
    mDriver.Frame();
    mDriver.KeyUp(key);
    mDriver.Frame();
}

void EditorPaneFixture::TypeOver(const char* text)
{
    mDriver.Modifiers(true, false, false, false);
    Press(ImGuiKey_A);
    mDriver.Modifiers(false, false, false, false);
    // Backspace empties the field before typing, so an empty text clears it.
    Press(ImGuiKey_Backspace);
    mDriver.Text(text);
    mDriver.Frame();
    Press(ImGuiKey_Enter);
    mDriver.Frames(2);
}

void EditorPaneFixture::RightClick(ImVec2 at)
{
    mDriver.Click(at, 1);
    mDriver.Frame();
}
