#pragma once

namespace KS {

// What the shell's snapshot commands need of the Snapshots pane, which is
// built above the shell: the snapshot it has selected, and deleting it.
class SnapshotSelection {
public:
    virtual ~SnapshotSelection() = default;
    // The selected snapshot's index; -1 for none.
    virtual int GetSelected() const = 0;
    virtual void DeleteSelected() = 0;
};

} // namespace KS
