/*
 * Drives the global tool and selection commands against an editor root and checks the tool number,
 * the order of the selected IDs and the events they log. Tests on the main fixture start from an
 * empty scene, make objects through the root and address them by unique ID, since that is what the
 * commands take. Hooks and callbacks outlive a test, so the test that sets them also replaces
 * them. The last test runs the same commands while a project is being played, where they act on
 * the game's root instead of the editor's.
 */
#include "api/SelectionCommands.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "core/RootServices.h"
#include "editor/Editor.h"
#include "editor/SelectionManager.h"
#include "PlayedProjectFixture.h"
#include "online/AnalyticsManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/EditorTestRoot.h"
#include "support/RecordingAnalytics.h"
#include "support/StageInput.h"

namespace {

using KS::Editor;
using KS::GameObject;
using KS::Handle;

// At namespace scope because the hook that fills it is a lambda without captures. It keeps its
// content between tests, so a test clears it before installing the hook.
std::vector<std::string> sEditorEvents;

class SelectionCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mRoot.SelectEmptyScene()); }

    Handle<GameObject> Add(const char* name, const char* folder = "") const
    {
        Handle<GameObject> object = mRoot.AddObject(name, 0, 0);
        object->SetLayerPath(folder);
        return object;
    }
    static uint64_t ID(const Handle<GameObject>& object) { return object->GetUniqueID(); }
    static std::vector<uint64_t> Selected() { return EditorTestRoot::Selected(); }

    EditorTestRoot mRoot;
};

TEST_F(SelectionCommandsTest, EachToolCommandMakesItsToolCurrent)
{
    const struct {
        // The selection tool comes last so that its 0 is seen as a change from 4, and not as the
        // value the editor may have started with.
        void (*command)();
        int tool;
    } cases[] = {{SetRegionTool, 1}, {SetTextboxTool, 2}, {SetZoomTool, 3}, {SetMaskTool, 4}, {SetSelectionTool, 0}};
    for (const auto& test : cases) {
        test.command();
        EXPECT_EQ(test.tool, GetSelectedTool());
    }
}

TEST_F(SelectionCommandsTest, AToolThatFinishesHandsBackThroughTheLoggedSelectionCommand)
{
    sEditorEvents.clear();
    Editor::SetUsageEventHook([](const char* name) { sEditorEvents.emplace_back(name); });
    int toolChanges = 0;
    // The callback captures nothing, so it reaches the local counter through this static pointer.
    // The pointer dangles once the test returns, which is why the callback is set back to null
    // before that.
    static int* sChanges = nullptr;
    sChanges = &toolChanges;
    SetSelectedToolChangedCallback([] { ++*sChanges; });
    SetMaskTool();
    StageInput::Hold(KS::kKeyEscape);
    // The key has to be down while a frame runs, as the tool reacts to it during the frame and not
    // at the call to Hold.
    mRoot.RunFrames(1);
    StageInput::Let(KS::kKeyEscape);
    SetSelectedToolChangedCallback(nullptr);
    // Without this, events of later tests would still be appended to sEditorEvents.
    Editor::SetUsageEventHook(&KS::LogEventEditorOnly);
    EXPECT_EQ(0, GetSelectedTool());
    EXPECT_EQ(std::vector<std::string>{"Tool_set_selection"}, sEditorEvents);
    // One notification for the whole trip to the mask tool and back, although the current tool
    // changed twice.
    EXPECT_EQ(1, toolChanges);
}

TEST_F(SelectionCommandsTest, IndexesOutsideTheSelectionAndStaleEntriesGiveMinusOne)
{
    EXPECT_EQ(uint64_t(-1), GetSelectedID(0));
    Handle<GameObject> a = Add("A");
    AddSelected(ID(a));
    AddSelected(ID(a));
    EXPECT_EQ(1, GetSelectedCount()) << "added once";
    EXPECT_EQ(ID(a), GetSelectedID(0));
    EXPECT_EQ(uint64_t(-1), GetSelectedID(-1));
    EXPECT_EQ(uint64_t(-1), GetSelectedID(1));
    EXPECT_TRUE(IsSelected(ID(a)));

    // This ID names no object. The command leaves the selection as it was instead of clearing it
    // first.
    SetSelected(0xFFFFFFF0FFFFFFF0ull);
    EXPECT_EQ(std::vector<uint64_t>{ID(a)}, Selected()) << "an invalid id changes nothing";
    RemoveSelected(ID(a));
    EXPECT_EQ(0, GetSelectedCount());
    EXPECT_FALSE(IsSelected(ID(a)));
}

