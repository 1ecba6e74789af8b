#include "online/ExternalDeploymentManager.h"

#include <string>

#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/PackageStorage.h"
#include "core/RootServices.h"
#include "online/PackageBuilder.h"
#include "project/Project.h"

namespace KS {

void ExternalDeploymentManager::Init()
{
    Object::Init();
    mStandaloneLoader = Handle<StandaloneBuildLoader>(
        ObjectTracker::GetInstance()->CreateObject<StandaloneBuildLoader>(GetPool()));
    mPublishingLoader =
        Handle<KestrineHubLoader>(ObjectTracker::GetInstance()->CreateObject<KestrineHubLoader>(GetPool()));
}

void ExternalDeploymentManager::Shutdown()
{
    if (mPublishingLoader.Valid()) {
        mPublishingLoader->Shutdown();
    }
    Object::Shutdown();
}

ExternalDeploymentManager::ExportType ExternalDeploymentManager::GetExportType(uint64_t targetIdentifier) const
{
    Handle<Project> project = RootServices::Of<Project>(GetPool());
    if (!project.Valid()) {
        return kPlainPackage;
    }
    // A target that does not exist reads as Windows, and so as a standalone build.
    switch (project->mExportPackages.GetExportPackageType(targetIdentifier)) {
    case ExportPackageList::kMacOS:
    case ExportPackageList::kWindows:
        return kStandaloneBuild;
    case ExportPackageList::kKestrineHub:
        return kPublishing;
    default:
        return kPlainPackage;
    }
}

void ExternalDeploymentManager::BeginExport(const char* destination, uint64_t targetIdentifier)
{
    const std::string folder = destination != nullptr ? destination : "";
    switch (GetExportType(targetIdentifier)) {
    case kStandaloneBuild: {
        const std::string package = folder + "/data.kpk";
        mStandaloneLoader->BeginExport(package.c_str(), targetIdentifier);
        if (!WritePackage(package.c_str(), targetIdentifier)) {
            Cancel();
        }
        break;
    }
    case kPublishing: {
        const std::string package = folder + "/ks-external-deploy.kpk";
        Handle<Project> project = RootServices::Of<Project>(GetPool());
        mPublishingLoader->BeginExport(project->mExportPackages.GetExternalDeploymentAddress(targetIdentifier),
                                       package.c_str());
        // A loader that failed at once (signed out, no address) leaves its notice and writes nothing.
        if (mPublishingLoader->GetState() == KestrineHubLoader::kWaitingForPackage &&
            !WritePackage(package.c_str(), targetIdentifier)) {
            Cancel();
        }
        break;
    }
    case kPlainPackage:
        WritePackage(folder.c_str(), targetIdentifier);
        break;
    }
}

bool ExternalDeploymentManager::WritePackage(const char* packagePath, uint64_t targetIdentifier)
{
    RootServices root(GetPool());
    Handle<Project> project = root.Get<Project>();
    const char* startScene = project.Valid() ? project->GetStartScenePath() : nullptr;
    if (startScene == nullptr || startScene[0] == '\0') {
        KS_ERROR("Cannot export: the project has no start scene");
        return false;
    }
    Handle<PackageBuilder> builder = root.Get<PackageBuilder>();
    // Refused before the file is opened, so a running export's package is never emptied under it.
    if (!builder.Valid() || builder->IsExportInProgress()) {
        KS_ERROR("Cannot export: %s", builder.Valid() ? "an export is already running" : "no package builder");
        return false;
    }
    Handle<PackageStorage> storage(ObjectTracker::GetInstance()->CreateObject<PackageStorage>(GetPool()));
    if (!storage->SetOutputPackage(packagePath)) {
        return false;
    }
    builder->ExportAssets(targetIdentifier, startScene, storage, GetPool());
    return true;
}

void ExternalDeploymentManager::ExportFinished()
{
    if (mStandaloneLoader->WaitingForExport()) {
        mStandaloneLoader->ExportFinished();
    } else {
        mPublishingLoader->ExportFinished();
    }
}

void ExternalDeploymentManager::Update()
{
    mStandaloneLoader->Update();
    mPublishingLoader->Update();
}

bool ExternalDeploymentManager::HasNotice() const
{
    return mStandaloneLoader->HasNotice() || mPublishingLoader->GetState() == KestrineHubLoader::kFailed ||
           mPublishingLoader->GetOutcomeText()[0] != '\0';
}

const char* ExternalDeploymentManager::GetNoticeText() const
{
    if (mStandaloneLoader->HasNotice()) {
        return mStandaloneLoader->GetNoticeText();
    }
    return mPublishingLoader->GetState() == KestrineHubLoader::kFailed ? mPublishingLoader->GetFailureText()
                                                                        : mPublishingLoader->GetOutcomeText();
}

void ExternalDeploymentManager::Acknowledge()
{
    if (mStandaloneLoader->HasNotice()) {
        mStandaloneLoader->Acknowledge();
    } else {
        mPublishingLoader->Acknowledge();
    }
}

void ExternalDeploymentManager::Cancel()
{
    if (mStandaloneLoader->WaitingForExport()) {
        mStandaloneLoader->Cancel();
    } else {
        mPublishingLoader->Cancel();
    }
}

bool ExternalDeploymentManager::WaitingForExport() const
{
    return mStandaloneLoader->WaitingForExport() ||
           mPublishingLoader->GetState() == KestrineHubLoader::kWaitingForPackage;
}

bool ExternalDeploymentManager::Busy() const
{
    const int32_t publishing = mPublishingLoader->GetState();
    return mStandaloneLoader->Busy() ||
           (publishing >= KestrineHubLoader::kWaitingForPackage && publishing <= KestrineHubLoader::kGoingLive);
}

const char* ExternalDeploymentManager::GetStatusText() const
{
    const char* standalone = mStandaloneLoader->GetStatusText();
    return standalone[0] != '\0' ? standalone : mPublishingLoader->GetStatusText();
}

void ExternalDeploymentManager::NotarizationFinished(bool success, const char* message)
{
    mStandaloneLoader->NotarizationFinished(success, message);
}

} // namespace KS
