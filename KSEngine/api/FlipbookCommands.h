#ifndef KESTRINE_FLIPBOOK_COMMANDS_H
#define KESTRINE_FLIPBOOK_COMMANDS_H

/*
 * Flipbooks built from image files on the job threads, placed in the
 * current scene, and encoded again at another compression. Plain C; the
 * conventions are CommandConventions.h's.
 *
 * Compression is the encoder's colour tolerance, 0 to 1; the editor builds
 * new flipbooks at 0.7. Path arrays are read during the call only. Inputs
 * that are no image file (sub-folders, text files) and paths that lead
 * outside the project (links followed) are left out before anything is
 * built, and the object is named after the first image left; with none
 * left nothing is built. While frames encode, an editor root shows
 * "Compressing Flipbook" on the host's progress bar.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void CreateFlipbook(const char** paths, int32_t count, float compression);
/* One "Add Flipbook" step; the object shows frames once they are encoded. */
void CreateAndAddFlipbookToScene(const char** paths, int32_t count, int32_t x, int32_t y, float compression);
/* A ".flip" file, loaded in the background unless already known. */
void AddFlipbookToScene(const char* path, int32_t x, int32_t y);
/* The loaded flipbook's compression; -1 until it is loaded, and a first
 * call starts the load, so a caller polling every frame gets the value. */
float GetFlipbookCompression(const char* path);
/* Encodes the loaded flipbook again when the compression differs by 1e-5
 * or more, or its fringe removal differs from the file's settings; nothing
 * for a negative compression or a file without settings. A later call wins
 * over an earlier one still encoding. */
void RecompressFlipbook(const char* path, float compression);

#ifdef __cplusplus
}
#endif

#endif
