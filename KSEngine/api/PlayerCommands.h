#ifndef KESTRINE_PLAYER_COMMANDS_H
#define KESTRINE_PLAYER_COMMANDS_H

/*
 * Play mode in the editor: the open scene runs as a game in instance 0, and
 * for multiplayer tests in instances 1 to 3, each a player root of its own
 * pool. Pause and single step are the editor root's; the frame driver reads
 * them for every instance. Instance numbers outside 0 to 3 do nothing and
 * get the neutral answer. Plain C; the conventions are CommandConventions.h's.
 */

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Saves the editor's scene to the path as a play copy, clears the pause and
 * the debug log, then starts instance 0 on that file. When the save fails
 * nothing starts and one error line says so. */
void StartPlayer(const char* sceneFilePath);
/* Never builds a root. */
bool IsPlayerInstanceRunning(int instance);
/* Ends instance 0 and gives the editor its view back: zoom 1, no pause. */
void DisposePlayer(void);
/* The current root is a player root: instance 0 runs, or a player pool is pushed. */
bool IsPlayerRunning(void);
void PausePlayer(void);
void ResumePlayer(void);
/* One more frame while paused; calls before that frame do not add up. */
void AdvancePlayer(void);
bool IsPlayerPaused(void);
/* Only this instance's sound plays; the others' is paused. */
void SetFocusedPlayerInstance(int instance);
/* Instance 0 (or less) also sets the current root's window size. */
void SetWindowSizeForPlayer(int instance, int width, int height);
/* The pool the renderer keys the instance's image by; -1 outside 0 to 3. */
int GetPlayerInstanceRenderKey(int instance);
/* 0 every instance on the in-process bus, 1 instance 0 over the network;
 * read when an instance is built, so a change counts from the next start. */
int GetEditorPlayerTransportMode(void);
void SetEditorPlayerTransportMode(int mode);
/* "ip:port" of the player a playtest joins; empty when unset. */
const char* GetEditorPlaytestPeerEndpoint(void);
void SetEditorPlaytestPeerEndpoint(const char* endpoint);
/* Instance 0's session: 0 none, 1 hosting, 2 joined. Never builds a root. */
int GetPrimaryPlayerSessionStatus(void);
/* Makes the named text database current in instance 0; empty or null does nothing. */
void SetPlayerTextDBOverride(const char* databaseName);

#ifdef __cplusplus
}
#endif

#endif
