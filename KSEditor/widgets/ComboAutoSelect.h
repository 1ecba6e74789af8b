#pragma once

#include <imgui.h>

#include <string>
#include <vector>

#include "widgets/InputTextStyle.h"

namespace KS {

// A combo whose field shows free text and whose popup filters its list by
// what is typed at its top. No state of its own between frames.
struct ComboAutoSelectDataMod {
    static constexpr int kCapacity = 127; // bytes of typed text, a terminator besides

    std::vector<std::string> items;
    int index = -1; // -1: none
    char input[kCapacity + 1] = "";

    // Copies the value in, cut at a character boundary.
    void SetInput(const char* value);
};

using ComboItemGetter = bool (*)(const void* items, int index, const char** out);

// The item's text for 0 <= index < count; false, out untouched, otherwise.
bool vector_item_getter(const void* items, int index, const char** out);
// The first item equal to the pattern, else the first containing it
// (ignoring ASCII case; for an empty pattern the first empty item), else -1.
int fuzzy_search(const char* pattern, const std::vector<std::string>& items);

// True when a choice was committed this frame: Enter in the popup's input or
// a click on an item. The caller then writes the input back to its value.
bool ComboAutoSelect(const char* label, ComboAutoSelectDataMod& data, InputTextStyle style, ImGuiComboFlags flags);
bool ComboAutoSelectComplex(const char* label, char* input, int capacity, int* current, ComboItemGetter getter,
                            const std::vector<std::string>& items, InputTextStyle style, ImGuiComboFlags flags);

} // namespace KS
