#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "components/FrameEventRunner.h"
#include "core/Object.h"

namespace KS {

class GameObjectReference;
class VariableDatabase;

// Runs and watches the action sequences of one root, and those a sprite
// animation's frame events start.
class ActionMonitor : public FrameEventRunner {
public:
    // Built-in variables through which a running sequence reads its call's values.
    static constexpr uint64_t kFirstParameterID = 11;  // "Parameters/Parameter 1"; 10 in a row
    static constexpr int32_t kParameterCount = 10;
    static constexpr uint64_t kReturnValueID = 100;    // "Return Value"

    // Creates the proxy variables.
    void Init() override;

    // Value references and expressions look here after the owner object's variables.
    Handle<VariableDatabase> GetVariables() const { return mVariables; }
    // Creates whichever proxy variable is missing and binds each to the running context.
    void SetupProxyVariables();

    // A debug break: no sequence advances until the root's frame counter has moved on.
    // The frame of the first break is kept when already paused.
    void PauseExecution();
    bool IsExecutionPaused() const { return mPaused; }
    // The time manager's frame number at the break; 0 without a time manager.
    int32_t GetPauseFrame() const { return mPauseFrame; }

private:
    Handle<VariableDatabase> mVariables;
    bool mPaused = false;
    int32_t mPauseFrame = 0;
};

// The proxy accessors, for the action monitor of the root of pool. With no
// sequence running a proxy reads 0 and a write is dropped; the owner is not used.
double GetActionProxyVariable(uint64_t id, const Handle<GameObjectReference>& owner, int32_t pool);
void SetActionProxyVariable(double value, uint64_t id, const Handle<GameObjectReference>& owner, int32_t pool);

} // namespace KS
