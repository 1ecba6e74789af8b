#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/StringObject.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/ObjectInfo.h"

namespace KS {

// One edit of an object's name, transform or transform bindings made through
// the object-information command. The records carry no texts (names live in
// the step's own two strings) and their f32 values only decide what changed:
// undo and redo write the exact local values kept beside them.
class UndoChangeObjectInfo : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UOBI';
    // Accumulation kinds: a rename stays open, a transform edit never does.
    enum ChangeKind : int32_t { kTransformChange = 0, kNameChange = 1 };

    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    bool IsAccumulable(int32_t kind) const override { return kind == kNameChange; }

    // The state before the first edit, and the object it belongs to.
    void SetBefore(const Handle<GameObject>& object, const ObjectInfo& info, const Handle<StringObject>& name);
    // The latest edit's state; replaced while the step is open.
    void SetAfter(const ObjectInfo& info, const Handle<StringObject>& name);

    const Handle<GameObject>& GetObject() const { return mObject; }
    const ObjectInfo& GetBeforeState() const { return mBefore.info; }
    const ObjectInfo& GetAfterState() const { return mAfter.info; }

private:
    struct State {
        ObjectInfo info;                    // name and layer path always null
        GameObject::LocalValues local;      // the exact values the record's floats stand for
        Handle<StringObject> name;          // for a rename; null otherwise
    };
    static State Take(const GameObject& object, const ObjectInfo& info, const Handle<StringObject>& name);
    void Apply(const State& state) const;

    Handle<GameObject> mObject;
    State mBefore;
    State mAfter;
};

} // namespace KS
