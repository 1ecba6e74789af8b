#include "editor/OwnedFields.h"

#include <cstring>
#include <new>
#include <utility>

namespace KS {

namespace {

bool HoldsText(FieldType type)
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

// Calls visit on every cell of a text field that holds a text of its own:
// the cell itself, or the used elements of a list.
template <typename Visit>
void ForEachTextCell(FieldInstance* cells, const StructDescription& description, Visit visit)
{
    for (int32_t i = 0; i < description.fieldCount; ++i) {
        if (!HoldsText(description.fields[i].type)) {
            continue;
        }
        FieldInstance& cell = cells[i];
        if (cell.elementCapacity <= 0) {
            visit(cell);
            continue;
        }
        const int32_t used = GetUsedElementCount(cell);
        for (int32_t e = 0; e < used; ++e) {
            visit(cell.value.elements[e]);
        }
    }
}

// Elements past the used count may still borrow texts the source dropped.
void ClearUnusedTexts(FieldInstance* cells, const StructDescription& description)
{
    for (int32_t i = 0; i < description.fieldCount; ++i) {
        FieldInstance& cell = cells[i];
        if (!HoldsText(description.fields[i].type) || cell.elementCapacity <= 0 || cell.value.elements == nullptr) {
            continue;
        }
        for (int32_t e = GetUsedElementCount(cell); e < cell.elementCapacity; ++e) {
            cell.value.elements[e].value.text = nullptr;
        }
    }
}

// The links InitializeFields makes, into this array; an element cell links as its list cell.
void LinkShowIf(FieldInstance* cells, const StructDescription& description)
{
    for (int32_t i = 0; i < description.fieldCount; ++i) {
        FieldInstance& cell = cells[i];
        cell.showIfCell = nullptr;
        cell.showIfField = nullptr;
        const FieldInfo& field = description.fields[i];
        const int32_t controller = field.showIfField != 0 ? GetFieldIndex(&description, field.showIfField) : -1;
        if (controller >= 0) {
            cell.showIfCell = &cells[controller];
            cell.showIfField = &description.fields[controller];
        }
        cell.dynamicOptions = nullptr;
        cell.dynamicOptionsSize = 0;
        cell.modified = 1;
        if (cell.elementCapacity <= 0 || cell.value.elements == nullptr) {
            continue;
        }
        for (int32_t e = 0; e < cell.elementCapacity; ++e) {
            FieldInstance& element = cell.value.elements[e];
            element.showIfCell = cell.showIfCell;
            element.showIfField = cell.showIfField;
            element.dynamicOptions = nullptr;
            element.dynamicOptionsSize = 0;
        }
    }
}

} // namespace

OwnedFields::~OwnedFields()
{
    Release();
}

OwnedFields::OwnedFields(OwnedFields&& other) noexcept
    : mCells(std::exchange(other.mCells, nullptr)),
      mDescription(std::exchange(other.mDescription, nullptr)),
      mTexts(std::move(other.mTexts))
{
}

OwnedFields& OwnedFields::operator=(OwnedFields&& other) noexcept
{
    if (this != &other) {
        Release();
        mCells = std::exchange(other.mCells, nullptr);
        mDescription = std::exchange(other.mDescription, nullptr);
        mTexts = std::move(other.mTexts);
    }
    return *this;
}

void OwnedFields::Release()
{
    DestroyFields(mCells, mDescription);
    mCells = nullptr;
    mDescription = nullptr;
    mTexts.reset();
}

OwnedFields OwnedFields::Copy(const FieldInstance* cells, const StructDescription* description)
{
    OwnedFields copy;
    if (cells == nullptr || HasNoFields(description) || !CheckFieldIntegrity(description, cells)) {
        return copy;
    }
    copy.mCells = DuplicateFields(cells, description);
    if (copy.mCells == nullptr) {
        return copy;
    }
    copy.mDescription = description;
    ClearUnusedTexts(copy.mCells, *description);
    size_t bytes = 0;
    ForEachTextCell(copy.mCells, *description, [&bytes](const FieldInstance& cell) {
        if (cell.value.text != nullptr) {
            bytes += std::strlen(cell.value.text) + 1;
        }
    });
    if (bytes > 0) {
        copy.mTexts.reset(new (std::nothrow) char[bytes]);
        if (copy.mTexts == nullptr) {
            copy.Release();
            return copy;
        }
    }
    char* cursor = copy.mTexts.get();
    ForEachTextCell(copy.mCells, *description, [&cursor](FieldInstance& cell) {
        if (cell.value.text == nullptr) {
            return;
        }
        const size_t length = std::strlen(cell.value.text) + 1;
        std::memcpy(cursor, cell.value.text, length);
        cell.value.text = cursor;
        cursor += length;
    });
    LinkShowIf(copy.mCells, *description);
    return copy;
}

} // namespace KS
