/*
 * Turns logged reference writes into a change the undo stack can run in both directions, with the
 * handles and both values held by the callback.
 */
#include "editor/KeptReferenceValues.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace KS {

void KeptReferenceValues::AttachChange(UndoManager& undo) const
{
    struct Change {
        Handle<GameObjectReference> reference;
        uint64_t before = 0;
        uint64_t after = 0;
    };
    std::vector<Change> changes;
    for (const ReferenceWriteLog::Write& write : mLog.Writes()) {
        // A reference whose value ended where it began is left out of the change.
        if (write.reference->GetValue() != write.before) {
            changes.push_back(Change{write.reference, write.before, write.reference->GetValue()});
        }
    }
    if (changes.empty()) {
        return;
    }
    undo.AttachDerivedChange([changes = std::move(changes)](bool redo) {
        for (const Change& change : changes) {
            change.reference->SetValue(redo ? change.after : change.before);
        }
    });
}

} // namespace KS
