/*
 * Borrow saves the selection and the destructor restores it, but only if
 * PrepareGameObjectSelection returned without throwing.
 */
#include "mcpserver/ScopedSelection.h"

#include "mcpserver/SelectionBorrow.h"

namespace KS {

ScopedSelection::~ScopedSelection()
{
    if (mBorrowed) {
        RestoreSelection(mSaved);
    }
}

void ScopedSelection::Borrow(const std::string& persistentIdentifier)
{
    mSaved = PrepareGameObjectSelection(persistentIdentifier);
    mBorrowed = true;
}

} // namespace KS
