#pragma once

#include <vector>

#include "core/Handle.h"
#include "core/TimeManager.h"
#include "render/Mesh.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"
#include "scene/SceneManager.h"
#include "support/TestRootBuilder.h"

// A root with a time manager, a scene manager and a render context, for the
// processors that send command records; objects are unlinked at the end.
class DrawCommandRoot {
public:
    explicit DrawCommandRoot(int32_t mode = KS::AppRoot::kModeNone) : mBuilder(mode)
    {
        mBuilder.Add<KS::TimeManager>();
        mBuilder.Add<KS::SceneManager>();
        mContext = mBuilder.Add<KS::RenderContext>();
    }
    ~DrawCommandRoot()
    {
        for (const KS::Handle<KS::GameObject>& object : mObjects) {
            object->BreakFromHierarchy();
        }
    }

    int32_t Pool() const { return mBuilder.Pool(); }
    KS::TimeManager& Time() const { return *mBuilder.Root().Get<KS::TimeManager>(); }

    template <typename T>
    KS::Handle<T> Make() const
    {
        return mBuilder.Make<T>();
    }
    KS::Handle<KS::GameObject> MakeObject(int32_t layer = 0)
    {
        mObjects.push_back(Make<KS::GameObject>());
        mObjects.back()->SetLayer(layer);
        return mObjects.back();
    }
    // Runs the processor in a fresh frame and answers the records it drew.
    template <typename P>
    std::vector<Mesh> Run(P& processor)
    {
        mContext->StartFrame();
        processor.Process();
        return mContext->GetDrawList();
    }

private:
    TestRootBuilder mBuilder;
    KS::Handle<KS::RenderContext> mContext;
    std::vector<KS::Handle<KS::GameObject>> mObjects;
};
