#ifndef KESTRINE_SNAPSHOT_COMMANDS_H
#define KESTRINE_SNAPSHOT_COMMANDS_H

/*
 * Snapshots of the current scene with their pictures: a thumbnail 150
 * pixels wide made from a screenshot of the stage. Plain C; the conventions
 * are CommandConventions.h's.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A new snapshot "Untitled Snapshot": of the objects snapshot baseIndex holds,
 * or of every saved object for -1. The caller keeps the pixels, rows of
 * width x channels bytes. */
void RecordSnapshot(const uint8_t* pixels, int width, int height, bool flipVertically, int channels, int baseIndex);
/* Records snapshot index again and gives it the picture, 4 channels. The
 * thumbnail adopts the buffer, which must come from new[]: hand it a copy. */
void UpdateSnapshot(int index, uint8_t* pixels, int width, int height);

#ifdef __cplusplus
}
#endif

#endif
