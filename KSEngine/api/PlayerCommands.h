#ifndef KESTRINE_PLAYER_COMMANDS_H
#define KESTRINE_PLAYER_COMMANDS_H

/*
 * Play mode as the editor's shell asks after it. Plain C; the conventions
 * are CommandConventions.h's.
 */

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* True while the current root is a play-mode root: instance 0 runs, or a player pool is pushed. */
bool IsPlayerRunning(void);
/* The editor root's paused flag: a paused game is drawn but not advanced. */
bool IsPlayerPaused(void);
void PausePlayer(void);

#ifdef __cplusplus
}
#endif

#endif
