#pragma once

#include "core/Object.h"
#include "core/SceneSwitchSubscribers.h"

namespace KS {

// The screen fade of one root.
class ScreenEffects : public Object {
public:
    void Init() override
    {
        SceneSwitchSubscribers::Instance().SubscribeRootManager<ScreenEffects, &ScreenEffects::Reset>(
            SceneSwitchSubscribers::kScreenEffects);
    }
    // Ends any fade when a scene is selected. There is no fade to end until
    // the fade-screen processor runs one.
    void Reset() {}
};

} // namespace KS
