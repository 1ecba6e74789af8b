#ifndef KESTRINE_VARIABLE_COMMANDS_H
#define KESTRINE_VARIABLE_COMMANDS_H

/*
 * The game's numeric variables, read, edited and listed. Plain C; the
 * conventions are CommandConventions.h's.
 *
 * A source names the database (VariableSource): 0 the current scene's, 1 the
 * project's globals, 2 the project's system variables, 3 the variables of the
 * one selected object (none while zero or several are selected), 4 the action
 * parameters (listings and GetVariableName only), 5 the network session's.
 * Any other value, or an owner the root lacks, names none: the command
 * changes nothing and gives 0 or null.
 *
 * In the editor each change is one undo step; typed renames of one variable
 * merge into one "Rename Variable" step until another step or
 * CloseUndoCheckpoint. While a game runs the commands change the game's
 * variables and record nothing.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One listing entry. The name is the database's: valid until that variable
 * or folder changes. A folder path for an empty folder (id 0); a separator's
 * name begins with "-" and its other fields are 0. */
typedef struct VariableRecord {
    const char* name;
    uint64_t id;
    uint64_t ownerIdentifier; /* persistent id of the database's object; 0 for none */
    int32_t sourceTag;        /* the VariableSource it comes from */
} VariableRecord;

/* An array the listing made for the caller, to hand back to ReleaseVariableNames. */
typedef struct VariableNames {
    VariableRecord* records; /* null when empty */
    int32_t count;
} VariableNames;

double GetVariableValue(uint64_t variableID, int source);
/* The value in the variables of the current scene's object whose persistent
 * identifier is ownerIdentifier (a record's ownerIdentifier), selected or not;
 * 0 when no object or variable has them. */
double GetObjectVariableValue(uint64_t variableID, uint64_t ownerIdentifier);
/* Whether the source's database holds the variable. */
bool VariableExists(uint64_t variableID, int source);
/* "Change Value", unless the value moves by less than 0.00001 as 32-bit floats. */
void SetVariableValue(uint64_t variableID, int source, double value);
/* A "Folder/Name" places it in a folder. An existing name gives that variable,
 * set to 0; its "Add Variable" step then puts the old value back and keeps
 * it. 0 for a null or empty name or no database. */
uint64_t CreateNewVariable(const char* name, int source);
/* Nothing for a null or empty name or one another variable has. */
void SetVariableName(uint64_t variableID, int source, const char* name);
void RemoveVariable(uint64_t variableID, int source);
/* The Variables pane's drag: both display orders, entries of id 0 empty
 * folders named by their path. Taken only when the old order is the
 * database's present one and the new one names each of its variables once,
 * or all but one, which is then deleted ("Delete variable"); else nothing
 * changes. */
void ReorderVariableDatabase(int source, const uint64_t* oldIDs, const char* const* oldNames, int oldCount,
                             const uint64_t* newIDs, const char* const* newNames, int newCount);

/* What an object sees, separated by kind: its ancestors' variables (nearest
 * first, as "Parents/name" with prefixAncestors) and its own, the action
 * parameters when asked, the scene's, the project's globals and system
 * variables, the network session's. Object id 0 or all ones: none. */
VariableNames GetVariableNames(uint64_t objectID, bool includeActionParameters, bool prefixAncestors);
/* Each database in display order with its empty folders, no separators:
 * the object's own, the action parameters when asked, the scene's, the
 * project's globals and system variables, the network session's. */
VariableNames GetVariableNamesAndEmptyFolders(uint64_t objectID, bool includeActionParameters);
/* A null array is accepted. */
void ReleaseVariableNames(VariableNames names);
/* Moves whenever a listing above could come out otherwise (names, order,
 * folders, variables made or removed, databases made or gone); values do not
 * move it. */
uint64_t GetVariableListRevision(void);
/* Looked for in the object's own variables, the action parameters, the
 * scene's, the project's globals and system variables, the network
 * session's; null when none has it. */
const char* GetVariableName(uint64_t variableID, uint64_t objectID);
/* The variable a name or path names as seen from the object: *outID gets its
 * id (0 when none) and *outSource its database's source, left as it was when
 * none is found. Null outputs are skipped. */
void GetVariableID(const char* name, uint64_t objectID, uint64_t* outID, int* outSource);

#ifdef __cplusplus
}
#endif

#endif
