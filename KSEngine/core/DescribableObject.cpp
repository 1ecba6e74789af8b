/*
 * Keeps one set of field cells per object, made on first need, and moves values between it and the
 * object through the subclass's FillFields and ApplyFields. Values go out through GetInfo or
 * FillCopy and come back through UpdateInfo, which applies cells only once they match the
 * description.
 */
#include "core/DescribableObject.h"

#include "core/Log.h"

namespace KS {

void DescribableObject::Shutdown()
{
    DestroyFields(mFields, Describe());
    // Reset so that a later GetCellLayout makes new cells instead of returning freed ones.
    mFields = nullptr;
}

const FieldInstance* DescribableObject::GetCellLayout()
{
    const StructDescription* description = Describe();
    if (HasNoFields(description)) {
        return nullptr;
    }
    if (mFields == nullptr) {
        mFields = InitializeFields(description);
    }
    return mFields;
}

FieldInstance* DescribableObject::GetInfo(bool copy)
{
    if (GetCellLayout() == nullptr) {
        return nullptr;
    }
    // With copy, only the duplicate is filled; the object's own cells keep their earlier values.
    FieldInstance* cells = copy ? DuplicateFields(mFields, Describe()) : mFields;
    if (cells != nullptr) {
        FillFields(cells);
    }
    return cells;
}

void DescribableObject::FillCopy(FieldInstance* cells)
{
    if (cells != nullptr) {
        FillFields(cells);
    }
}

void DescribableObject::UpdateInfo(const FieldInstance* cells)
{
    const StructDescription* description = Describe();
    if (HasNoFields(description)) {
        return;
    }
    if (!CheckFieldIntegrity(description, cells)) {
        KS_ERROR("Field cells do not match \"%s\"; the object is left unchanged",
                 description->name != nullptr ? description->name : "");
        return;
    }
    ApplyFields(cells);
}

} // namespace KS
