#pragma once

#include <cstdint>
#include <vector>

#include "assets/AddressablePrefix.h"
#include "core/Handle.h"
#include "core/StringObject.h"
#include "data/ValueReference.h"

namespace KS {

class GameObject;

// A text a designer types may address game data instead of standing for
// itself: «list:Name[row][column]» reads one cell of a list (rows and columns
// from 1, each a number, a column name or a visible variable), «text:Key»
// reads a text of the current text database.

// Form status of CheckAddressableString.
enum AddressableStringStatus : int32_t {
    kNotAddressable = 0,
    kMalformedAddress = 1,
    kWellFormedAddress = 2,
};

// Checks the form only: nothing is looked up.
int32_t CheckAddressableString(const char* text, int32_t pool);

// The text to use, in a new string of the pool (a text or asset cell gives its
// own text object, to be read, not changed). The object's point of view counts
// for list and variable names; it may be null. A list form that cannot be
// resolved keeps the whole text and reports each failed part to the designer
// debug log (nothing for a null object); an unknown text key gives "". With
// references, the value references the result depends on are appended, and one
// constant for a failed list form.
Handle<StringObject> ResolveAddressableString(const char* text, const Handle<GameObject>& object, int32_t pool,
                                              std::vector<ValueReference>* references);

// One designer error line «** Reference "text" in object 'name': message»;
// nothing when the object is not valid or its root keeps no debug log.
void ReportReferenceFailure(const Handle<GameObject>& object, int32_t pool, const char* text, const char* format,
                            ...) __attribute__((format(printf, 4, 5)));

} // namespace KS
