#ifndef KESTRINE_OBJECT_EDIT_COMMANDS_H
#define KESTRINE_OBJECT_EDIT_COMMANDS_H

/*
 * An object's enabled and locked flags and flag word, its pivot, bounds and
 * mirroring. Plain C; the conventions are CommandConventions.h's. Ids that
 * name no live object do nothing (GetObjectFlags gives 0).
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The object's own flag; in the editor a change is the step "Enable <name>"
 * or "Disable <name>". A child of a disabled parent stays disabled. */
void SetObjectEnabled(uint64_t objectID, int enabled);
/* Locked objects are passed over on the stage; "Lock <name>", "Unlock <name>". */
void SetObjectLocked(uint64_t objectID, int locked);
/* Bit 2: ignore camera pan, bit 4: ignore camera zoom. No undo step. */
uint64_t GetObjectFlags(uint64_t objectID);
void SetObjectFlags(uint64_t objectID, uint64_t flags);

/* The pivot moves to where the content is drawn; nothing drawn moves.
 * The step "Center Pivot". */
void CenterPivot(uint64_t objectID);
/* Clears the bounds outline; the step "Reset Bounds". */
void ResetBounds(uint64_t objectID);
/* Mirrors the world scale on one axis; no undo step. */
void FlipHorizontal(uint64_t objectID);
void FlipVertical(uint64_t objectID);
/* The bounds become the outline of the image's opaque pixels, the step
 * "Fit To Bounds"; nothing without an image or without an outline. */
void FitBounds(uint64_t objectID);

#ifdef __cplusplus
}
#endif

#endif
