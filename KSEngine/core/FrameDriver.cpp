#include "core/FrameDriver.h"

#include "core/AppRoot.h"
#include "core/EventManager.h"
#include "core/InputManager.h"
#include "core/JobManager.h"
#include "core/Platform.h"
#include "core/TimeManager.h"
#include "editor/Editor.h"
#include "network/LoopbackBus.h"
#include "network/NetworkSync.h"
#include "network/SessionManager.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

constexpr int32_t kFirstExtraPlayerSlot = 1;
constexpr int32_t kLastPlayerSlot = 3;

// The loopback bus follows game time, so packets between play-mode instances
// are delivered by frames, not by wall-clock time.
void AdvanceLoopbackClock(const Handle<AppRoot>& root)
{
    LoopbackBus* bus = GetExistingLoopbackBus();
    if (bus == nullptr) {
        return;
    }
    double seconds = 0.0;
    if (root.Valid() && root->mTimeManager.Valid()) {
        seconds = root->mTimeManager->SecondsSinceStart();
    }
    double milliseconds = seconds * 1000.0;
    // Game time never runs backwards; a negative or non-finite value would not convert.
    if (!(milliseconds > 0.0) || milliseconds > 1.8e19) {
        milliseconds = 0.0;
    }
    bus->SetCurrentTimeMs(uint64_t(milliseconds));
}

} // namespace

void FrameDriver::RunFrame()
{
    Handle<AppRoot> current = GetAppRoot();
    AdvanceLoopbackClock(current);

    // While play-mode instance 0 runs, the current root is the game's, which has no editor.
    if (current.Valid() && current->mEditor.Valid()) {
        current->mEditor->RunFrame();
    }

    bool paused = false;
    bool advance = false;
    Handle<AppRoot> editorRoot = GetEditorRoot(false);
    if (editorRoot.Valid() && editorRoot->mEditor.Valid()) {
        paused = editorRoot->mEditor->IsPlayerPaused();
        // One single step applies to every running instance of this frame.
        advance = editorRoot->mEditor->ConsumeAdvance();
    }

    RunFrameForCurrentRoot(paused, advance);
    for (int32_t slot = kFirstExtraPlayerSlot; slot <= kLastPlayerSlot; ++slot) {
        if (!GetEditorPlayerRoot(false, slot).Valid()) {
            continue;
        }
        PushCurrentPool(GetPlayerPool(slot));
        RunFrameForCurrentRoot(paused, advance);
        PopCurrentPool();
    }
}

void FrameDriver::RunFrameForCurrentRoot(bool paused, bool advance)
{
    Handle<AppRoot> root = GetAppRoot();
    if (!root.Valid()) {
        return;
    }
    if (root->mPlatform.Valid()) {
        root->mPlatform->Update();
    }
    if (root->mJobManager.Valid()) {
        root->mJobManager->Update();
    }
    if (root->mSessionManager.Valid()) {
        root->mSessionManager->Update();
    }
    if (root->mNetworkSync.Valid()) {
        root->mNetworkSync->Update();
    }
    if (root->mEventManager.Valid()) {
        root->mEventManager->FireQueuedEvents();
    }
    if (root->mSceneManager.Valid()) {
        if (advance || !paused) {
            root->mSceneManager->Update();
        } else {
            root->mSceneManager->RenderOnly();
        }
    }
    if (root->mInputManager.Valid()) {
        root->mInputManager->EndFrame();
    }
}

} // namespace KS
