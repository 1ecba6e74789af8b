#pragma once

#include "data/ReferenceWriteLog.h"
#include "editor/UndoManager.h"

namespace KS {

// The stored values of the object references a field edit changes, around
// the edit. A field step's cells show a reference to an object out of the
// scene (deleted, its undo held) as none, so undoing an edit of it wrote
// none back: the values before and after go back and forth with the step as
// a derived change.
class KeptReferenceValues {
public:
    // After the edit: hands the change to the undo stack's latest step, when
    // the edit changed a reference.
    void AttachChange(UndoManager& undo) const;

private:
    ReferenceWriteLog mLog;  // notes the edit's writes from construction on
};

} // namespace KS
