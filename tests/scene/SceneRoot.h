#pragma once

#include <vector>

#include "app/AppRoot.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"
#include "scene/GameObject.h"
#include "scene/SceneManager.h"

// A root in a pool of its own with a time manager (frame numbers for change
// stamps) and a scene manager (reference monitors). The objects it makes have
// their parent and child links broken at the end, so a test need not undo
// the hierarchies it builds.
class SceneRoot {
public:
    SceneRoot()
    {
        KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
        mPool = tracker->CreatePool();
        mRoot = tracker->CreateObject<KS::AppRoot>(mPool);
        mRoot->Set<KS::TimeManager>(tracker->CreateObject<KS::TimeManager>(mPool));
        mRoot->Set<KS::SceneManager>(tracker->CreateObject<KS::SceneManager>(mPool));
    }
    ~SceneRoot()
    {
        for (const KS::Handle<KS::GameObject>& object : mObjects) {
            if (object.Valid()) {
                object->BreakFromHierarchy();
            }
        }
        mObjects.clear();
        mRoot.Clear();
        KS::AppRoot::DeleteInstance(mPool);
    }
    SceneRoot(const SceneRoot&) = delete;
    SceneRoot& operator=(const SceneRoot&) = delete;

    int32_t Pool() const { return mPool; }
    KS::TimeManager& Time() const { return *mRoot->Get<KS::TimeManager>(); }
    KS::SceneManager& Scenes() const { return *mRoot->Get<KS::SceneManager>(); }

    template <typename T>
    KS::Handle<T> Make() const
    {
        return KS::Handle<T>(KS::ObjectTracker::GetInstance()->CreateObject<T>(mPool));
    }

    KS::Handle<KS::GameObject> MakeObject()
    {
        mObjects.push_back(Make<KS::GameObject>());
        return mObjects.back();
    }

    // A frame number other than the 0 that stamps start from.
    void AdvanceFrames(int count) const
    {
        for (int i = 0; i < count; ++i) {
            Time().AdvanceFrameButNotTime();
        }
    }

private:
    int32_t mPool = 0;
    KS::Handle<KS::AppRoot> mRoot;
    std::vector<KS::Handle<KS::GameObject>> mObjects;
};
