#ifndef KESTRINE_LIST_COMMANDS_H
#define KESTRINE_LIST_COMMANDS_H

/*
 * The game's lists: tables whose rows may differ in length and whose cells
 * are numbers, variable references or texts (an asset cell's text is its
 * path). Plain C; the conventions are CommandConventions.h's.
 *
 * A list database is named by a source and an owner id: 0 the current
 * scene's, 1 the project's, 3 the lists of the object the owner id names,
 * 5 the network session's; the owner id counts for 3 alone. Other sources, a
 * stale owner and a root without that owner name none: getters answer 0, null
 * or "", the rest change nothing. A read outside a list sees an empty number
 * cell; a write to a column past a row's end first lengthens the row (up to
 * kListColumnGrowth columns past the widest row), other writes, removals and
 * moves outside the list change nothing.
 *
 * In the editor each change is one undo step; a rename and typed cell texts
 * of one list merge into one step until another step or CloseUndoCheckpoint.
 * While a game runs the commands change the game's lists and record nothing.
 */

#include <stdbool.h>
#include <stdint.h>

#include "api/VariableCommands.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { kListColumnGrowth = 256 };

/* A listing entry: a list, or an empty folder (id 0, its path as the name).
 * The name is the database's: valid until that list or folder changes. */
typedef struct ListRecord {
    const char* name;
    uint64_t id;
} ListRecord;

/* An array made for the caller, to hand back to ReleaseListNames. */
typedef struct ListNames {
    ListRecord* records; /* null when empty */
    uint64_t ownerID;    /* as passed */
    int32_t source;      /* as passed */
    int32_t count;
} ListNames;

/* Cell kinds as the commands see them. */
enum { kListEntryNumber = 0, kListEntryVariable = 1, kListEntryText = 2 };

/* Lists and their order. */
uint64_t CreateNewList(const char* name, int source, uint64_t ownerID); /* 0 without a database */
int GetListCount(int source, uint64_t ownerID);
int GetListAndEmptyFoldersCount(int source, uint64_t ownerID);
/* By display order; 0 for an empty folder and outside the order. */
uint64_t GetListID(int index, int source, uint64_t ownerID);
void SetListName(const char* name, uint64_t listID, int source, uint64_t ownerID);
const char* GetListName(uint64_t listID, int source, uint64_t ownerID);
void RemoveList(uint64_t listID, int source, uint64_t ownerID);
ListNames GetListNamesAndEmptyFolders(int source, uint64_t ownerID);
void ReleaseListNames(ListNames names); /* a null array is accepted */
/* The Lists pane's drag ("Change lists"): taken only when the old order is
 * the database's present one and the new one names each of its lists once;
 * else nothing changes. */
void ReorderListDatabase(int source, uint64_t ownerID, const uint64_t* oldIDs, const char* const* oldNames,
                         int oldCount, const uint64_t* newIDs, const char* const* newNames, int newCount);

/* Sizes and header. */
int GetListRowCount(uint64_t listID, int source, uint64_t ownerID);
int GetListColumnCount(int row, uint64_t listID, int source, uint64_t ownerID);
/* The widest row, or the header when it has more names. */
int GetListMaxColumnCount(uint64_t listID, int source, uint64_t ownerID);
/* Names missing before the column become their numbers; no undo step. */
void SetListColumnName(int column, const char* name, uint64_t listID, int source, uint64_t ownerID);
const char* GetListColumnName(int column, uint64_t listID, int source, uint64_t ownerID); /* null outside */

/* Cells. */
int GetListEntryType(int row, int column, uint64_t listID, int source, uint64_t ownerID);
/* A number, or a referenced variable's present value; 0 for a text. */
double GetListEntryValue(int row, int column, uint64_t listID, int source, uint64_t ownerID);
/* A text's or asset's text; "" otherwise, never null. */
const char* GetListEntryString(int row, int column, uint64_t listID, int source, uint64_t ownerID);
/* A number cell's variable: name (null for a constant), id, owner identifier; an empty record otherwise. */
VariableRecord GetListEntryVariable(int row, int column, uint64_t listID, int source, uint64_t ownerID);
void SetListEntryValue(int row, int column, uint64_t listID, int source, uint64_t ownerID, double value);
/* Its id and ownerIdentifier; id 0 makes the cell the constant 0. */
void SetListEntryVariable(int row, int column, uint64_t listID, int source, uint64_t ownerID,
                          VariableRecord variable);
void SetListEntryString(int row, int column, const char* text, uint64_t listID, int source, uint64_t ownerID);
/* The cells after it move one column left; a row left empty goes. */
void RemoveEntry(int row, int column, uint64_t listID, int source, uint64_t ownerID);

/* Rows. */
/* to counts positions as they were before the move, 0 to the row count. */
void ListMoveRow(int from, int to, uint64_t listID, int source, uint64_t ownerID);
/* A row of the value and zeros to the widest row's width, before row; -1
 * appends, a row past the end inserts nothing. */
void ListInsertRow(int row, uint64_t listID, int source, uint64_t ownerID, double value);
void ListInsertColumnToAllRows(uint64_t listID, int source, uint64_t ownerID);
void RemoveRow(int row, uint64_t listID, int source, uint64_t ownerID);
/* By first cell: 1 ascending, -1 descending, other values leave the order. */
void SortListRows(int direction, uint64_t listID, int source, uint64_t ownerID);
void ListShuffleRows(uint64_t listID, int source, uint64_t ownerID);
void ListShuffleColumns(int row, uint64_t listID, int source, uint64_t ownerID);

/* A new list filled from a project text asset's CSV, optionally kept linked
 * to it; no undo step. A path leading out of the project, or a file that does
 * not load, makes no list and writes one line to the designer log. */
void ListImportAsset(const char* path, const char* listName, int source, uint64_t ownerID, bool link,
                     bool firstRowIsHeader);
bool ListIsLinkedToAsset(uint64_t listID, int source, uint64_t ownerID);

#ifdef __cplusplus
}
#endif

#endif
