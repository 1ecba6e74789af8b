/*
 * Hosts the whole editor UI for pane tests and finds drawn items so that input can be aimed at
 * them. The constructor sets up the frame function, and Open loads a scene from mProject, which
 * CopySample may redirect beforehand. IdIn computes an item's ImGui id, FindItem turns an id into
 * a screen rectangle, and the typing helpers click that rectangle and send keys. These steps run
 * driver frames, so the UI moves on while a test looks for something.
 */
#include "EditorPanesFixture.h"

#include <memory>

#include "KSBuildPaths.h"
#include "panes/EditorPanes.h"
#include "panes/InspectorPane.h"
#include "panes/StagePane.h"
#include "platform/FileDescription.h"
#include "platform/FolderDescription.h"
#include "shell/MainMenu.h"
#include "widgets/EditField.h"
#include "widgets/WidgetServices.h"

namespace KS {

namespace {

// Fills the listing depth first. Paths are relative to the top folder at every level, and folders
// end in a slash: a file door.wav in Sounds is listed as "Sounds/door.wav" and its folder as
// "Sounds/".
void ListFolder(const std::filesystem::path& folder, const std::filesystem::path& top, FolderDescription& into)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string relative = std::filesystem::relative(entry.path(), top).generic_string();
        std::unique_ptr<DirectoryItem> item;
        if (entry.is_directory()) {
            auto sub = std::make_unique<FolderDescription>();
            sub->relativePath = relative + "/";
            sub->fullPath = entry.path().string() + "/";
            ListFolder(entry.path(), top, *sub);
            // Moving the pointer leaves the folder at its address, so the parent pointers its
            // children already hold stay valid.
            item = std::move(sub);
        } else {
            auto file = std::make_unique<FileDescription>();
            file->relativePath = relative;
            file->fullPath = entry.path().string();
            // Stored without the dot, so ".wav" becomes "wav".
            file->extension = entry.path().extension().string().substr(1);
            item = std::move(file);
        }
        item->name = entry.path().filename().string();
        item->parent = &into;
        into.children.push_back(std::move(item));
    }
    // A directory iterator returns entries in no fixed order; sorting makes the listing
    // repeatable.
    into.SortItems();
}

} // namespace

EditorPanesFixture::EditorPanesFixture() : mProject(KS_SAMPLE_PROJECT)
{
    EditField::Reset();
    mEditor.SetPreferencesDirectory(mFolder.string() + "/");
    mEditor.Initialize(MakeEditorPane);
    WidgetServices::SetEditorUI(&mEditor);
    mDriver.SetUI([this] {
        // What the last frame's menus and shortcuts asked for, as the client runs it between frames.
        mEditor.RunQueuedCommands();
        if (mBeforeRootFrame) {
            mBeforeRootFrame();
        }
        // With mRunRoot off, the UI still draws while the root stands still.
        if (mRunRoot) {
            mRoot.RunFrames(1);
        }
        mParameters = EditorUIFrameParameters();
        mEditor.BeginFrame(mParameters);
        mEditor.Update(mParameters);
        // Called between Update and EndFrame, since ImGui windows can only be submitted inside a
        // frame.
        if (mOverlay) {
            mOverlay();
        }
        mEditor.EndFrame();
    });
}

EditorPanesFixture::~EditorPanesFixture()
{
    // Shutdown runs while this driver is current and the widgets can still reach the editor; the
    // global pointer is cleared after that.
    mDriver.MakeCurrent();
    mEditor.Shutdown();
    WidgetServices::SetEditorUI(nullptr);
}

void EditorPanesFixture::Open(const char* scene)
{
    ASSERT_TRUE(mRoot.LoadProject(mProject + "/Sample.ksp"));
    ASSERT_TRUE(mRoot.LoadScene(mProject + "/" + scene));
    mEditor.NotifyProjectLoaded();
    mEditor.InitializePreferences();
    mDriver.Frames(3);
}

void EditorPanesFixture::CopySample()
{
    // Open reads mProject when it loads, so copying later would leave the loaded project on the
    // original folder.
    const std::filesystem::path copy = mFolder / "Sample";
    std::filesystem::copy(mProject, copy, std::filesystem::copy_options::recursive);
    mProject = copy.string();
}

void EditorPanesFixture::ListSample()
{
    FolderDescription& listing = mEditor.GetProjectListing();
    // Emptied first, so calling this again replaces the listing and does not double it.
    listing.Reset();
    listing.fullPath = mProject + "/";
    ListFolder(mProject, mProject, listing);
}

