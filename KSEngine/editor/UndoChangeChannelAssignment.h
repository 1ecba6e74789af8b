#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"

namespace KS {

// Which object the current scene of its pool's root had on one channel
// before and after an assignment; a null object is an empty channel.
class UndoChangeChannelAssignment : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UCHA';

    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    void SetBefore(int32_t channel, const Handle<GameObject>& object);
    void SetAfter(int32_t channel, const Handle<GameObject>& object);

private:
    // Nothing without a current scene, or for a value that is no channel.
    void Assign(const Handle<GameObject>& object) const;

    int32_t mChannel = 0;  // special reference value: 5 to 14, 1024 to 1151
    Handle<GameObject> mBefore;
    Handle<GameObject> mAfter;
};

} // namespace KS
