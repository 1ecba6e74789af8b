#ifndef KESTRINE_OBJECT_CLIPBOARD_COMMANDS_H
#define KESTRINE_OBJECT_CLIPBOARD_COMMANDS_H

/*
 * Copy, cut, paste and duplicate of objects with their children, select all
 * and the drawing order of the selection. Plain C; editor root only: while
 * a game runs they do nothing. The conventions are CommandConventions.h's.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The editor's own clipboard, kept across scene changes. A copy of the
 * selection also keeps the scene's variables, so a paste into another scene
 * links its same-named variables. */
void CopyObject(uint64_t objectID);
void CopySelectedObjects(void);
/* Copied, then removed as the step "Cut". */
void CutObject(uint64_t objectID);
void CutSelectedObjects(void);
/* New root objects above everything, selected, named apart from their
 * siblings; the step "Paste". The clipboard stays filled. */
void PasteObject(void);
/* A root copy at the object's world placement; the step "Duplicate". */
void DuplicateObject(uint64_t objectID);
/* Each selected tree once, next to its source; one step "Duplicate". */
void DuplicateSelectedObjects(void);
void SelectAllObjects(void);

typedef enum ObjectOrderChange {
    BringForward = 0,
    SendBackward = 1,
    BringToFront = 2,
    SendToBack = 3
} ObjectOrderChange;
/* Among the siblings of each selected object's folder, a folder counting as
 * one item; one step named for the change when anything moved. Other
 * values do nothing. */
void ChangeSelectedObjectsOrder(int change);

#ifdef __cplusplus
}
#endif

#endif