// A range and a collapse: the list commands select as the one-id commands
// would, each with one event.
TEST_F(SelectionCommandsTest, ListsAddAndRemoveInOrderUnderOneEventEach)
{
    Handle<GameObject> a = Add("A");
    Handle<GameObject> b = Add("B");
    Handle<GameObject> c = Add("C");
    Handle<GameObject> d = Add("D");
    Handle<GameObject> gone = Add("Gone");
    // The handle is still held and read after the removal, so the ID of an object outside the
    // scene can be offered to the list commands.
    mRoot.Scene()->RemoveObject(gone);
    SetSelected(ID(c));
    // Installed after SetSelected, so that call's event is not among those compared below.
    const Handle<RecordingAnalytics> events = RecordingAnalytics::Install(mRoot);
    // With c selected beforehand, a is appended, c is skipped, the removed object and the invalid
    // ID are skipped, b is appended, the second a is skipped and d is appended: c, a, b, d.
    const uint64_t added[] = {ID(a), ID(c), ID(gone), 0xFFFFFFF0FFFFFFF0ull, ID(b), ID(a), ID(d)};
    AddSelectedList(added, int(std::size(added)));
    const std::vector<uint64_t> all = {ID(c), ID(a), ID(b), ID(d)};
    EXPECT_EQ(all, Selected()) << "appended in order, each once, nothing out of the scene";
    EXPECT_TRUE(IsSelected(ID(d)));
    AddSelectedList(nullptr, 3);
    AddSelectedList(added, 0);
    EXPECT_EQ(all, Selected());

    // From c, a, b, d this takes out b and c. The removed object was not selected and the second b
    // is already gone, so neither has an effect.
    const uint64_t removed[] = {ID(b), ID(gone), ID(c), ID(b)};
    RemoveSelectedList(removed, int(std::size(removed)));
    EXPECT_EQ((std::vector<uint64_t>{ID(a), ID(d)}), Selected()) << "the others keep their order";
    EXPECT_FALSE(IsSelected(ID(b)));
    EXPECT_FALSE(IsSelected(ID(c)));
    // Three additions, because the null list and the list of length 0 log their event too, though
    // they select nothing.
    EXPECT_EQ((std::vector<std::string>{"Selection_add", "Selection_add", "Selection_add", "Selection_remove"}),
              events->Take());

    // Added again after leaving, each still once.
    AddSelectedList(added, int(std::size(added)));
    EXPECT_EQ((std::vector<uint64_t>{ID(a), ID(d), ID(c), ID(b)}), Selected());
    // Removing and adding again moves d from second place to the end, since an addition appends.
    RemoveSelected(ID(d));
    AddSelected(ID(d));
    EXPECT_EQ((std::vector<uint64_t>{ID(a), ID(c), ID(b), ID(d)}), Selected());
}

TEST_F(SelectionCommandsTest, ALongListTakesOnlyTheScenesObjectsWhereverTheOthersStand)
{
    // Longer than the look-ahead of a list's walk, with what is not a game
    // object of the scene at the start, in the middle and at the end.
    std::vector<Handle<GameObject>> objects;
    for (int i = 0; i < 40; ++i) {
        objects.push_back(Add("Object"));
    }
    Handle<GameObject> gone = Add("Gone");
    mRoot.Scene()->RemoveObject(gone);
    // The scene's own ID belongs to something that exists but is no game object; the others are an
    // object outside the scene, an ID that names nothing, and zero.
    const uint64_t others[] = {mRoot.Scene()->GetUniqueID(), ID(gone), 0xFFFFFFF0FFFFFFF0ull, 0};
    std::vector<uint64_t> ids(std::begin(others), std::end(others));
    std::vector<uint64_t> expected;
    for (size_t i = 0; i < objects.size(); ++i) {
        ids.push_back(ID(objects[i]));
        expected.push_back(ID(objects[i]));
        // Holds for i = 3, 10, 17, 24, 31 and 38. Each time the unusable IDs go in again, followed
        // by an object already listed (for i = 10 it is object 5), so skipping and duplicates are
        // both met in mid-list.
        if (i % 7 == 3) {
            ids.insert(ids.end(), std::begin(others), std::end(others));
            ids.push_back(ID(objects[i / 2]));
        }
    }
    ids.insert(ids.end(), std::begin(others), std::end(others));
    AddSelectedList(ids.data(), int(ids.size()));
    EXPECT_EQ(expected, Selected());
}

TEST_F(SelectionCommandsTest, ADeletedObjectKeptAliveByItsStepIsNotSelected)
{
    Handle<GameObject> a = Add("A");
    Handle<GameObject> b = Add("B");
    DeleteGameObject(ID(a));
    ASSERT_TRUE(a.Valid()) << "the deletion step keeps it";
    SetSelected(ID(a));
    EXPECT_EQ(0, GetSelectedCount());
    SetSelected(ID(b));
    AddSelected(ID(a));
    EXPECT_EQ(std::vector<uint64_t>{ID(b)}, Selected());
    DeleteGameObject(ID(b));
    EXPECT_EQ(0, GetSelectedCount()) << "a deletion takes its objects out of the selection at once";
}

