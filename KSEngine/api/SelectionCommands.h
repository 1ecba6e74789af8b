#ifndef KESTRINE_SELECTION_COMMANDS_H
#define KESTRINE_SELECTION_COMMANDS_H

/*
 * The editor's tool, the current root's selection, and the two identities
 * of an object: the unique id every command takes, live only while the
 * object is, and the persistent identifier its scene file stores. Plain C;
 * the conventions are CommandConventions.h's. While a game runs the
 * selection commands act on the game's selection and the tool commands find
 * no editor.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Tools: 0 selection, 1 region, 2 text box, 3 zoom, 4 mask. Each logs its
 * event, also without an editor. Leaving a tool cancels a region being drawn;
 * the zoom tool chosen with Option held resets zoom and pan. */
void SetSelectionTool(void);
void SetRegionTool(void);
void SetTextboxTool(void);
void SetZoomTool(void);
void SetMaskTool(void);
/* -1 without an editor. */
int GetSelectedTool(void);

/* The selected objects in the order selected; index 0 came first. */
int GetSelectedCount(void);
/* Differs after every change of the selection, also when another root's
 * selection becomes current; 0 without one. */
uint64_t GetSelectionRevision(void);
/* -1 for an index outside the selection or an entry no longer live. */
uint64_t GetSelectedID(int index);
bool IsSelected(uint64_t objectID);
/* Some selected object lies below the object in the hierarchy. */
bool IsParentOfSelected(uint64_t objectID);
/* A selected object's objects-list folder is the folder or lies inside it
 * ("A" holds "A" and "A/B", not "AB"); the empty path holds every folder. */
bool FolderContainsSelected(const char* folderPath);
/* Those objects leave the selection; the others keep their order. */
void DeselectInsideFolder(const char* folderPath);
/* The object alone, ending any drag. */
void SetSelected(uint64_t objectID);
/* Appended unless selected already. */
void AddSelected(uint64_t objectID);
void RemoveSelected(uint64_t objectID);
/* Each object of the current scene appended in order unless selected
 * already, as AddSelected of each would, under one "Selection_add" event:
 * a Shift-click range. Reads nothing when ids is null or count < 1. */
void AddSelectedList(const uint64_t* ids, int count);
/* Each id's object leaves the selection, the others keep their order, under
 * one "Selection_remove" event: a collapsed parent's descendants. */
void RemoveSelectedList(const uint64_t* ids, int count);
void ClearSelected(void);

/* The unique id of the current scene's object with the persistent
 * identifier; 0 when there is none. */
uint64_t GetGameObjectUniqueID(uint64_t persistentID);
/* 0 for an id that names no live object. */
uint64_t GetGameObjectPersistentID(uint64_t objectID);

#ifdef __cplusplus
}
#endif

#endif
