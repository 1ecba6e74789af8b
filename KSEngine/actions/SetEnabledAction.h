#pragma once

#include "actions/TypedAction.h"

namespace KS {

class GameObject;
class GameObjectReference;

// Enables, disables or toggles an object and runs the "Enabled" or
// "Disabled" receivers of the object and of its descendants along chains of
// enabled objects. A target inside a disabled parent changes its flag silently.
class SetEnabledAction : public TypedAction<SetEnabledAction, 'STEN'> {
public:
    static const ActionDescription sDescription;

    enum Command : int32_t { kEnable = 0, kDisable = 1, kToggle = 2 };
    static const char* const sModeNames[3];
    // The packed record: u64 target reference value, i32 command, four unread bytes.
    static constexpr size_t kRecordSize = 16;

    void Init() override;
    void Run() override;

    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // An entry without a whole record leaves the action unchanged; any
    // command value is kept (running treats the unknown ones as enable).
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "%s %s": the command's name (an unknown one shown as "Enable") and the target's name.
    Handle<StringObject> GetSummary() override;

    // Runs the matching receivers of the object, then visits its children
    // with requireEnabled set: a disabled object stops the walk below it.
    void SendEventToChildren(const Handle<GameObject>& object, bool state, bool requireEnabled);

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    int32_t GetCommand() const { return mCommand; }
    void SetCommand(int32_t command) { mCommand = command; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<GameObjectReference> mTarget;  // monitored
    int32_t mCommand = kEnable;
};

} // namespace KS
