/*
 * Builds, copies, inspects and frees the cell arrays that hold an object's field values in the
 * order of its description. A list field's cell owns a second array sized to its capacity, while
 * show-if links point at cells of the top-level array. Arrays come from InitializeFields or
 * DuplicateFields and go back through DestroyFields with the same description, because the cells
 * do not store how many there are. The other functions work on modified marks, visibility and
 * counts.
 */
#include "core/FieldInstance.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Log.h"

namespace KS {

namespace {

// Cells are created zeroed byte for byte; calloc also refuses a count whose size overflows.
FieldInstance* AllocateCells(int32_t count)
{
    FieldInstance* cells = static_cast<FieldInstance*>(std::calloc(size_t(count), sizeof(FieldInstance)));
    if (cells == nullptr) {
        KS_ERROR("Out of memory for %d field cells", count);
    }
    return cells;
}

// Cell i is a byte copy of source[i * stride]: stride 1 copies an array, stride 0
// repeats one cell (new element cells start as exact copies of their list cell).
FieldInstance* CopyCells(const FieldInstance* source, int32_t count, int32_t stride)
{
    FieldInstance* cells = AllocateCells(count);
    if (cells == nullptr) {
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Pointers are copied as they stand, so a copied list cell refers to the source's elements
        // until the caller replaces them.
        std::memcpy(&cells[i], &source[i * stride], sizeof(FieldInstance));
    }
    return cells;
}

// The first count cells, destroyed and freed; for undoing a half-built array.
void FreeCells(FieldInstance* cells, int32_t count)
{
    // Cells from count on may be unfinished or borrow their elements, so they are not looked into;
    // their memory still goes with the array.
    for (int32_t i = 0; i < count; ++i) {
        DestroyField(&cells[i]);
    }
    std::free(cells);
}

// Deeper than any real table: a show-if chain this long loops back on itself.
constexpr int kMaxShowIfDepth = 64;

// Recurses up the chain of controlling fields first: a hidden controller hides its dependants
// whatever value it holds.
bool IsFieldHiddenAtDepth(const FieldInfo& field, const FieldInstance& cell, int depth)
{
    if (field.showIfValueCount <= 0 || field.showIfValues == nullptr || cell.showIfCell == nullptr ||
        cell.showIfField == nullptr) {
        return false;
    }
    if (depth >= kMaxShowIfDepth) {
        KS_ERROR("Show-if chain of field %08x loops; showing it", cell.id);
        return false;
    }
    const FieldInfo& controller = *cell.showIfField;
    if (IsFieldHiddenAtDepth(controller, *cell.showIfCell, depth + 1)) {
        return true;
    }
    // A FLOAT controller at 2.7 compares as 2, so a field with show-if values 2 and 5 is shown and
    // one with only 3 is hidden.
    int32_t value = GetShowIfValue(controller.type, *cell.showIfCell);
    for (int32_t i = 0; i < field.showIfValueCount; ++i) {
        if (field.showIfValues[i] == value) {
            return false;
        }
    }
    return true;
}

} // namespace

FieldInstance* InitializeFields(const StructDescription* description)
{
    if (HasNoFields(description)) {
        return nullptr;
    }
    int32_t count = description->fieldCount;
    FieldInstance* cells = AllocateCells(count);
    if (cells == nullptr) {
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i) {
        const FieldInfo& field = description->fields[i];
        FieldInstance& cell = cells[i];
        cell.id = field.id;
        cell.numericMode = 1;
        if (field.showIfField != 0) {
            int32_t controller = GetFieldIndex(description, field.showIfField);
            // A negative index leaves both links null, and IsFieldHidden treats such a field as
            // shown.
            if (controller >= 0) {
                // The controller may come later in the table and still be unfilled. Its address is
                // already final, because the array is allocated at full size and never moved.
                cell.showIfCell = &cells[controller];
                cell.showIfField = &description->fields[controller];
            }
        }
        if (field.maxElementCount > 0) {
            // Done after the id, mode and links are set, so every element inherits them, and
            // before the capacity is set, so the elements themselves count as single values.
            FieldInstance* elements = CopyCells(&cell, field.maxElementCount, 0);
            if (elements == nullptr) {
                // Cell i has no elements yet; only the cells before it can own an array.
                FreeCells(cells, i);
                return nullptr;
            }
            cell.value.elements = elements;
            cell.elementCount = 0;
            cell.elementCapacity = field.maxElementCount;
        }
    }
    return cells;
}

FieldInstance* DuplicateFields(const FieldInstance* cells, const StructDescription* description)
{
    if (cells == nullptr || HasNoFields(description)) {
        return nullptr;
    }
    int32_t count = description->fieldCount;
    FieldInstance* copy = CopyCells(cells, count, 1);
    if (copy == nullptr) {
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i) {
        FieldInstance& cell = copy[i];
        if (cell.elementCapacity <= 0) {
            continue;
        }
        // A destroyed list cell keeps its capacity but has no elements to copy.
        if (cells[i].value.elements == nullptr) {
            continue;
        }
        // Copies the whole capacity, not just the used elements, so the copy's elementCapacity
        // stays true.
        FieldInstance* elements = CopyCells(cells[i].value.elements, cell.elementCapacity, 1);
        if (elements == nullptr) {
            // Cells from i on still point at the source's elements: free only ours.
            FreeCells(copy, i);
            return nullptr;
        }
        cell.value.elements = elements;
    }
    return copy;
}

// Compares ids only. The array carries no length, so the caller must pass at least fieldCount
// cells.
bool CheckFieldIntegrity(const StructDescription* description, const FieldInstance* cells)
{
    if (HasNoFields(description)) {
        return true;
    }
    if (cells == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < description->fieldCount; ++i) {
        if (cells[i].id != description->fields[i].id) {
            return false;
        }
    }
    return true;
}

void FindModifiedField(const FieldInstance* cells, int32_t count, int32_t& index, bool& several)
{
    index = -1;
    several = false;
    if (cells == nullptr) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (cells[i].modified != 1) {
            continue;
        }
        // A second hit settles the answer, so the scan ends with index still on the first.
        // Modified bytes 0, 1, 0, 1 give index 1 and several true.
        if (index >= 0) {
            several = true;
            return;
        }
        index = i;
    }
}

