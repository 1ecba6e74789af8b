#pragma once

#include <cstdint>

#include "actions/TypedAction.h"

namespace KS {

class GameObjectReference;
class StringObject;

// Holds its sequence until no trigger sequence of the target (and, when
// asked, of its descendants) runs: its Trigger event receivers, or its
// library commands of a name. It starts nothing and remembers nothing, so it
// also waits for sequences started after it began.
class WaitForTrigger : public TypedAction<WaitForTrigger, 'ATTR'> {
public:
    static const ActionDescription sDescription;

    enum Mode : int32_t { kTriggers = 0, kNamedTriggers = 1 };

    void Init() override;
    void Run() override {}
    bool Blocking() const override { return true; }
    // True once none of the watched sequences runs; at once for an invalid target.
    bool Complete() const override;

    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    bool GetIncludeChildren() const { return mIncludeChildren; }
    void SetIncludeChildren(bool include) { mIncludeChildren = include; }
    int32_t GetMode() const { return mMode; }
    void SetMode(int32_t mode) { mMode = mode; }
    // Null until a name is set; a null name matches no command.
    const Handle<StringObject>& GetName() const { return mName; }
    void SetName(const char* name);

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<GameObjectReference> mTarget;
    bool mIncludeChildren = false;
    Handle<StringObject> mName;  // null until set
    int32_t mMode = kTriggers;
};

} // namespace KS
