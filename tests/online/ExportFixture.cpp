/*
 * Loads the sample project into an editor root and drives its exports frame by frame from the
 * test's own thread. SetUp fills mRoot, through which the helpers reach the project, builder and
 * network manager, so a test calls them only between SetUp and TearDown. BeginExport starts the
 * work, and RunUntilExported then alternates frames with short sleeps until the builder is idle.
 */
#include "ExportFixture.h"

#include <chrono>
#include <thread>

#include "KSBuildPaths.h"
#include "OnlineTestRoot.h"
#include "api/HostInterface.h"
#include "online/ExternalDeploymentManager.h"
#include "online/NetworkManager.h"
#include "online/OnlineServiceSettings.h"
#include "online/PackageBuilder.h"
#include "project/Project.h"

namespace {

// The package is written by worker jobs, which a loaded machine runs slowly:
// each frame gives them a millisecond, and a minute's worth of frames means a hang.
constexpr int kMaxFrames = 60000;

} // namespace

std::string ExportFixture::SampleFolder()
{
    // As the build assembles it.
    return std::string(KS_SAMPLE_PROJECT) + "/";
}

void ExportFixture::SetUp()
{
    // A failed ASSERT here skips the test body, but gtest still runs TearDown, so mRoot may be
    // unset there.
    ASSERT_TRUE(mFolder.Valid());
    SetFixedDelta(1.0f / 60.0f);
    ASSERT_TRUE(LoadProject((SampleFolder() + "Sample.ksp").c_str()));
    mRoot = KS::GetEditorRoot(false);
    ASSERT_TRUE(mRoot.Valid());
    ASSERT_TRUE(mRoot->Get<KS::ExternalDeploymentManager>().Valid());
}

void ExportFixture::ServeHubFrom(const std::string& address) const
{
    KS::OnlineServiceSettings::SetHubBaseAddress(address.c_str());
    mRoot->Get<KS::NetworkManager>()->SetLimits(OnlineTestRoot::TestLimits());
}

void ExportFixture::TearDown()
{
    KS::OnlineServiceSettings::Reset();
    // The handle goes before the engine does, so the fixture keeps no reference past
    // DisposeEngine.
    mRoot.Clear();
    DisposeEngine();
    SetFixedDelta(0.0f);
}

uint64_t ExportFixture::AddTarget(int32_t type)
{
    KS::ExportPackageList& targets = mRoot->Get<KS::Project>()->mExportPackages;
    const uint64_t id = targets.CreateNewExportPackage();
    targets.SetExportPackageType(id, type);
    return id;
}

bool ExportFixture::RunUntilExported()
{
    KS::Handle<KS::PackageBuilder> builder = mRoot->Get<KS::PackageBuilder>();
    for (int frame = 0; frame < kMaxFrames && builder->IsExportInProgress(); ++frame) {
        RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asking again counts an export that ends in the very last frame. True means only that the
    // builder is idle, not that a package was written.
    return !builder->IsExportInProgress();
}

void ExportFixture::RunFrames(int count)
{
    for (int frame = 0; frame < count; ++frame) {
        RunFrame();
    }
}

bool ExportFixture::Export(const std::string& destination, uint64_t target)
{
    mRoot->Get<KS::ExternalDeploymentManager>()->BeginExport(destination.c_str(), target);
    return RunUntilExported();
}
