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
    case kPublishing:
        KS_ERROR("Publishing is not available in this build");
        break;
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
    }
}

void ExternalDeploymentManager::Update()
{
    mStandaloneLoader->Update();
}

bool ExternalDeploymentManager::HasNotice() const
{
    return mStandaloneLoader->HasNotice();
}

const char* ExternalDeploymentManager::GetNoticeText() const
{
    return mStandaloneLoader->HasNotice() ? mStandaloneLoader->GetNoticeText() : "";
}

void ExternalDeploymentManager::Acknowledge()
{
    if (mStandaloneLoader->HasNotice()) {
        mStandaloneLoader->Acknowledge();
    }
}

void ExternalDeploymentManager::Cancel()
{
    if (mStandaloneLoader->WaitingForExport()) {
        mStandaloneLoader->Cancel();
    }
}

bool ExternalDeploymentManager::WaitingForExport() const
{
    return mStandaloneLoader->WaitingForExport();
}

bool ExternalDeploymentManager::Busy() const
{
    return mStandaloneLoader->Busy();
}

const char* ExternalDeploymentManager::GetStatusText() const
{
    return mStandaloneLoader->GetStatusText();
}

void ExternalDeploymentManager::NotarizationFinished(bool success, const char* message)
{
    mStandaloneLoader->NotarizationFinished(success, message);
}

} // namespace KS
