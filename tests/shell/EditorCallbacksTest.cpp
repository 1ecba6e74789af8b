/*
 * Checks the calls that run between the engine, the editor shell and the client. Engine events
 * reach the shell through the functions in HostCallbacks::Current(), and the shell passes some of
 * them on to the client's hooks, which here only record what they were told. The fixture installs
 * the hooks, starts the editor and draws two frames, so a test resets the log or counter it uses
 * before the step it measures. The UI driver then supplies frames and clicks, and the tests read
 * the result from the log, the panes or the drawn windows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <utility>
#include <vector>

#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "core/DebugManager.h"
#include "core/HostCallbacks.h"
#include "editor/Editor.h"
#include "scene/GameObject.h"
#include "shell/EditorShellFixture.h"
#include "shell/ProgressBar.h"
#include "support/EditorTestRoot.h"

namespace KS {
namespace {

// What the client's hooks were told.
struct HookLog {
    int dirtyChecks = 0;
    std::vector<std::pair<std::string, bool>> undoNames;  // the undo name, and whether a redo name came
};
// Kept at file level so that hooks without captures can reach it. The fixture's constructor
// replaces it, so counts do not carry over from one test to the next.
HookLog sHooks;

// A popup pane of the test: a text field, and the keyboard taken while asked.
class KeyboardPane : public Pane {
public:
    KeyboardPane() : Pane("Keys", 0, true) {}
    void BeginPane(const EditorUIFrameParameters&) override { ImGui::Begin(GetTitle()); }
    void UpdatePane(EditorUIFrameParameters&) override
    {
        ImGui::InputText("Field", mText, sizeof mText);
        if (mCapture) {
            mEditor->SetPaneCapturesKeyboard();
        }
    }

    // Must be set before mCapture is turned on, since UpdatePane calls through it without a check.
    EditorUI* mEditor = nullptr;
    bool mCapture = false;
    char mText[32] = {};
};

class EditorCallbacksTest : public EditorShellFixture {
protected:
    EditorCallbacksTest()
    {
        sHooks = HookLog();
        mEditor.Hooks().updateSceneDirty = [] { ++sHooks.dirtyChecks; };
        mEditor.Hooks().undoChanged = [](const char* undo, const char* redo) {
            // A string cannot be built from a null pointer, so a missing undo name is logged as
            // "(none)". The text is copied, and of the redo name only its presence is kept.
            sHooks.undoNames.emplace_back(undo != nullptr ? undo : "(none)", redo != nullptr);
        };
        StartEditor(false);
        mDriver.Frames(2);
    }

    // The engine's own question, as its editing keys ask it.
    static bool EngineSeesTextInput()
    {
        // The callback is looked up at each call, so a change of callbacks is noticed. A missing
        // one counts as no text input.
        HostCallbacks::IsTextInputActive ask = HostCallbacks::Current()->isTextInputActive;
        return ask != nullptr && ask();
    }

    // The cast is unchecked: the pane at kProgressPane has to be a ProgressBar.
    ProgressBar& Progress() { return static_cast<ProgressBar&>(PaneAt(kProgressPane)); }
    Editor& EngineEditor() { return *mRoot.Root().Get<Editor>(); }

    EditorTestRoot mRoot;
};

TEST_F(EditorCallbacksTest, EveryUndoStepReachesTheHookWithItsNameAndNoRedo)
{
    ASSERT_TRUE(mRoot.SelectEmptyScene());
    Handle<GameObject> hero = mRoot.AddObject("Hero", 0.0f, 0.0f);
    // Building the scene may log steps of its own, so the log is emptied to leave just the two
    // edits below.
    sHooks.undoNames.clear();
    ::ObjectInfo info{};
    // The description is filled from the object first, so that each update differs from it in one
    // field only and gets that field's undo name.
    DescribeObject(&info, hero->GetUniqueID());
    info.name = "Knight";
    UpdateObjectInfo(hero->GetUniqueID(), info);
    // Closes the first step, so that the move becomes a step of its own and does not join the
    // renaming.
    CloseUndoCheckpoint();
    info.x = 40.0f;
    UpdateObjectInfo(hero->GetUniqueID(), info);

    const std::vector<std::pair<std::string, bool>> expected = {{"Change Name", false}, {"Change Position", false}};
    EXPECT_EQ(sHooks.undoNames, expected);
    // The shell keeps its own copies: the engine's text lasts only for the call.
    ASSERT_NE(mEditor.GetLastUndoName(), nullptr);
    EXPECT_STREQ(mEditor.GetLastUndoName(), "Change Position");
    EXPECT_EQ(mEditor.GetLastRedoName(), nullptr);
}

TEST_F(EditorCallbacksTest, SceneAndObjectListChangesAskForTheDirtyMarkOnlyWhileNoGameRuns)
{
    ASSERT_TRUE(mRoot.SelectEmptyScene());
    sHooks.dirtyChecks = 0;
    EngineEditor().RefreshUI();
    ASSERT_NE(HostCallbacks::Current()->objectListChanged, nullptr);
    HostCallbacks::Current()->objectListChanged();
    // One check comes from RefreshUI and one from the direct call. The three frames that follow
    // add one each, which makes 5.
    EXPECT_EQ(sHooks.dirtyChecks, 2);
    // Every frame asks once more.
    mDriver.Frames(3);
    EXPECT_EQ(sHooks.dirtyChecks, 5);

    // A game's root is current: its scene is not the one saved.
    Handle<AppRoot> game = GetPlayerRoot(true, 1);
    ASSERT_TRUE(game.Valid());
    PushCurrentPool(GetPlayerPool(1));
    ASSERT_TRUE(IsPlayerRunning());
    HostCallbacks::Current()->sceneChanged();
    HostCallbacks::Current()->objectListChanged();
    mDriver.Frames(2);
    // The pool is popped before its root is deleted, so that the current pool is never one that is
    // gone.
    PopCurrentPool();
    AppRoot::DeleteInstance(GetPlayerPool(1));
    // Still 5: neither the two callbacks nor the two frames drawn during the game added a check.
    EXPECT_EQ(sHooks.dirtyChecks, 5);
}

TEST_F(EditorCallbacksTest, TheEngineSeesTextInputWhileAFieldIsEditedOrAPaneTakesTheKeyboard)
{
    // The test keeps the pointer to switch the pane's flag later but does not delete it, as the
    // pane is handed to the editor below.
    auto* pane = new KeyboardPane;
    pane->mEditor = &mEditor;
    mEditor.NewPopupPane(pane);
    mDriver.Frames(2);
    EXPECT_FALSE(EngineSeesTextInput());

    ImRect field;
    ASSERT_TRUE(mDriver.FindItemRect("Keys", "Field", &field));
    mDriver.Click(UITestDriver::Centre(field));
    mDriver.Frame();
    EXPECT_TRUE(EngineSeesTextInput());
    // A click off the field ends its editing.
    mDriver.Click(ImVec2(field.Max.x + 40.0f, field.Max.y + 40.0f));
    mDriver.Frame();
    EXPECT_FALSE(EngineSeesTextInput());

    // Editing of the field has just ended, so only the pane's own request can turn the answer true
    // here.
    pane->mCapture = true;
    mDriver.Frame();
    EXPECT_TRUE(EngineSeesTextInput());
    // The flag lasts the frame that set it.
    pane->mCapture = false;
    mDriver.Frame();
    EXPECT_FALSE(EngineSeesTextInput());
}

TEST_F(EditorCallbacksTest, TheProgressWindowFollowsTheEnginesShowStatusAndHide)
{
    EngineEditor().ShowProgressBar("Export");
    EngineEditor().SetProgressBarStatus("Packing images", -1.0f);
    // Progress calls are followed by a flush before any frame is drawn, here and in the steps
    // below, so that the window has the new state to show.
    EngineEditor().FlushProgressBarStatus();
    mDriver.Frames(2);
    ImGuiWindow* window = mDriver.FindWindow("Export");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Active);
    EXPECT_NE(window->Flags & ImGuiWindowFlags_Modal, 0);
    EXPECT_EQ(Progress().GetStatus(), "Packing images");
    // Work without an end shows a block moving along the bar, not an empty track.
    const ImU32 bar = ImGui::GetColorU32(ImGuiCol_PlotHistogram);
    // Finds the leftmost vertex drawn in the bar's colour in any draw list. With no such vertex
    // the result stays FLT_MAX, which is how an empty bar is told from a drawn one.
    const auto barLeft = [&] {
        float left = FLT_MAX;
        for (const ImDrawList* list : mDriver.DrawLists()) {
            for (const ImDrawVert& vertex : list->VtxBuffer) {
                left = vertex.col == bar ? std::min(left, vertex.pos.x) : left;
            }
        }
        return left;
    };
    // A long time step makes the block travel a clear distance between the two frames compared.
    // The usual step is put back before the later checks, and barLeft still reads the lists of the
    // last frame drawn.
    mDriver.IO().DeltaTime = 0.3f;
    mDriver.Frame();
    const float before = barLeft();
    mDriver.Frame();
    mDriver.IO().DeltaTime = 1.0f / 60.0f;
    ASSERT_NE(before, FLT_MAX) << "an empty bar";
    EXPECT_NE(barLeft(), before) << "the bar stands still";

    EngineEditor().HideProgressBar();
    EngineEditor().FlushProgressBarStatus();
    mDriver.Frames(2);
    EXPECT_FALSE(Progress().IsOpen());
    // ImGui keeps its record of a window that is no longer shown, so the lookup still succeeds and
    // Active is what tells that it is hidden.
    EXPECT_FALSE(mDriver.FindWindow("Export")->Active);
    EXPECT_EQ(ImGui::GetTopMostPopupModal(), nullptr) << "a hidden bar still blocks the editor";

    // No title: the pane's own; a whole fraction closes it in the frame that draws it.
    EngineEditor().ShowProgressBar("");
    EngineEditor().SetProgressBarStatus("Done", 1.0f);
    EngineEditor().FlushProgressBarStatus();
    mDriver.Frame();
    EXPECT_STREQ(Progress().GetPopupName(), "Progress");
    EXPECT_TRUE(mDriver.FindWindow("Progress")->Active);
    EXPECT_FALSE(Progress().IsOpen());
    mDriver.Frames(2);
    EXPECT_EQ(ImGui::GetTopMostPopupModal(), nullptr);
    EXPECT_EQ(Progress().GetStatus(), "Done") << "a closed bar keeps its last status";
}

TEST_F(EditorCallbacksTest, ADebugBreakPausesAGameStartedFromTheEditorOnly)
{
    Handle<AppRoot> editorRoot = GetEditorRoot(true);
    ASSERT_TRUE(editorRoot.Valid());
    DebugManager& debug = *mRoot.Root().Get<DebugManager>();
    // The same break is sent twice, before and after SetPlaying, so the playing state is the only
    // thing that changes between the two results.
    debug.Break();
    EXPECT_FALSE(IsPlayerPaused()) << "no game was started";

    mEditor.SetPlaying(true);
    debug.Break();
    EXPECT_TRUE(IsPlayerPaused());
    // The pause is lifted before the instance is deleted, so that it does not carry over into a
    // later test.
    editorRoot->Get<Editor>()->SetPlayerPaused(false);
    AppRoot::DeleteInstance(0);
}

TEST_F(EditorCallbacksTest, AShellGoneOrShutDownLeavesTheEngineNoCallbackOfIts)
{
    mEditor.Shutdown();
    // The set of callbacks still exists after the shutdown and only its entries are null. Code
    // that calls through it has to test each entry first, as EngineSeesTextInput does.
    const std::shared_ptr<const HostCallbacks> host = HostCallbacks::Current();
    EXPECT_EQ(host->sceneChanged, nullptr);
    EXPECT_EQ(host->objectListChanged, nullptr);
    EXPECT_EQ(host->isTextInputActive, nullptr);
    EXPECT_EQ(host->registerUndo, nullptr);
    EXPECT_EQ(host->pausePlayer, nullptr);
}

} // namespace
} // namespace KS

namespace KS {
namespace {

int sCaptures = 0;
int sCaptureIndex = 0;
bool sCaptureTaken = false;
ScreenshotReadyCallback sHookReceiver = nullptr;
// The capture hook has no captures and reaches the editor through this pointer, so it must be set
// before a request can run the hook.
EditorUI* sShell = nullptr;

TEST_F(EditorCallbacksTest, AScreenshotRequestSaysWhetherItsCaptureWasTakenOn)
{
    // Only the identity of this receiver matters: the test compares it and does not call it.
    const ScreenshotReadyCallback receiver = [](const uint8_t*, int, int, int) {};
    EXPECT_FALSE(mEditor.RequestScreenshot(receiver)) << "no capture hook";
    EXPECT_EQ(mEditor.TakeScreenshotReceiver(), nullptr) << "no capture hook: nothing is stored";
    sCaptures = 0;
    sShell = &mEditor;
    mEditor.Hooks().captureSnapshot = [](int index) {
        ++sCaptures;
        sCaptureIndex = index;
        // The hook runs inside RequestScreenshot, so the receiver must already be stored by then.
        // Taking it also empties the slot, which is why a second take gives null.
        sHookReceiver = sShell->TakeScreenshotReceiver();
        return sCaptureTaken;
    };
    // The request returns the hook's own answer. The receiver is gone after either answer, so a
    // failed capture leaves none behind for the next one.
    for (const bool taken : {true, false}) {
        sCaptureTaken = taken;
        sHookReceiver = nullptr;
        EXPECT_EQ(mEditor.RequestScreenshot(receiver), taken);
        EXPECT_EQ(sCaptureIndex, -1);
        EXPECT_EQ(sHookReceiver, receiver) << "the capture takes the receiver";
        EXPECT_EQ(mEditor.TakeScreenshotReceiver(), nullptr) << "taken once";
    }
    // One capture for each pass of the loop. The request made before the hook was installed added
    // nothing.
    EXPECT_EQ(sCaptures, 2);
    EXPECT_FALSE(mEditor.RequestScreenshot(nullptr));
    EXPECT_EQ(sCaptures, 2) << "no receiver, no capture";
}

} // namespace
} // namespace KS
