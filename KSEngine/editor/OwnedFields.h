#pragma once

#include <cstddef>
#include <memory>

#include "core/DescribableObject.h"
#include "core/FieldInstance.h"
#include "core/StructDescription.h"

namespace KS {

class UndoBlockPool;

// A copy of a component's cells that owns all it points to: element cells,
// every text (element cells' included) and show-if links into itself. An
// undo step holds these, because the cells it is made from borrow texts from
// the component's strings or the property editor's buffers, which change or
// go while the step lives. Every top-level cell is marked modified unless
// asked otherwise, so a component that applies only marked cells takes the
// whole copy back. Object
// reference cells are copied as ids unless asked otherwise (actions name
// layer folders in them), and the dynamic options, which the object owns,
// are dropped: nothing reads them as values. The cells,
// their elements and their texts are three blocks, so a copy costs three
// allocations whatever the fields hold; an undo step's copies take them from
// its stack's pool, where an allocation is a pointer moved on.
class OwnedFields {
public:
    OwnedFields() = default;
    OwnedFields(OwnedFields&& other) noexcept = default;
    OwnedFields& operator=(OwnedFields&& other) noexcept = default;
    OwnedFields(const OwnedFields&) = delete;
    OwnedFields& operator=(const OwnedFields&) = delete;

    // How object reference cells are copied: always as ids (components use
    // the name flag for other things), or, with a non-zero name flag, as the
    // name texts the flag says they hold.
    enum class References { kIDs, kNamesAsTexts };

    // Whether the copy's top-level cells are all marked modified (a step's
    // whole state) or keep the source's marks (an edit applied from the copy).
    enum class Marks { kAll, kKept };

    // Empty for null cells, a description without fields or cells that do not
    // match it, and when memory runs out. The blocks come from blocks when it
    // is not null, else from the heap.
    static OwnedFields Copy(const FieldInstance* cells, const StructDescription* description,
                            References references = References::kIDs, Marks marks = Marks::kAll,
                            UndoBlockPool* blocks = nullptr);

    // The object's present values, filled straight into the copy: no
    // duplicate of its cells made and freed, and the cells it owns, which an
    // edit may be changing, left as they are. Every top-level cell is marked.
    static OwnedFields Present(DescribableObject& object, References references = References::kIDs,
                               UndoBlockPool* blocks = nullptr);

    // Null when empty.
    const FieldInstance* Cells() const { return mCells.get(); }
    bool Empty() const { return mCells == nullptr; }

private:
    // Gives a block back to the pool it came from, or to the heap.
    struct Release {
        bool pooled;  // value-initialised to false by an empty handle
        void operator()(void* block) const;
    };
    template <typename T>
    using Block = std::unique_ptr<T, Release>;  // count Ts, uninitialised when taken
    template <typename T>
    static Block<T> Take(size_t count, UndoBlockPool* blocks);

    // A copy of cells, filled by filler when not null before its texts are taken.
    static OwnedFields Make(const FieldInstance* cells, const StructDescription* description, References references,
                            Marks marks, DescribableObject* filler, UndoBlockPool* blocks);

    Block<FieldInstance> mCells;     // one per field of the description
    Block<FieldInstance> mElements;  // every list cell's elements, end to end
    Block<char> mTexts;              // every text the cells point to, NUL-terminated
};

} // namespace KS
