#pragma once

#include "app/AppRoot.h"
#include "input/CameraManager.h"
#include "input/Device.h"
#include "input/InputManager.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"

// A root in a pool of its own holding only the time manager, device, camera and
// input manager, in the order the roots create them (the camera reads the device
// in its Init). Gone with everything in it at the end of the test.
class TestRoot {
public:
    explicit TestRoot(int32_t mode, const KS::Device::ViewportSettings* settings = nullptr)
    {
        KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
        mPool = tracker->CreatePool();
        mRoot = tracker->CreateObject<KS::AppRoot>(mPool);
        mRoot->SetMode(mode);
        mRoot->Set<KS::TimeManager>(tracker->CreateObject<KS::TimeManager>(mPool));
        mRoot->Set<KS::Device>(tracker->CreateObject<KS::Device>(mPool));
        if (settings != nullptr) {
            mRoot->Get<KS::Device>()->SetViewportSettings(*settings);
        }
        mRoot->Set<KS::CameraManager>(tracker->CreateObject<KS::CameraManager>(mPool));
        mRoot->Set<KS::InputManager>(tracker->CreateObject<KS::InputManager>(mPool));
    }
    ~TestRoot()
    {
        mRoot.Clear();
        KS::AppRoot::DeleteInstance(mPool);
    }
    TestRoot(const TestRoot&) = delete;
    TestRoot& operator=(const TestRoot&) = delete;

    int32_t Pool() const { return mPool; }
    KS::TimeManager& Time() const { return *mRoot->Get<KS::TimeManager>(); }
    KS::Device& Device() const { return *mRoot->Get<KS::Device>(); }
    KS::CameraManager& Camera() const { return *mRoot->Get<KS::CameraManager>(); }
    KS::InputManager& Input() const { return *mRoot->Get<KS::InputManager>(); }
    const KS::Handle<KS::InputManager>& InputHandle() const { return mRoot->Get<KS::InputManager>(); }

private:
    int32_t mPool = 0;
    KS::Handle<KS::AppRoot> mRoot;
};
