#ifndef KESTRINE_ACTION_SEQUENCE_COMMANDS_H
#define KESTRINE_ACTION_SEQUENCE_COMMANDS_H

/*
 * Actions added to, moved in, removed from and copied between sequences.
 * Plain C; the conventions are CommandConventions.h's, and ActionCommands.h
 * says how long a returned list lives.
 *
 * In the editor each change is one step named after the action's type
 * ("Add Check Variable Action", "Move ...", "Remove ...", "Paste ...",
 * "Duplicate ..."); while a game runs the commands change the game's
 * sequences and record nothing. An index outside the sequence (0 to count
 * for an insertion, 0 to count - 1 otherwise) changes nothing and gives null.
 * An owner object id of 0 or all ones names no owner; any other id must name
 * a live object.
 */

#include <stdint.h>

#include "api/ActionCommands.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new enabled action of the type at index; -1, the count or more append.
 * Null for an unknown sequence or a type that is not an action type. */
ActionList* AddActionAtIndex(int32_t type, uint64_t sequenceID, int index);
ActionList* AddAction(int32_t type, uint64_t sequenceID);
/* to may be the count, for the end. Null when refused (from == to included). */
ActionList* MoveAction(int from, int to, uint64_t sequenceID);
ActionList* DeleteAction(int index, uint64_t sequenceID);
/* The action itself between sequences of one owner (or of none); to another
 * owner a copy whose references to the source owner name the target owner,
 * the source losing its action only when it has an owner (so a drag from
 * the palette copies). Gives the source's list; null when refused. */
ActionList* MoveActionToAnotherSequence(uint64_t sourceSequenceID, int sourceIndex, uint64_t sourceOwnerID,
                                        uint64_t targetSequenceID, int targetIndex, uint64_t targetOwnerID);

/* The editor's action clipboard; copying empties the component clipboard.
 * None of the three does anything while a game runs. */
void CopyAction(int index, uint64_t sequenceID, uint64_t ownerID);
bool CanPasteAction(void);
/* A copy of the clipboard's action inserted at index; pasted onto another
 * owner than it was copied from, its references to that one name the new owner. */
void PasteAction(int index, uint64_t sequenceID, uint64_t ownerID);
/* A copy inserted before the action. */
void DuplicateAction(int index, uint64_t sequenceID);

#ifdef __cplusplus
}
#endif

#endif
