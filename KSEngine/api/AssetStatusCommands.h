#ifndef KESTRINE_ASSET_STATUS_COMMANDS_H
#define KESTRINE_ASSET_STATUS_COMMANDS_H

/*
 * What the client's file watcher, text input and frame ask of the assets:
 * reloading a changed file, loading progress, save games cleared, the frame
 * counter and the set of characters the texts use. Plain C; the conventions
 * are CommandConventions.h's.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* After the file changed on disk: the editor root's asset is loaded again
 * (also while a game plays) and objects showing an Aseprite file follow it.
 * The scene open in the editor is never reloaded by this. */
void RefreshAsset(const char* path);
/* The project's save games, each slot in the save folder; any question is the caller's. */
void ClearSaveData(void);
/* Whether the current root's assets have loads queued or running. */
bool GetLoadInProgress(void);
/* From 0 to 1; 1 when nothing loads. */
float GetLoadPercentComplete(void);
int32_t GetFrameCount(void);
/* True when the used characters grew strictly after the frame. */
bool HaveUniqueCharactersChanged(int32_t frame);
/* Every used code point as one UTF-8 text; the caller frees it with
 * array delete. Null without a text database. */
char* GetUniqueCharacters(void);
/* Typed text's characters join the used set; control bytes (below 0x20,
 * and 0x7F) are dropped first. */
void AddUniqueCharactersFromInput(const char* text);

#ifdef __cplusplus
}
#endif

#endif
