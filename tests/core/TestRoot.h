#pragma once

#include "app/AppRoot.h"
#include "input/CameraManager.h"
#include "input/Device.h"
#include "input/InputManager.h"
#include "core/TimeManager.h"
#include "support/TestRootBuilder.h"

// A root in a pool of its own holding only the time manager, device, camera and
// input manager, in the order the roots create them (the camera reads the device
// in its Init). Gone with everything in it at the end of the test.
class TestRoot {
public:
    explicit TestRoot(int32_t mode, const KS::Device::ViewportSettings* settings = nullptr) : mBuilder(mode)
    {
        mBuilder.Add<KS::TimeManager>();
        KS::Handle<KS::Device> device = mBuilder.Add<KS::Device>();
        if (settings != nullptr) {
            device->SetViewportSettings(*settings);
        }
        mBuilder.Add<KS::CameraManager>();
        mBuilder.Add<KS::InputManager>();
    }

    int32_t Pool() const { return mBuilder.Pool(); }
    KS::TimeManager& Time() const { return *mBuilder.Root().Get<KS::TimeManager>(); }
    KS::Device& Device() const { return *mBuilder.Root().Get<KS::Device>(); }
    KS::CameraManager& Camera() const { return *mBuilder.Root().Get<KS::CameraManager>(); }
    KS::InputManager& Input() const { return *mBuilder.Root().Get<KS::InputManager>(); }

private:
    TestRootBuilder mBuilder;
};
