/* A host written in C driving play mode: only the engine's C headers. */
#include <stddef.h>

#include "api/HostInterface.h"
#include "PlayModeCHost.h"

static void Frames(KSHostFrame frame, int count)
{
    int i;
    for (i = 0; i < count; ++i) {
        frame();
    }
}

/* Stops at the first failure and returns a string literal, which the caller must not free. The
   player may still be running then, so disposing of it is left to the caller. */
const char* RunCPlaySession(const char* playCopyPath, KSHostFrame frame, KSHostShot shot)
{
    float paused;

    frame();
    if (!shot("editor")) {
        return "the editor's stage is not the scene opened";
    }
    StartPlayer(playCopyPath);
    if (!IsPlayerRunning() || IsPlayerPaused()) {
        return "Play did not start the game";
    }
    /* Loading ends before frames are counted, so the pause falls on a repeatable picture. */
    WaitForAssetLoads();
    Frames(frame, 20);
    PausePlayer();
    if (!IsPlayerPaused()) {
        return "Pause did not pause";
    }
    paused = GetSecondsSinceStart();
    frame();
    if (!shot("paused")) {
        return "the game's picture is not the played scene";
    }
    Frames(frame, 5);
    /* The exact float comparison is intended: a paused clock must not move at all, and five frames
       later the same golden must still match. */
    if (GetSecondsSinceStart() != paused || !shot("paused")) {
        return "the paused game moved";
    }
    AdvancePlayer();
    frame();
    if (!(GetSecondsSinceStart() > paused) || !IsPlayerPaused()) {
        return "Step did not advance one paused frame";
    }
    if (!shot("stepped")) {
        return "the stepped picture is not the next frame";
    }
    DisposePlayer();
    if (IsPlayerRunning() || IsPlayerInstanceRunning(0) || IsPlayerPaused()) {
        return "Stop left the game running";
    }
    frame();
    /* The same golden as before Play, so any change left on the editor's stage shows. */
    if (!shot("editor")) {
        return "Stop did not give the editor's stage back";
    }
    return NULL;
}
