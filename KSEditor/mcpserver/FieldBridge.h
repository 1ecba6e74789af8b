#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/FieldInstance.h"
#include "mcp/json.h"

namespace KS {

// The bridge between a component's or action's reflected fields and the
// JSON the tools pass. Reading gives every value in a form the writing side
// takes back: 64-bit identifiers as numbers that must return as strings,
// references as tokens, bound numbers as the variable's name.
//
// Field list (the writing side's input): an array of {"fieldID": number,
// "value": string | boolean | {"variable": name, ...} | [strings]}.

// ---- Reading ----

// Sets "description" and "fields" on the last object of entries, or on a new
// one when entries is empty. With cells, each field carries its "value" read
// as seen from objectID (whose variables name bound numbers); without
// (the catalogue), none does. A null description does nothing.
void SerializeDescription(const StructDescription* description, const FieldInstance* cells, uint64_t objectID,
                          mcp::json& entries);
// One cell's value; null for a null cell and for the layout kinds.
mcp::json SerializeField(const FieldInstance* cell, FieldType type, uint64_t objectID);
// {"variable": name, "variableIdentifier": decimal id} of a bound number cell.
mcp::json SerializeVariableReference(const FieldInstance& cell, uint64_t objectID);

// "(none)", "(this object)", "channel:Red"...; empty for a handle that is a
// plain object id.
std::string ObjectReferenceTokenFromHandle(uint64_t handle);
// True with handle set when text is a token; false, handle untouched, when it
// is not one (read it as a decimal identifier then). Throws for a "channel:"
// or "(...)" text that names no channel or special reference.
bool ObjectReferenceHandleFromToken(const std::string& text, uint64_t& handle);
// The id form of a colour channel or a project channel.
bool IsChannelHandle(uint64_t handle);

// ---- Validation and writing ----

// Checks every element of the list against the description, throwing the
// first fault; changes nothing. cells, when given, are the target's present
// cells (parallel to the description's fields): an array action-sequence
// element may then name a sub-sequence one of them holds now. Without cells
// only "0" (a new sub-sequence) is accepted there.
void ValidateFields(const StructDescription* description, const mcp::json& fields,
                    const FieldInstance* cells = nullptr);
// ValidateFields against the registered action type's description.
void ValidateFieldsForActionSequence(int32_t actionType, const mcp::json& fields, const FieldInstance* cells = nullptr);

// Writes the list into the cells, marking each written cell modified. Texts
// are not copied: the cells point into fields' own strings, so fields must
// outlive the command that takes the cells over.
void WriteFields(const StructDescription* description, FieldInstance* cells, const mcp::json& fields,
                 uint64_t objectID);
// One text into one cell (or one element cell, element true) of field.
// persistentID is the object's, recorded as the owner of its own variables.
void WriteFieldValue(FieldInstance& cell, const FieldInfo& field, const std::string& text, uint64_t objectID,
                     uint64_t persistentID, bool element);

// Into the object's component of that type: the one at position, or the
// first of the type for a negative position. One undo step of the command.
// False, writing nothing, when no such component is there.
bool WriteFieldsToComponent(uint64_t objectID, int32_t componentType, const mcp::json& fields, int32_t position,
                            std::vector<std::string>& unstored);
// Into the action at position of the sequence, objectID resolving variables
// and the owner's references. False, writing nothing, when the sequence or
// the action is not there.
bool WriteFieldsToActionSequence(uint64_t sequenceID, int32_t position, uint64_t objectID, const mcp::json& fields,
                                 std::vector<std::string>& unstored);

// Appends "<type name> '<label>'" for each multi-line text of the list that
// the cells, read back after the write, do not hold.
void CollectUnstoredText(const StructDescription* description, const FieldInstance* cells, const mcp::json& fields,
                         std::vector<std::string>& unstored);
// Throws the "Text was not stored" error when unstored is not empty; every
// tool calls it after its last write, so the call's other changes stay.
void ThrowIfTextUnstored(const std::vector<std::string>& unstored);

// Throws unless value is {"items": [...]}; name is the argument's. Error
// texts list choices with JoinQuoted (CatalogueDescriptions.h).
void RequireItemsArray(const mcp::json& value, const std::string& name);
// True for an object whose "variable" is a non-empty string.
bool IsVariableReferenceValue(const mcp::json& value);

} // namespace KS
