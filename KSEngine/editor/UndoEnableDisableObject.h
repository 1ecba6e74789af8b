#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"

namespace KS {

// One object's own enabled flag or locked flag changed. A step records one
// pair; the other stays equal and so is never written back, which leaves a
// flag changed in between by something else untouched.
class UndoEnableDisableObject : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UEDO';

    void Init() override;
    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    void SetObject(const Handle<GameObject>& object) { mObject = object; }
    void SetEnabled(bool before, bool after)
    {
        mEnabledBefore = before;
        mEnabledAfter = after;
    }
    void SetLocked(bool before, bool after)
    {
        mLockedBefore = before;
        mLockedAfter = after;
    }

private:
    void Apply(bool enabled, bool locked) const;

    Handle<GameObject> mObject;
    bool mEnabledBefore = false;
    bool mEnabledAfter = false;
    bool mLockedBefore = false;
    bool mLockedAfter = false;
};

} // namespace KS
