#include "app/FrameDriver.h"

#include "app/AppRoot.h"
#include "core/EventManager.h"
#include "input/InputManager.h"
#include "core/JobManager.h"
#include "core/Platform.h"
#include "core/TimeManager.h"
#include "editor/Editor.h"
#include "network/ActionRPCManager.h"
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
    if (root.Valid() && root->Get<TimeManager>().Valid()) {
        seconds = root->Get<TimeManager>()->SecondsSinceStart();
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
    if (current.Valid() && current->Get<Editor>().Valid()) {
        current->Get<Editor>()->RunFrame();
    }

    bool paused = false;
    bool advance = false;
    Handle<AppRoot> editorRoot = GetEditorRoot(false);
    if (editorRoot.Valid() && editorRoot->Get<Editor>().Valid()) {
        paused = editorRoot->Get<Editor>()->IsPlayerPaused();
        // One single step applies to every running instance of this frame.
        advance = editorRoot->Get<Editor>()->ConsumeAdvance();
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
    if (root->Get<Platform>().Valid()) {
        root->Get<Platform>()->Update();
    }
    if (root->Get<JobManager>().Valid()) {
        root->Get<JobManager>()->Update();
    }
    if (root->Get<SessionManager>().Valid()) {
        root->Get<SessionManager>()->Update();
    }
    if (root->Get<NetworkSync>().Valid()) {
        root->Get<NetworkSync>()->Update();
    }
    if (root->Get<ActionRPCManager>().Valid()) {
        root->Get<ActionRPCManager>()->Update();
    }
    if (root->Get<EventManager>().Valid()) {
        root->Get<EventManager>()->FireQueuedEvents();
    }
    if (root->Get<SceneManager>().Valid()) {
        if (advance || !paused) {
            root->Get<SceneManager>()->Update();
        } else {
            root->Get<SceneManager>()->RenderOnly();
        }
    }
    if (root->Get<InputManager>().Valid()) {
        root->Get<InputManager>()->EndFrame();
    }
}

} // namespace KS
