#include "actions/ActionMonitor.h"

#include <string>

#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "data/VariableDatabase.h"
#include "data/VariableScopes.h"

namespace KS {

void ActionMonitor::Init()
{
    VariableScopes::Instance().OfferVariables(VariableScopes::kActionParameters, [](const RootServices& root) {
        Handle<ActionMonitor> monitor = root.Get<ActionMonitor>();
        return VariableScopes::VariableDatabases{monitor.Valid() ? monitor->GetVariables() : Handle<VariableDatabase>()};
    });
    mVariables = Handle<VariableDatabase>(ObjectTracker::GetInstance()->CreateObject<VariableDatabase>(GetPool()));
    mVariables->SetSourceTag(VariableSource::kActionMonitor);
    SetupProxyVariables();
    mPaused = false;
    mPauseFrame = 0;
}

void ActionMonitor::SetupProxyVariables()
{
    auto setup = [this](uint64_t id, const std::string& name) {
        if (!mVariables->Exists(id)) {
            mVariables->CreateExplicit(id, name.c_str(), 0.0);
        }
        mVariables->SetCustomGetterSetter(id, GetActionProxyVariable, SetActionProxyVariable);
    };
    for (int32_t parameter = 0; parameter < kParameterCount; ++parameter) {
        setup(kFirstParameterID + uint64_t(parameter), "Parameters/Parameter " + std::to_string(parameter + 1));
    }
    setup(kReturnValueID, "Return Value");
}

void ActionMonitor::PauseExecution()
{
    if (mPaused) {
        return;
    }
    mPaused = true;
    RootServices root(GetPool());
    mPauseFrame = root.Valid() && root.Get<TimeManager>().Valid() ? root.Get<TimeManager>()->GetFrameNumber() : 0;
}

double GetActionProxyVariable(uint64_t id, const Handle<GameObjectReference>& owner, int32_t pool)
{
    // No action sequence can run yet, so there is never a context to read from.
    (void)id;
    (void)owner;
    (void)pool;
    return 0.0;
}

void SetActionProxyVariable(double value, uint64_t id, const Handle<GameObjectReference>& owner, int32_t pool)
{
    (void)value;
    (void)id;
    (void)owner;
    (void)pool;
}

} // namespace KS
