#ifndef KESTRINE_ACTION_COMMANDS_H
#define KESTRINE_ACTION_COMMANDS_H

/*
 * Action sequences read and their cells written back, the action types and
 * an object's action library listed, and the editor's palette of every
 * action type. Plain C, where the records are opaque (C++ callers see their
 * fields); the conventions are CommandConventions.h's. The edits that add, move and remove actions are
 * ActionSequenceCommands.h's.
 *
 * An ActionList is the sequence's own: its arrays stay valid until a command
 * changes that sequence's length. Edit the cells in place, mark each edited
 * cell modified and hand the list back to WriteActionList.
 */

#include <stdbool.h>
#include <stdint.h>

#include "api/ComponentFieldCommands.h"

#ifdef __cplusplus
/* The record's fields, for the editor's panes: plain structs over core's cells. */
#include "actions/ActionList.h"
typedef KS::ActionList ActionList;
extern "C" {
#else
typedef struct ActionList ActionList;
#endif

/* The command names of a library; valid until the next GetActionLibraryNames. */
typedef struct NameList {
    const char* const* names; /* null when empty */
    int32_t count;
} NameList;

/* -1 for an object without a library, a null name or no command of that
 * name (letter case ignored). */
int GetActionLibraryIndexByName(uint64_t objectID, const char* name);
NameList GetActionLibraryNames(uint64_t objectID);
/* Every action type, sorted by name in byte order. */
TypeRegistryList GetActionNames(void);
bool IsValidActionType(int32_t type);
/* Null unless the id is a registered action type. */
const StructDescription* GetActionDescriptionByType(int32_t type);
/* 1 (never waits) unless the id is a registered action type. */
int GetActionWaitTypeByType(int32_t type);

bool IsActionSequence(uint64_t id);
/* Null for an id that names no sequence. */
ActionList* GetActionList(uint64_t sequenceID);
/* Takes the marked cells and the enabled flags back into the actions. The
 * list must be the one the sequence handed out and still holds, else nothing
 * changes. In the editor each action with marked cells gets a "Change
 * <label>" step ("Change Object" for several cells), and edits of one action
 * merge into one step until another step or CloseUndoCheckpoint; the
 * enabled flags alone record nothing. */
void WriteActionList(ActionList* list, uint64_t sequenceID);

/* The action's one-line summary, valid until its next summary; null outside
 * the sequence. */
const char* GetActionSummary(int index, uint64_t sequenceID);
/* 0 outside the sequence. */
uint64_t GetActionUniqueID(int index, uint64_t sequenceID);

/* The editor's palette: one action of every type, in GetActionNames order.
 * It stays the editor's while a game runs; null list before the editor has
 * a scene, id 0 without an editor. */
uint64_t GetAllActionsSequenceID(void);
ActionList* GetAllActions(void);

#ifdef __cplusplus
}
#endif

#endif
