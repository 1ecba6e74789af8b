#pragma once

#include "core/FieldInstance.h"
#include "core/Object.h"
#include "core/StructDescription.h"

namespace KS {

// Base of every class whose fields the property editor, the undo of field
// edits and the tool interface read and change through cells (actions,
// components, asset import settings). A subclass names its static table in
// Describe and moves values between its state and the cells in FillFields and
// ApplyFields; the cell bookkeeping lives here once.
class DescribableObject : public Object {
public:
    // Subclasses that override it call this one: it frees the cells.
    void Shutdown() override;

    // Fills the object's own cells from its state and returns them (the object
    // keeps them). With copy, fills and returns a duplicate the caller owns and
    // frees with DestroyFields. Null for a class without fields.
    virtual FieldInstance* GetInfo(bool copy);

    // Writes every cell back into the object when the cells match this class's
    // description position by position; otherwise leaves the object unchanged.
    virtual void UpdateInfo(const FieldInstance* cells);

    // The class's static field table; null for a class without fields.
    virtual const StructDescription* Describe() const = 0;

    // The object's own cells as they stand, made unfilled when there are none
    // yet: what a copy for FillCopy is laid out from. Null for a class
    // without fields or when memory runs out.
    const FieldInstance* GetCellLayout();
    // Fills cells the caller owns, laid out as a copy of GetCellLayout's
    // (ids, links and element arrays set), from the object's state, leaving
    // its own cells as they are: an undo step's copy of the present values
    // without a duplicate made and freed.
    void FillCopy(FieldInstance* cells);

protected:
    // State into cells, in description order. Cell ids, links and element
    // arrays are already set; write values, element counts and flags only.
    virtual void FillFields(FieldInstance* cells) { (void)cells; }
    // Cells into state; copy every text, the cells only borrow them.
    virtual void ApplyFields(const FieldInstance* cells) { (void)cells; }

private:
    FieldInstance* mFields = nullptr;  // created on first GetInfo, freed by Shutdown
};

} // namespace KS
