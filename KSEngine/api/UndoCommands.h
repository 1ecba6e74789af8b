#ifndef KESTRINE_UNDO_COMMANDS_H
#define KESTRINE_UNDO_COMMANDS_H

/*
 * The editor's undo stack. Only the editor root has one: while a game runs
 * the names are null, Undo and Redo change nothing and the dirty identifier
 * is 0. Plain C; the conventions are CommandConventions.h's.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The step Undo would revert, or Redo would apply; null when there is none.
 * Valid until that step leaves the stack. */
const char* GetLastUndoOperation(void);
const char* GetLastRedoOperation(void);
/* Nothing happens without a current scene; the scene-changed callback follows a step. */
void Undo(void);
void Redo(void);
/* The next edit of the same property starts a new step. */
void CloseUndoCheckpoint(void);
/* Equal to the value remembered at a save or open exactly when nothing is unsaved. */
int32_t GetDirtyIdentifier(void);

#ifdef __cplusplus
}
#endif

#endif
