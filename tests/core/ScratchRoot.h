#pragma once

#include "app/AppRoot.h"
#include "core/DebugManager.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"

// A root in a fresh pool with only a time manager and, unless asked otherwise,
// a debug manager: what the debug log needs of its root. Unregistered on destruction.
class ScratchRoot {
public:
    explicit ScratchRoot(bool withDebugManager = true)
    {
        KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
        mPool = tracker->CreatePool();
        mRoot = tracker->CreateObject<KS::AppRoot>(mPool);
        mRoot->Set<KS::TimeManager>(tracker->CreateObject<KS::TimeManager>(mPool));
        if (withDebugManager) {
            mRoot->Set<KS::DebugManager>(tracker->CreateObject<KS::DebugManager>(mPool));
        }
    }
    ~ScratchRoot()
    {
        mRoot.Clear();
        KS::AppRoot::DeleteInstance(mPool);
    }
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;

    int32_t Pool() const { return mPool; }
    KS::DebugManager& Debug() const { return *mRoot->Get<KS::DebugManager>(); }
    KS::Handle<KS::DebugManager> DebugHandle() const { return mRoot->Get<KS::DebugManager>(); }
    KS::TimeManager& Time() const { return *mRoot->Get<KS::TimeManager>(); }

private:
    int32_t mPool = -1;
    KS::Handle<KS::AppRoot> mRoot;
};
