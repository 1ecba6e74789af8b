#pragma once

#include "core/Object.h"

namespace KS {

// Per-root access to platform services. This base is what every root uses:
// each service does nothing.
class Platform : public Object {
public:
    using AdCompletion = void (*)(bool shown, void* userData);

    virtual void Connect() {}
    virtual bool LoadAchievements() { return false; }
    virtual void SaveAchievement(const char* name, float value)
    {
        (void)name;
        (void)value;
    }
    virtual void Update() {}
    // No ad is ever shown: the completion runs at once with false.
    virtual void ShowAd(const char* text, void* userData, AdCompletion completion)
    {
        (void)text;
        if (completion != nullptr) {
            completion(false, userData);
        }
    }
    virtual void ShowInviteUI() {}
};

} // namespace KS
