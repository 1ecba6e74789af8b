#pragma once

#include "app/AppRoot.h"
#include "core/DebugManager.h"
#include "core/Handle.h"
#include "core/TimeManager.h"
#include "support/TestRootBuilder.h"

// A root in a fresh pool with only a time manager and, unless asked otherwise,
// a debug manager: what the debug log needs of its root. Unregistered on destruction.
class ScratchRoot {
public:
    explicit ScratchRoot(bool withDebugManager = true)
    {
        mBuilder.Add<KS::TimeManager>();
        if (withDebugManager) {
            mBuilder.Add<KS::DebugManager>();
        }
    }

    int32_t Pool() const { return mBuilder.Pool(); }
    KS::DebugManager& Debug() const { return *mBuilder.Root().Get<KS::DebugManager>(); }
    KS::Handle<KS::DebugManager> DebugHandle() const { return mBuilder.Root().Get<KS::DebugManager>(); }
    KS::TimeManager& Time() const { return *mBuilder.Root().Get<KS::TimeManager>(); }

private:
    TestRootBuilder mBuilder;
};
