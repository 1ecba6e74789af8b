#ifndef KESTRINE_SNAPSHOT_COMMANDS_H
#define KESTRINE_SNAPSHOT_COMMANDS_H

/*
 * Snapshots of the current scene with their pictures: a thumbnail 150
 * pixels wide made from a screenshot of the stage. Snapshots are named by
 * their index in the scene's list; an index outside it, or no current
 * scene, changes nothing and gives 0, false or null. Recording, updating,
 * renaming and deleting are each one undo step in the editor. Plain C; the
 * conventions are CommandConventions.h's.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A new snapshot "Untitled Snapshot": of the objects snapshot baseIndex holds,
 * or of every saved object for -1. The caller keeps the pixels, rows of
 * width x channels bytes. A picture without width or height, or with other
 * than 1 to 4 channels, gives the snapshot no thumbnail. */
void RecordSnapshot(const uint8_t* pixels, int width, int height, bool flipVertically, int channels, int baseIndex);
/* Records snapshot index again and gives it the picture, 4 channels; a
 * picture that makes no thumbnail keeps the old one. The command takes the
 * buffer on every path, which must come from new[]: hand it a copy. */
void UpdateSnapshot(int index, uint8_t* pixels, int width, int height);
/* Shows the snapshot, keeping the scene's own arrangement first; an index
 * outside the list (-1) only keeps that arrangement. */
void SelectSnapshot(int index);
/* Puts the kept arrangement back. */
void ClearSnapshot(void);
bool IsSnapshotDirty(int index);
int GetSnapshotCount(void);
/* The snapshot's persistent identifier, which renames, moves and undo keep;
 * 0 outside the list. */
uint64_t GetSnapshotIdentifier(int index);
/* The index of the snapshot of that identifier; -1 when none has it. */
int FindSnapshotIndex(uint64_t identifier);
/* The thumbnail's own pixels, 150 wide; the outputs are left alone without one. */
void GetSnapshotImage(int index, const uint8_t** pixels, int* width, int* height);
/* The snapshot's own text; null without one. */
const char* GetSnapshotName(int index);
/* A null name keeps the name; the step is recorded either way. */
void SetSnapshotName(int index, const char* name);
/* Later snapshots move up one place. */
void DeleteSnapshot(int index);
/* Each selected object, in selection order; objects held already are passed over. */
void AddSelectedGameObjectsToSnapshot(int index);
void RemoveSelectedGameObjectsFromSnapshot(int index);
void RemoveAllObjectsFromSnapshot(int index);
/* By the object's persistent identifier. */
bool IsObjectInSnapshot(uint64_t persistentID, int index);
/* A PNG file of the pixels in a new[] array the caller frees as an array;
 * false, with a null pointer and size 0, when none was made (also for a
 * picture beyond the decoders' bounds). The pixels are neither changed nor kept. */
bool CompressScreenshotPNG(const uint8_t* pixels, int width, int height, int channels, uint8_t** png, int32_t* size);

#ifdef __cplusplus
}
#endif

#endif
