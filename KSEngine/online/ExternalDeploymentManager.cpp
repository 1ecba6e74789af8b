/*
 * Leads an export to one of three ends, chosen by the target's package type. BeginExport readies
 * the matching loader, then WritePackage opens the output file and starts the package builder. The
 * end arrives later through ExportFinished, which finds its receiver by the kind kept in mRunning;
 * a write that could not start is ended through the same call. The queries merge the state of both
 * loaders, and notices are shown and acknowledged in one fixed order. Init has to make the loaders
 * before anything else is called, as most methods use them unchecked.
 */
#include "online/ExternalDeploymentManager.h"

#include <string>

#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/PackageStorage.h"
#include "core/RootServices.h"
#include "online/PackageBuilder.h"
#include "project/Project.h"

namespace KS {

namespace {

constexpr const char* kPackageNotWritten = "The game data could not be exported. See the debug log for the reason.";

} // namespace

void ExternalDeploymentManager::Init()
{
    Object::Init();
    mStandaloneLoader = Handle<StandaloneBuildLoader>(
        ObjectTracker::GetInstance()->CreateObject<StandaloneBuildLoader>(GetPool()));
    mPublishingLoader =
        Handle<KestrineHubLoader>(ObjectTracker::GetInstance()->CreateObject<KestrineHubLoader>(GetPool()));
}

// The check lets a manager that never ran Init shut down too. The loader is let go before the base
// class closes this object.
void ExternalDeploymentManager::Shutdown()
{
    if (mPublishingLoader.Valid()) {
        mPublishingLoader->Shutdown();
    }
    Object::Shutdown();
}

// Without a project the answer is a plain package. The publishing branch of BeginExport relies on
// this: it is reached only when a project was found, and so uses it without a check.
ExternalDeploymentManager::ExportType ExternalDeploymentManager::GetExportType(uint64_t targetIdentifier) const
{
    Handle<Project> project = RootServices::Of<Project>(GetPool());
    if (!project.Valid()) {
        return kPlainPackage;
    }
    // A target that does not exist reads as Windows, and so as a standalone build.
    switch (project->mExportPackages.GetExportPackageType(targetIdentifier)) {
    case ExportPackageList::kLinux:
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
    Handle<PackageBuilder> builder = RootServices::Of<PackageBuilder>(GetPool());
    // Checked before any loader changes: a loader set waiting here would take the running export's end.
    if (Busy() || (builder.Valid() && builder->IsExportInProgress())) {
        KS_ERROR("Cannot export: an export is already running; it goes on");
        return;
    }
    const std::string folder = destination != nullptr ? destination : "";
    // Set before any write, because ExportFinished picks the receiver by it. The refusal above
    // returns without touching it, so the running export's end still goes to the right place.
    mRunning = GetExportType(targetIdentifier);
    switch (mRunning) {
    case kStandaloneBuild: {
        const std::string package = folder + "/data.kpk";
        // The loader is set waiting before the write starts, so it is ready whenever the end is
        // reported. A destination of "out" gives it "out/data.kpk".
        mStandaloneLoader->BeginExport(package.c_str(), targetIdentifier);
        if (!WritePackage(package.c_str(), targetIdentifier)) {
            // A write that never started is ended here, on the same path as the builder's own
            // report, so the loader does not wait for good.
            ExportFinished(false);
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
            ExportFinished(false);
        }
        break;
    }
    case kPlainPackage:
        // A failure left from an earlier plain export would otherwise be shown as this one's.
        mPackageNotice.clear();
        if (!WritePackage(folder.c_str(), targetIdentifier)) {
            ExportFinished(false);
        }
        break;
    }
}

// Everything that can refuse the export without touching the file is checked first: the start
// scene, then the builder. True means only that the export has started; its result comes through
// ExportFinished.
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
    if (!builder->ExportAssets(targetIdentifier, startScene, storage, GetPool())) {
        // The output was opened just above and no export will fill it, so it is given up.
        storage->AbandonOutput();
        return false;
    }
    return true;
}

// A plain package that was written needs no further step, as the file is already at its
// destination; only its failure leaves a notice.
void ExternalDeploymentManager::ExportFinished(bool written)
{
    switch (mRunning) {
    case kStandaloneBuild:
        mStandaloneLoader->ExportFinished(written);
        break;
    case kPublishing:
        mPublishingLoader->ExportFinished(written);
        break;
    case kPlainPackage:
        if (!written) {
            mPackageNotice = kPackageNotWritten;
        }
        break;
    }
}

void ExternalDeploymentManager::Update()
{
    mStandaloneLoader->Update();
    mPublishingLoader->Update();
}

bool ExternalDeploymentManager::HasNotice() const
{
    return !mPackageNotice.empty() || mStandaloneLoader->HasNotice() ||
           mPublishingLoader->GetState() == KestrineHubLoader::kFailed || mPublishingLoader->GetOutcomeText()[0] != '\0';
}

// The order is plain package, standalone build, publishing. When HasNotice is false this falls
// through to the publishing outcome, which is then empty.
const char* ExternalDeploymentManager::GetNoticeText() const
{
    if (!mPackageNotice.empty()) {
        return mPackageNotice.c_str();
    }
    if (mStandaloneLoader->HasNotice()) {
        return mStandaloneLoader->GetNoticeText();
    }
    return mPublishingLoader->GetState() == KestrineHubLoader::kFailed ? mPublishingLoader->GetFailureText()
                                                                        : mPublishingLoader->GetOutcomeText();
}

// Follows the order of GetNoticeText, so it dismisses the notice on show and no other. With a
// plain and a standalone notice both waiting, the first call clears the plain one and the
// standalone one comes up next.
void ExternalDeploymentManager::Acknowledge()
{
    if (!mPackageNotice.empty()) {
        mPackageNotice.clear();
    } else if (mStandaloneLoader->HasNotice()) {
        mStandaloneLoader->Acknowledge();
    } else {
        mPublishingLoader->Acknowledge();
    }
}

// Narrower than Busy: it ends once the loader has its package. A running plain package shows in
// neither, which is why BeginExport asks the builder as well.
bool ExternalDeploymentManager::WaitingForExport() const
{
    return mStandaloneLoader->WaitingForExport() ||
           mPublishingLoader->GetState() == KestrineHubLoader::kWaitingForPackage;
}

bool ExternalDeploymentManager::Busy() const
{
    const int32_t publishing = mPublishingLoader->GetState();
    // Relies on the publishing states from waiting for the package to going live being numbered in
    // a row; a state added between them counts as busy.
    return mStandaloneLoader->Busy() ||
           (publishing >= KestrineHubLoader::kWaitingForPackage && publishing <= KestrineHubLoader::kGoingLive);
}

// The standalone loader has to give an empty text, not null, when it has nothing to say; only then
// does the publishing text show.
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
