#pragma once

#include <vector>

#include "app/AppRoot.h"
#include "core/Handle.h"
#include "core/TimeManager.h"
#include "scene/GameObject.h"
#include "scene/SceneManager.h"
#include "support/TestRootBuilder.h"

// A root in a pool of its own with a time manager (frame numbers for change
// stamps) and a scene manager (reference monitors). The objects it makes have
// their parent and child links broken at the end, so a test need not undo
// the hierarchies it builds.
class SceneRoot {
public:
    SceneRoot()
    {
        mBuilder.Add<KS::TimeManager>();
        mBuilder.Add<KS::SceneManager>();
    }
    ~SceneRoot()
    {
        for (const KS::Handle<KS::GameObject>& object : mObjects) {
            if (object.Valid()) {
                object->BreakFromHierarchy();
            }
        }
        mObjects.clear();
    }
    SceneRoot(const SceneRoot&) = delete;
    SceneRoot& operator=(const SceneRoot&) = delete;

    int32_t Pool() const { return mBuilder.Pool(); }
    KS::TimeManager& Time() const { return *mBuilder.Root().Get<KS::TimeManager>(); }
    KS::SceneManager& Scenes() const { return *mBuilder.Root().Get<KS::SceneManager>(); }

    template <typename T>
    KS::Handle<T> Make() const
    {
        return mBuilder.Make<T>();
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
    TestRootBuilder mBuilder;
    std::vector<KS::Handle<KS::GameObject>> mObjects;
};
