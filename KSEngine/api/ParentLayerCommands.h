#ifndef KESTRINE_PARENT_LAYER_COMMANDS_H
#define KESTRINE_PARENT_LAYER_COMMANDS_H

/*
 * Re-parenting objects of the current scene, and their layers and layer
 * folders. Plain C; the conventions are CommandConventions.h's. Lists read
 * nothing when an array is null or the count is not positive.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Under parentID (0 or an id of no object of the current scene: the scene
 * root), childIndex counted from the end of the parent's children (0: last,
 * -1: appended). Keeps the world placement. False, with no step, for an
 * invalid id, no current scene, or a parent inside the object's own subtree;
 * an editor-only object stays where it is, true with a step that does nothing.
 * Steps: "Parent Object", "Change Parent", "Remove from Parent". */
bool SetObjectParent(uint64_t objectID, uint64_t parentID, int childIndex);
/* SetObjectParent of each id in order, with the child index converted anew
 * for each, as one step named after the first move and one
 * "Object_set_parent" event: a drop of many rows. Returns how many moved;
 * ids naming no object of the current scene are skipped. */
int SetObjectListParent(const uint64_t* ids, int count, uint64_t parentID, int childIndex);
/* -1 for an invalid id. */
int32_t GetObjectLayer(uint64_t objectID);
/* Valid until the path changes or the object goes away; null for an invalid id. */
const char* GetObjectLayerPath(uint64_t objectID);
/* The objects as one block of consecutive layers at position layer of the
 * drawing order, lowest first; the step "Change Layer". */
void SetObjectListLayerSequential(const uint64_t* ids, int count, int layer);
/* The whole layer list in display order: entry i takes layer startLayer + i;
 * an id of all ones is an empty folder named by its path; a null path keeps
 * an object's folder. Then everything is renumbered; the step "Move Layer(s)". */
void SetObjectLayersAndPaths(const uint64_t* ids, const char** paths, int count, int startLayer);
/* Null keeps it; the step "Change Layer Path". */
void SetObjectLayerPath(uint64_t objectID, const char* path);

#ifdef __cplusplus
}
#endif

#endif