StagePane& EditorPanesFixture::Stage()
{
    return *dynamic_cast<StagePane*>(mEditor.GetStaticPane(kStagePane));
}

InspectorPane& EditorPanesFixture::Inspector()
{
    return *dynamic_cast<InspectorPane*>(mEditor.GetStaticPane(kInspectorPane));
}

ImGuiID EditorPanesFixture::IdIn(const char* window, std::initializer_list<const char*> path)
{
    // Follows ImGui's ID stack: the window's name is hashed, and each result seeds the next hash.
    // The path {"a", "b"} gives the id of "b" inside the scope "a". Integer scopes are hashed from
    // their bytes and can't be given here.
    ImGuiID id = ImHashStr(window);
    for (const char* part : path) {
        id = ImHashStr(part, 0, id);
    }
    return id;
}

bool EditorPanesFixture::FindItem(const char* window, ImGuiID id, ImRect* rect, bool scrolled)
{
    ImGuiWindow* found = mDriver.FindWindow(window);
    if (found == nullptr) {
        return false;
    }
    // ImGui keeps the rectangle of the item with keyboard focus.
    ImGuiContext& g = *mDriver.Context();
    // Making the item the keyboard focus before the frame has ImGui record its rectangle if it is
    // drawn. NavIdIsAlive tells afterwards whether the id was submitted, and a changed NavId means
    // the focus went elsewhere.
    g.NavId = id;
    g.NavWindow = found;
    g.NavLayer = ImGuiNavLayer_Main;
    g.NavDisableHighlight = true;
    mDriver.Frame();
    found = mDriver.FindWindow(window);
    if (!g.NavIdIsAlive || found == nullptr || g.NavId != id) {
        return false;
    }
    // The recorded rectangle is relative to the start of the window's contents, so that origin is
    // added to get screen coordinates.
    const ImRect relative = found->NavRectRel[ImGuiNavLayer_Main];
    const ImVec2 origin = found->DC.CursorStartPos;
    *rect = ImRect(ImVec2(relative.Min.x + origin.x, relative.Min.y + origin.y),
                   ImVec2(relative.Max.x + origin.x, relative.Max.y + origin.y));
    // The scrolled flag limits the search to one retry; an item larger than the window would never
    // fit and would recurse without end.
    if (found->InnerClipRect.Contains(*rect) || scrolled) {
        return true;
    }
    // Out of sight: scrolled to the middle of the window, then found again.
    found->ScrollTarget.y = found->Scroll.y + rect->GetCenter().y - found->InnerClipRect.GetCenter().y;
    // A ratio of 0 makes the target the new scroll offset itself. With a scroll of 100, the item's
    // centre at 900 and the window's middle at 400, the target is 600, which brings the item to
    // 400 unless the scroll range ends first.
    found->ScrollTargetCenterRatio.y = 0.0f;
    mDriver.Frames(2);
    return FindItem(window, id, rect, true);
}

void EditorPanesFixture::Press(ImGuiKey key, bool ctrl)
{
    // The modifier is held for the whole frame of the key press, so ImGui sees the two together.
    mDriver.Modifiers(ctrl, false, false, false);
    mDriver.KeyDown(key);
    mDriver.Frame();
    mDriver.KeyUp(key);
    mDriver.Modifiers(false, false, false, false);
    mDriver.Frame();
}

void EditorPanesFixture::PressShortcut(char letter, bool shift)
{
    mDriver.PressChord(MainMenu::KeyIndexOf(letter), true, shift);
    mDriver.Frame();
}

void EditorPanesFixture::TypeInto(const ImRect& field, const char* text)
{
    mDriver.Click(field.GetCenter());
    Press(ImGuiKey_A, true);
    mDriver.Text(text);
    mDriver.Frame();
    Press(ImGuiKey_Enter);
    mDriver.Frames(2);
}

void EditorPanesFixture::TypeNumber(const ImRect& field, const char* text)
{
    mDriver.Modifiers(true, false, false, false);
    mDriver.Click(field.GetCenter());
    // Ctrl is released before typing, because ImGui text fields ignore characters while it is
    // held.
    mDriver.Modifiers(false, false, false, false);
    Press(ImGuiKey_A, true);
    mDriver.Text(text);
    mDriver.Frame();
    Press(ImGuiKey_Enter);
    mDriver.Frames(2);
}

} // namespace KS
