#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../core/TempFolder.h"
#include "app/AppRoot.h"
#include "core/Handle.h"

// The sample project loaded into the editor root through the host interface,
// as the editor does, with exports run to their end frame by frame.
class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new export target of the type; its other settings are a new target's.
    uint64_t AddTarget(int32_t type);
    // Frames with a fixed delta until the builder is idle again; false when it
    // never got there in a bounded number of frames.
    bool RunUntilExported();
    // count engine frames with the fixed delta, as the host runs them.
    static void RunFrames(int count);
    // BeginExport of the deployment manager, then RunUntilExported.
    bool Export(const std::string& destination, uint64_t target);

    static std::string SampleFolder();
    // The editor's requests for KestrineHub go to the local service at the
    // address, with the test time-outs, until TearDown.
    void ServeHubFrom(const std::string& address) const;

    KS::Handle<KS::AppRoot> mRoot;
    TempFolder mFolder;
};
