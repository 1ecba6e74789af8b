#pragma once

#include <cstdint>
#include <type_traits>

#include "core/FieldInfo.h"
#include "core/StructDescription.h"

namespace KS {

// One editable cell of a describable object's field, copied by bytes. Texts
// are borrowed: they point into the object's strings or the property editor's
// buffers, and the object copies them in UpdateInfo.
struct FieldInstance {
    // Read according to the field's type.
    union Value {
        int32_t intValue;          // INTEGER, STRINGLIST, CHANNEL_LIST, DYNAMIC_STRINGLIST
        float floatValue;          // FLOAT
        uint8_t boolValue;         // BOOLEAN, 0 or 1
        const char* text;          // text kinds, ASSET_REFERENCE (null for none), named OBJECT_REFERENCE
        int64_t objectID;          // OBJECT_REFERENCE: unique id, ~special reference, -1 none
        uint64_t id;               // ACTION_OBJECT, LIST_REFERENCE list id
        float color[4];            // COLOR rgba, COLOR (HSV) hsva
        FieldInstance* elements;   // list fields: elementCapacity cells
    };

    uint32_t id;                       // id of the field the cell belongs to
    Value value;
    FieldInstance* showIfCell;         // cell of the controlling field in the same array, or null
    const FieldInfo* showIfField;      // the controlling field, or null
    uint64_t variableID;               // INTEGER/FLOAT bound to a variable; 0 for a constant
    uint64_t variableOwner;            // persistent id of the bound variable's owner; 0 none
    uint64_t listOwner;                // LIST_REFERENCE: object id of the list's owner
    uint32_t listSource;               // LIST_REFERENCE: which list database is meant
    uint32_t numericMode;              // 1 in a new cell, 0 once a value reference filled it
    uint32_t nameFlag;                 // OBJECT_REFERENCE: non-zero when value.text is a name
    uint32_t pickerKind;               // OBJECT_REFERENCE: choices the object picker offers
    uint8_t modified;                  // 1 after the user changed the cell
    int32_t elementCount;              // used elements of a list field
    int32_t elementCapacity;           // the field's maximum element count, 0 for a single value
    const char* const* dynamicOptions; // DYNAMIC_STRINGLIST texts, owned by the object
    int32_t dynamicOptionsSize;        // bytes, one pointer (8 bytes) per option
};

static_assert(sizeof(FieldInstance::Value) == 16, "a cell value is 16 bytes");
static_assert(std::is_trivially_copyable_v<FieldInstance>, "cells are copied by bytes");

// A zeroed cell per field with its id, numeric mode 1, show-if links and, for
// list fields, its element cells. Null for a description without fields.
// Release with DestroyFields.
FieldInstance* InitializeFields(const StructDescription* description);

// Copies the cells and their element arrays; texts, nested arrays and show-if
// links stay shared with the source, so a copy is read for its values only.
// Null for a null array or a description without fields.
FieldInstance* DuplicateFields(const FieldInstance* cells, const StructDescription* description);

// True when cell i carries field i's id at every position; a null array
// passes only for a description without fields.
bool CheckFieldIntegrity(const StructDescription* description, const FieldInstance* cells);

// Index of the first modified cell, -1 when none; several tells whether a
// second one exists.
void FindModifiedField(const FieldInstance* cells, int32_t count, int32_t& index, bool& several);

// Clears the modified byte of the count cells, not of their element cells.
void ClearModified(FieldInstance* cells, int32_t count);

// The elements of a list cell that may be read: at most its capacity, 0 without elements.
int32_t GetUsedElementCount(const FieldInstance& cell);

// The choices of a DYNAMIC_STRINGLIST cell: its option bytes over the pointer
// size, 0 without options or when the size is no whole number of pointers.
int32_t GetDynamicOptionCount(const FieldInstance& cell);

// Frees the cell's element cells and clears the pointer.
void DestroyField(FieldInstance* cell);

// DestroyField on every cell of the description, then frees the array.
void DestroyFields(FieldInstance* cells, const StructDescription* description);

// The controlling value a show-if test compares, read from a cell of that type:
// the int32 of INTEGER, STRINGLIST and CHANNEL_LIST, FLOAT truncated, BOOLEAN 0
// or 1, ASSET_REFERENCE 1 with a path and 0 without, -1 for every other kind.
int32_t GetShowIfValue(FieldType type, const FieldInstance& cell);

// Whether the property editor hides the field: it has show-if values and a
// linked controlling cell, and either that field is hidden or its value is none
// of the show-if values.
bool IsFieldHidden(const FieldInfo& field, const FieldInstance& cell);

} // namespace KS
