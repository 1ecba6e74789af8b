#pragma once

#include <cstdint>

#include "core/FieldType.h"

namespace KS {

// One static record per reflected field, in a class's sFields table. Fields
// not given in a table entry stay zero: no options, always shown, one value,
// no numeric limits.
struct FieldInfo {
    uint32_t id = 0;                        // four-character code, unique within its description
    const char* label = nullptr;            // null: no control of its own (hidden wait flags)
    FieldType type = FieldType::kInteger;
    const char* const* options = nullptr;   // STRINGLIST and AUTOCOMPLETE_STRING texts
    int32_t optionCount = 0;
    uint32_t showIfField = 0;               // id of the field controlling visibility; 0 always shown
    const int32_t* showIfValues = nullptr;  // controlling values for which this field is shown
    int32_t showIfValueCount = 0;
    int32_t maxElementCount = 0;            // 0 a single value, N > 0 a list of up to N values
    float minimum = 0.0f;                   // numeric control limits, all 0 for none
    float maximum = 0.0f;
    float step = 0.0f;
};

// Writes the four characters, high byte first, and a terminating NUL.
void FieldIDToString(uint32_t id, char (&text)[5]);

// Takes the first four bytes of the text, the first in the high byte. A text
// shorter than four bytes fills the rest with 0; null gives 0.
uint32_t StringToFieldID(const char* text);

} // namespace KS
