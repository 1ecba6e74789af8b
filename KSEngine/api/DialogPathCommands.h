#ifndef KESTRINE_DIALOG_PATH_COMMANDS_H
#define KESTRINE_DIALOG_PATH_COMMANDS_H

/*
 * The parsed blocks of a dialog flow component, read and edited, and the
 * control points of a path component. A component is named by its object's
 * id and its index in the object's component list; one of another kind, or
 * an index outside any list, answers 0, -1, null or false and changes
 * nothing. Texts are the component's own, valid until it changes the block.
 * No command records an undo step: block edits last until the script is
 * parsed again, or SaveDialogToAsset writes them into it. Plain C; the conventions are CommandConventions.h's.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t GetDialogBlockCount(uint64_t objectID, int32_t component);
const char* GetDialogBlockActionName(uint64_t objectID, int32_t component, int32_t block);
const char* GetDialogBlockLabel(uint64_t objectID, int32_t component, int32_t block);
const char* GetDialogBlockText(uint64_t objectID, int32_t component, int32_t block);
int32_t GetDialogBlockVariableAssignmentCount(uint64_t objectID, int32_t component, int32_t block);
const char* GetDialogBlockVariable(uint64_t objectID, int32_t component, int32_t block, int32_t assignment);
const char* GetDialogBlockVariableValue(uint64_t objectID, int32_t component, int32_t block, int32_t assignment);
int32_t GetDialogBlockBranchCount(uint64_t objectID, int32_t component, int32_t block);
const char* GetDialogBlockBranchText(uint64_t objectID, int32_t component, int32_t block, int32_t branch);
const char* GetDialogBlockBranchTarget(uint64_t objectID, int32_t component, int32_t block, int32_t branch);
int32_t GetDialogBlockAutoLinkCount(uint64_t objectID, int32_t component, int32_t block);
const char* GetDialogBlockAutoLinkTarget(uint64_t objectID, int32_t component, int32_t block, int32_t link);
/* Null for a link taken always. */
const char* GetDialogBlockAutoLinkConditionFirst(uint64_t objectID, int32_t component, int32_t block, int32_t link);
const char* GetDialogBlockAutoLinkConditionSecond(uint64_t objectID, int32_t component, int32_t block, int32_t link);
/* "=", "≠", ">", "<", ">=" or "<="; null for another test. */
const char* GetDialogBlockAutoLinkConditionTest(uint64_t objectID, int32_t component, int32_t block, int32_t link);
int32_t GetDialogBlockForLabel(uint64_t objectID, int32_t component, const char* label);
/* The new block's index, with empty action name, label and text. */
int32_t AddDialogBlock(uint64_t objectID, int32_t component);
void SetDialogBlockActionName(const char* name, uint64_t objectID, int32_t component, int32_t block);
void SetDialogBlockText(const char* text, uint64_t objectID, int32_t component, int32_t block);
/* Writes the edited texts and action names into the script's file, each
 * over its own span and every other byte as it was; a script of the
 * built-in assets, outside the project or changed on disk since it was read
 * is left as it is, and the designer is told. */
void SaveDialogToAsset(uint64_t objectID, int32_t component);
/* Gives the first referenced action library a command for each block's
 * action name it lacks (letter case ignored); true when that library was found. */
bool AutoAddDialogFlowActions(uint64_t objectID, int32_t component);
/* 100 along x from the last point, or at the object's origin for the first. */
void AddPathPoint(uint64_t objectID, int32_t component);
/* A path keeps at least two points. */
void RemovePathPoint(uint64_t objectID, int32_t component, int32_t point);

#ifdef __cplusplus
}
#endif

#endif
