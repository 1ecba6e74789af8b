#pragma once

#include <cstdint>

#include "actions/TypedAction.h"
#include "input/InputCodes.h"

namespace KS {

class ActionSequence;
class InputManager;

// Tests one key, or one of the project's virtual buttons, once as it runs,
// and when the test passes runs its nested sequence in the running
// invocation. A key (or button) that passes is consumed for the rest of the
// frame, so a second check of it in the same frame runs nothing. The
// enclosing sequence waits until the nested one is idle.
class CheckKeyAction : public TypedAction<CheckKeyAction, 'ATCK'> {
public:
    enum Method : int32_t { kPressed = 0, kTriggered = 1, kReleased = 2, kMethodCount = 3 };
    enum Source : int32_t { kKeyboard = 0, kVirtualButton = 1 };

    static const ActionDescription sDescription;

    void Init() override;
    void Shutdown() override;
    void Run() override;
    bool Blocking() const override { return true; }
    // Once the nested sequence is idle.
    bool Complete() const override;
    void Stop() override;

    // The entry with the settings as children and the nested sequence after them.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // Also reads the older packed record {key, method, wait}.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    // "If %s is %s..." with the key's name, also when a virtual button is read.
    Handle<StringObject> GetSummary() override;
    // Offers the project's present virtual buttons before describing the fields.
    const ActionInfo* GetActionInfo() const override;

    const Handle<ActionSequence>& GetActions() const { return mActions; }
    int32_t GetKey() const { return mKey; }
    void SetKey(int32_t key) { mKey = key; }
    int32_t GetMethod() const { return mMethod; }
    void SetMethod(int32_t method) { mMethod = method; }
    int32_t GetSource() const { return mSource; }
    void SetSource(int32_t source) { mSource = source; }
    uint64_t GetVirtualButton() const { return mVirtualButton; }
    void SetVirtualButton(uint64_t id) { mVirtualButton = id; }
    // Stored and archived, never read at run time.
    bool GetWait() const { return mWait; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // The test of the method; false for an unknown method.
    bool Passes(const InputManager& input) const;

    Handle<ActionSequence> mActions;
    int32_t mKey = kKeySpace;    // a Keycode, 0 to 60
    int32_t mMethod = kPressed;
    bool mWait = false;
    int32_t mSource = kKeyboard;
    uint64_t mVirtualButton = 0;  // a registered virtual button's id; 0 for none
};

} // namespace KS
