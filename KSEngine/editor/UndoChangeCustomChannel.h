#pragma once

#include <cstdint>
#include <vector>

#include "editor/UndoManager.h"
#include "project/Project.h"

namespace KS {

// The creation, deletion, renaming or recolouring of one of the project's
// custom channels: copies of the channel's definition and of the project's
// channel order. The project only ever receives copies, so editing a channel
// after an undo never alters what a recorded step restores. Acts on the
// project of its own pool's root; nothing without one.
class UndoChangeCustomChannel : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UCCH';
    // Renames of one channel merge under this accumulation kind, keyed by its index.
    static constexpr int32_t kNameAccumulationKind = 2;

    enum Operation : int32_t { kCreated = 0, kDeleted = 1, kNameChanged = 2, kColorChanged = 3 };

    struct SavedData {
        Project::ChannelDefinition definition;  // the empty one: inactive, no name, white
        std::vector<int32_t> channelOrder;
        int32_t lastAdded = 0;
    };

    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    void SetCreateBefore();
    void SetCreateAfter(int32_t index);
    void SetDelete(int32_t index);
    void SetModifyBefore(int32_t index, Operation operation);
    void SetModifyAfter(int32_t index, Operation operation);

    // The same definition with a name string of this step's pool.
    Project::ChannelDefinition CopyChannelDef(const Project::ChannelDefinition& definition) const;

private:
    Handle<Project> GetProject() const;
    // The project when the step names a channel index; null otherwise.
    Handle<Project> GetTarget() const;
    // The project's channel order and last-added index.
    static void SaveOrder(const Project& project, SavedData& saved);
    static void RestoreOrder(Project& project, const SavedData& saved);
    // Records the operation on the channel and a copy of its definition into
    // saved; the project when the index names a channel, else null.
    Handle<Project> TakeChannel(int32_t index, Operation operation, SavedData& saved);
    // Undo (true) or redo (false) of the recorded operation.
    void Apply(bool undo) const;
    // Puts a copy of saved's definition in the channel's slot.
    void RestoreDefinition(Project& project, const SavedData& saved) const;

    Operation mOperation = kCreated;
    int32_t mChannel = 0;  // 0 to 127
    SavedData mBefore;
    SavedData mAfter;
};

} // namespace KS
