#ifndef KESTRINE_COMPONENT_FIELD_COMMANDS_H
#define KESTRINE_COMPONENT_FIELD_COMMANDS_H

/*
 * Any component read and edited through its reflected fields: the static
 * description (field ids and labels) and the component's own cell array.
 * Plain C, where the cells are opaque; the conventions are CommandConventions.h's.
 */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
namespace KS {
struct FieldInstance;
struct StructDescription;
}
typedef KS::FieldInstance FieldInstance;
typedef KS::StructDescription StructDescription;
extern "C" {
#else
typedef struct FieldInstance FieldInstance;
typedef struct StructDescription StructDescription;
#endif

/* The component types a user may add, sorted by name in byte order. Both
 * arrays are the engine's and live as long as the program; null when no type
 * is registered. */
typedef struct TypeRegistryList {
    const char* const* names;
    const int32_t* types; /* four-character ids, parallel to names */
    int32_t count;
} TypeRegistryList;

/* Null for an invalid id or an index outside the component list. */
const StructDescription* GetComponentDescription(uint64_t objectID, int index);
/* Null unless the id is a registered component type. */
const StructDescription* GetComponentDescriptionByType(int32_t type);
/* The component's own cells, refreshed with its present values on every
 * call; not to be freed. Null for an invalid id or index. */
FieldInstance* GetComponentFields(uint64_t objectID, int index);
/* Applies the cells to component index; the cells marked modified name the
 * undo step ("Change <label>", "Change Object" for several), and edits of one
 * component merge into one step until CloseUndoCheckpoint. Cells that are not
 * the component's own kind of array are refused and change nothing. */
void UpdateComponentFields(uint64_t objectID, int index, FieldInstance* fields);
TypeRegistryList GetComponentNames(void);
bool IsValidComponentType(int32_t type);

#ifdef __cplusplus
}
#endif

#endif
