/*
 * Builds deep copies of component cells in up to three memory blocks: cells, list elements and
 * texts. Copy takes the values from the given cells, while Present has the object fill them in;
 * both go through Make. Make first copies the cells bytewise, then points lists and show-if links
 * into its own blocks, lets the object fill in its values, and gathers the texts last. The order
 * matters because each stage works on pointers the one before has settled. Any failure returns an
 * empty copy, and the blocks already taken are released with it.
 */
#include "editor/OwnedFields.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "editor/UndoBlockPool.h"

namespace KS {

namespace {

bool HoldsTextKind(FieldType type)
{
    switch (type) {
    case FieldType::kLabel:
    case FieldType::kString:
    case FieldType::kAssetReference:
    case FieldType::kAutocompleteString:
    case FieldType::kMultilineString:
        return true;
    default:
        return false;
    }
}

// Whether the cell's value word is a text: by the field's kind, or an object
// reference holding a name when the copy takes those as texts.
bool HoldsText(FieldType type, const FieldInstance& cell, OwnedFields::References references)
{
    // An object reference's value word is read as a text only when its name flag is set; otherwise
    // it is an id and must not be followed as a pointer.
    return HoldsTextKind(type) || (references == OwnedFields::References::kNamesAsTexts &&
                                   type == FieldType::kObjectReference && cell.nameFlag != 0);
}

bool HasElements(const FieldInstance& cell)
{
    return cell.elementCapacity > 0 && cell.value.elements != nullptr;
}

// Calls visit on every cell of a text field that holds a text of its own:
// the cell itself, or the used elements of a list.
template <typename Cell, typename Visit>
void ForEachTextCell(Cell* cells, const StructDescription& description, OwnedFields::References references,
                     Visit visit)
{
    for (int32_t i = 0; i < description.fieldCount; ++i) {
        const FieldType type = description.fields[i].type;
        Cell& cell = cells[i];
        // No capacity means a plain cell whose own value word may be a text. A list cell's value
        // word points to elements instead, so only the elements are visited.
        if (cell.elementCapacity <= 0) {
            if (HoldsText(type, cell, references)) {
                visit(cell);
            }
            continue;
        }
        const int32_t used = GetUsedElementCount(cell);
        for (int32_t e = 0; e < used; ++e) {
            if (HoldsText(type, cell.value.elements[e], references)) {
                visit(cell.value.elements[e]);
            }
        }
    }
}

// The index of the cell the source's show-if link names: by its place in
// the source array, else (a copy sharing another array's links) by the
// description; -1 for none.
int32_t ControllerIndex(const FieldInstance* source, int32_t i, const StructDescription& description)
{
    // Compared as integers because the link may point into an unrelated array. The remainder test
    // accepts only the start of a cell: a link three cell sizes past the start gives index 3.
    const uintptr_t link = reinterpret_cast<uintptr_t>(source[i].showIfCell);
    const uintptr_t start = reinterpret_cast<uintptr_t>(source);
    const uintptr_t end = start + uintptr_t(description.fieldCount) * sizeof(FieldInstance);
    if (link >= start && link < end && (link - start) % sizeof(FieldInstance) == 0) {
        return int32_t((link - start) / sizeof(FieldInstance));
    }
    const uint32_t controller = description.fields[i].showIfField;
    return controller != 0 ? GetFieldIndex(&description, controller) : -1;
}

// Links into the copy; the dynamic options stay with the object.
void Relink(FieldInstance& cell, FieldInstance* cells, int32_t controller, const StructDescription& description)
{
    cell.showIfCell = controller >= 0 ? &cells[controller] : nullptr;
    cell.showIfField = controller >= 0 ? &description.fields[controller] : nullptr;
    cell.dynamicOptions = nullptr;
    cell.dynamicOptionsSize = 0;
}

} // namespace

// The blocks are raw memory filled bytewise, so they are given back without running destructors.
// The flag travels with each block, since a pool block must not reach the heap's delete.
void OwnedFields::Release::operator()(void* block) const
{
    if (pooled) {
        UndoBlockPool::Free(block);
    } else {
        ::operator delete(block);
    }
}

template <typename T>
OwnedFields::Block<T> OwnedFields::Take(size_t count, UndoBlockPool* blocks)
{
    const size_t bytes = sizeof(T) * count;
    // The heap request does not throw, so running out of memory shows as a null block that Make
    // tests for.
    void* memory = blocks != nullptr ? blocks->Allocate(bytes) : ::operator new(bytes, std::nothrow);
    return Block<T>(static_cast<T*>(memory), Release{blocks != nullptr});
}

OwnedFields OwnedFields::Copy(const FieldInstance* cells, const StructDescription* description, References references,
                              Marks marks, UndoBlockPool* blocks)
{
    return Make(cells, description, references, marks, nullptr, blocks);
}

OwnedFields OwnedFields::Present(DescribableObject& object, References references, UndoBlockPool* blocks)
{
    return Make(object.GetCellLayout(), object.Describe(), references, Marks::kAll, &object, blocks);
}

OwnedFields OwnedFields::Make(const FieldInstance* cells, const StructDescription* description, References references,
                              Marks marks, DescribableObject* filler, UndoBlockPool* blocks)
{
    OwnedFields copy;
    // Everything below trusts the field count, the types and the element pointers, so cells that
    // fail this check are never copied.
    if (cells == nullptr || HasNoFields(description) || !CheckFieldIntegrity(description, cells)) {
        return copy;
    }
    const int32_t count = description->fieldCount;
    size_t elementCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Capacity is counted rather than the used number, because each copied list keeps its
        // capacity. Lists of 4 and 3 share a block of 7, the second starting at element 4.
        elementCount += HasElements(cells[i]) ? size_t(cells[i].elementCapacity) : 0;
    }
    copy.mCells = Take<FieldInstance>(size_t(count), blocks);
    if (elementCount > 0) {
        copy.mElements = Take<FieldInstance>(elementCount, blocks);
    }
    if (copy.mCells == nullptr || (elementCount > 0 && copy.mElements == nullptr)) {
        return OwnedFields();
    }
    FieldInstance* own = copy.mCells.get();
    std::memcpy(own, cells, sizeof(FieldInstance) * size_t(count));
    FieldInstance* elements = copy.mElements.get();
    for (int32_t i = 0; i < count; ++i) {
        FieldInstance& cell = own[i];
        // The index comes from the source array, where the link still points, and is then applied
        // to the copy's array.
        Relink(cell, own, ControllerIndex(cells, i, *description), *description);
        if (!HasElements(cell)) {
            continue;
        }
        std::memcpy(elements, cells[i].value.elements, sizeof(FieldInstance) * size_t(cell.elementCapacity));
        cell.value.elements = elements;
        for (int32_t e = 0; e < cell.elementCapacity; ++e) {
            FieldInstance& element = elements[e];
            // Elements take their list's show-if link, already aimed into the copy, in place of
            // the source's pointers.
            element.showIfCell = cell.showIfCell;
            element.showIfField = cell.showIfField;
            element.dynamicOptions = nullptr;
            element.dynamicOptionsSize = 0;
        }
        elements += cell.elementCapacity;
    }
    // Filled only once the lists have their own storage, so values do not go into the source's
    // elements, and before the texts are measured, because the filled cells may point to new ones.
    if (filler != nullptr) {
        filler->FillCopy(own);
    }
    for (int32_t i = 0; i < count; ++i) {
        FieldInstance& cell = own[i];
        // Set after the filling, so the marks here are final whatever the object did to them.
        cell.modified = marks == Marks::kAll ? 1 : cells[i].modified;
        // Elements past the used count may still borrow texts the source dropped.
        if (HasElements(cell) && HoldsTextKind(description->fields[i].type)) {
            for (int32_t e = GetUsedElementCount(cell); e < cell.elementCapacity; ++e) {
                cell.value.elements[e].value.text = nullptr;
            }
        }
    }
    size_t textBytes = 0;
    // This pass measures and the one below copies, so both must visit the same cells. The texts
    // "ab" and "cde" need 3 + 4 = 7 bytes with their terminators, and the second starts at offset
    // 3.
    ForEachTextCell(own, *description, references, [&textBytes](const FieldInstance& cell) {
        textBytes += cell.value.text != nullptr ? std::strlen(cell.value.text) + 1 : 0;
    });
    if (textBytes > 0) {
        copy.mTexts = Take<char>(textBytes, blocks);
    }
    if (textBytes > 0 && copy.mTexts == nullptr) {
        return OwnedFields();
    }
    char* cursor = copy.mTexts.get();
    ForEachTextCell(own, *description, references, [&cursor](FieldInstance& cell) {
        if (cell.value.text == nullptr) {
            return;
        }
        const size_t length = std::strlen(cell.value.text) + 1;
        std::memcpy(cursor, cell.value.text, length);
        cell.value.text = cursor;
        cursor += length;
    });
    // Returning moves the block handles but not the blocks, so the pointers from cells to
    // elements, texts and other cells stay valid.
    return copy;
}

} // namespace KS