void ClearModified(FieldInstance* cells, int32_t count)
{
    if (cells == nullptr) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        cells[i].modified = 0;
    }
}

void DestroyField(FieldInstance* cell)
{
    if (cell == nullptr || cell->elementCapacity <= 0 || cell->value.elements == nullptr) {
        return;
    }
    // A count above the capacity would walk off the array.
    int32_t used = cell->elementCount < cell->elementCapacity ? cell->elementCount : cell->elementCapacity;
    for (int32_t i = 0; i < used; ++i) {
        DestroyField(&cell->value.elements[i]);
    }
    std::free(cell->value.elements);
    // The null pointer makes a repeated call return early and tells DuplicateFields there is
    // nothing to copy.
    cell->value.elements = nullptr;
}

void DestroyFields(FieldInstance* cells, const StructDescription* description)
{
    if (cells == nullptr) {
        return;
    }
    // Without fields there are no cells to look into, so only the array itself is freed.
    FreeCells(cells, HasNoFields(description) ? 0 : description->fieldCount);
}

int32_t GetShowIfValue(FieldType type, const FieldInstance& cell)
{
    switch (type) {
    case FieldType::kInteger:
    case FieldType::kStringList:
    case FieldType::kChannelList:
        return cell.value.intValue;
    case FieldType::kFloat: {
        // Truncation outside the int32 range is undefined: clamp, and let NaN match nothing real.
        float value = cell.value.floatValue;
        if (std::isnan(value)) {
            return -1;
        }
        // The bound is 2^31, one above INT32_MAX, because a float cannot hold INT32_MAX exactly;
        // hence the test includes equality.
        if (value >= 2147483648.0f) {
            return INT32_MAX;
        }
        if (value <= -2147483648.0f) {
            return INT32_MIN;
        }
        return int32_t(value);
    }
    case FieldType::kBoolean:
        return cell.value.boolValue != 0 ? 1 : 0;
    case FieldType::kAssetReference:
        // An empty path counts as no asset, just like a null one.
        return cell.value.text != nullptr && cell.value.text[0] != '\0' ? 1 : 0;
    default:
        return -1;
    }
}

bool IsFieldHidden(const FieldInfo& field, const FieldInstance& cell)
{
    return IsFieldHiddenAtDepth(field, cell, 0);
}

// Clamps at both ends, so the result can bound a loop over the elements: a count of 9 with
// capacity 4 gives 4, a negative count gives 0.
int32_t GetUsedElementCount(const FieldInstance& cell)
{
    if (cell.value.elements == nullptr || cell.elementCount <= 0) {
        return 0;
    }
    return cell.elementCount < cell.elementCapacity ? cell.elementCount : cell.elementCapacity;
}

int32_t GetDynamicOptionCount(const FieldInstance& cell)
{
    constexpr int32_t kPointerSize = int32_t(sizeof(const char*));
    // With 8-byte pointers, 24 bytes give 3 options, while 20 bytes give 0 rather than 2.
    if (cell.dynamicOptions == nullptr || cell.dynamicOptionsSize <= 0 || cell.dynamicOptionsSize % kPointerSize != 0) {
        return 0;
    }
    return cell.dynamicOptionsSize / kPointerSize;
}

} // namespace KS