TEST_F(SelectionCommandsTest, FolderTestsMatchWholeSegments)
{
    Handle<GameObject> a = Add("a", "A");
    Handle<GameObject> ab = Add("ab", "A/B");
    Handle<GameObject> aConcat = Add("aConcat", "AB");
    Handle<GameObject> c = Add("c", "C");
    EXPECT_FALSE(FolderContainsSelected("")) << "nothing selected";
    for (const Handle<GameObject>& object : {a, ab, aConcat, c}) {
        AddSelected(ID(object));
    }
    EXPECT_TRUE(FolderContainsSelected(""));
    EXPECT_TRUE(FolderContainsSelected("A/B"));
    EXPECT_FALSE(FolderContainsSelected("A/"));
    EXPECT_FALSE(FolderContainsSelected("D"));
    // Takes out "a" in "A" and "ab" in "A/B". "AB" begins with the same letter but is another
    // segment, so aConcat stays.
    DeselectInsideFolder("A");
    EXPECT_EQ((std::vector<uint64_t>{ID(aConcat), ID(c)}), Selected());

    KS::SelectionManager& selection = *mRoot.Root().Get<KS::SelectionManager>();
    Handle<GameObject> pivot = mRoot.AddObject("__Pivot", 500, 500);
    KS::Region square;
    // An 8 by 8 square around the pivot, far from the objects at the origin, gives the selection
    // by point something to hit at (500, 500).
    square.points = {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}};
    pivot->SetBounds(square);
    selection.SetSelection(KS::Vector2{500, 500});
    ASSERT_TRUE(selection.GetSelectedControl().Valid());
    DeselectInsideFolder("");
    EXPECT_EQ(0, GetSelectedCount());
    EXPECT_TRUE(selection.GetSelectedControl().Equal(pivot)) << "the control stays";
    // The control is held apart from the selected objects: emptying the root folder left it in
    // place, and this call drops it as well.
    ClearSelected();
    EXPECT_FALSE(selection.GetSelectedControl().Valid());
}

TEST_F(SelectionCommandsTest, ParentsOfSelectedObjectsAreFoundThroughTheHierarchy)
{
    Handle<GameObject> parent = Add("Parent");
    Handle<GameObject> child = mRoot.AddChild(parent, "Child", 0, 0);
    Handle<GameObject> grandchild = mRoot.AddChild(child, "Grandchild", 0, 0);
    SetSelected(ID(grandchild));
    EXPECT_TRUE(IsParentOfSelected(ID(parent)));
    EXPECT_TRUE(IsParentOfSelected(ID(child)));
    EXPECT_FALSE(IsParentOfSelected(ID(grandchild))) << "not its own parent";
    SetSelected(ID(parent));
    EXPECT_FALSE(IsParentOfSelected(ID(parent)));
}

TEST_F(SelectionCommandsTest, IdentitiesConvertBothWays)
{
    Handle<GameObject> object = Add("Object");
    EXPECT_EQ(object->GetIdentifier(), GetGameObjectPersistentID(ID(object)));
    EXPECT_EQ(ID(object), GetGameObjectUniqueID(object->GetIdentifier()));
    // No object has this identifier. Zero is the answer for "not found" in both directions.
    EXPECT_EQ(0u, GetGameObjectUniqueID(object->GetIdentifier() + 1));
    EXPECT_EQ(0u, GetGameObjectPersistentID(0));
}

class SelectionCommandsInGameTest : public PlayedProjectFixture {};

TEST_F(SelectionCommandsInGameTest, WhileAGameRunsThereIsNoToolAndTheGamesSelectionIsUsed)
{
    // Chosen before the game starts, so that the 1 read after Stop() shows that SetSelectionTool
    // during play did not reach the editor.
    SetRegionTool();
    Play();
    SetSelectionTool();
    // Read while the game's services are current; after Stop() the same calls answer for the
    // editor.
    const int tool = GetSelectedTool();
    const int32_t pool = KS::RootServices::Current().GetPool();
    Handle<GameObject> object(KS::ObjectTracker::GetInstance()->CreateObject<GameObject>(pool));
    // An object has to be in the scene to be selectable, so creating it in the game's pool is not
    // enough.
    KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current())->AddObject(object);
    SetSelected(object->GetUniqueID());
    const int count = GetSelectedCount();
    Stop();
    EXPECT_EQ(-1, tool);
    EXPECT_EQ(1, count);
    EXPECT_EQ(1, GetSelectedTool()) << "the editor's tool is left alone";
    EXPECT_EQ(0, GetSelectedCount());
}

} // namespace
