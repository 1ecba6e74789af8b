#pragma once

#include "core/AppRoot.h"
#include "core/CameraManager.h"
#include "core/Device.h"
#include "core/InputManager.h"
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
        mRoot->mMode = mode;
        mRoot->mTimeManager = tracker->CreateObject<KS::TimeManager>(mPool);
        mRoot->mDevice = tracker->CreateObject<KS::Device>(mPool);
        if (settings != nullptr) {
            mRoot->mDevice->SetViewportSettings(*settings);
        }
        mRoot->mCameraManager = tracker->CreateObject<KS::CameraManager>(mPool);
        mRoot->mInputManager = tracker->CreateObject<KS::InputManager>(mPool);
    }
    ~TestRoot()
    {
        mRoot.Clear();
        KS::AppRoot::DeleteInstance(mPool);
    }
    TestRoot(const TestRoot&) = delete;
    TestRoot& operator=(const TestRoot&) = delete;

    int32_t Pool() const { return mPool; }
    KS::TimeManager& Time() const { return *mRoot->mTimeManager; }
    KS::Device& Device() const { return *mRoot->mDevice; }
    KS::CameraManager& Camera() const { return *mRoot->mCameraManager; }
    KS::InputManager& Input() const { return *mRoot->mInputManager; }
    const KS::Handle<KS::InputManager>& InputHandle() const { return mRoot->mInputManager; }

private:
    int32_t mPool = 0;
    KS::Handle<KS::AppRoot> mRoot;
};
