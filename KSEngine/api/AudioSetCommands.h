#ifndef KESTRINE_AUDIO_SET_COMMANDS_H
#define KESTRINE_AUDIO_SET_COMMANDS_H

/*
 * New audio set files. Plain C; the conventions are CommandConventions.h's.
 */

#ifdef __cplusplus
extern "C" {
#endif

/* An empty audio set (in order, volume and speed 1, no sounds) written to
 * the path, over a set already there. The result is the set's project-
 * relative path, the asset's own text; null for a null or empty path, one
 * outside the project, or one where another kind of asset is known. */
const char* CreateNewAudioSet(const char* path);

#ifdef __cplusplus
}
#endif

#endif
