#pragma once

#include <cstdint>
#include <string>

#include "core/Handle.h"
#include "core/Object.h"
#include "online/KestrineHubLoader.h"
#include "online/StandaloneBuildLoader.h"

namespace KS {

// The editor's one way to export a game: has the package written for an export
// target, then hands it to the host's standalone build, uploads it to
// KestrineHub, or leaves it as the package file itself. Collects the notice
// the user is shown.
class ExternalDeploymentManager : public Object {
public:
    enum ExportType : int32_t { kPlainPackage = 0, kPublishing = 1, kStandaloneBuild = 2 };

    void Init() override;
    // The event manager holds the publishing loader too: it is let go here.
    void Shutdown() override;

    ExportType GetExportType(uint64_t targetIdentifier) const;
    // A standalone build is written into the destination folder as "data.kpk",
    // a publication as "ks-external-deploy.kpk" (the destination is then a
    // temporary folder); a plain package is the destination file itself.
    // Refused, with one log line and the running export untouched, while an
    // export runs. A package that cannot be written ends the export with a notice.
    void BeginExport(const char* destination, uint64_t targetIdentifier);
    // False when there is no start scene, the file cannot be opened, there is
    // no builder or the builder cannot start; the file is then left as it was.
    bool WritePackage(const char* packagePath, uint64_t targetIdentifier);
    // From the package builder at the export's end: only a written package is
    // built or uploaded; otherwise the export ends with a failure notice.
    void ExportFinished(bool written);
    void Update();

    bool HasNotice() const;
    const char* GetNoticeText() const;
    void Acknowledge();
    bool WaitingForExport() const;
    bool Busy() const;
    const char* GetStatusText() const;
    void NotarizationFinished(bool success, const char* message);
    float GetProgress() const { return mPublishingLoader->GetProgress(); }
    void CheckAddress(const char* address) { mPublishingLoader->CheckAddress(address); }
    const char* GetAddressMessage() const { return mPublishingLoader->GetAddressText(); }
    bool AddressUnavailable() const { return mPublishingLoader->AddressUnavailable(); }

    static void SetStandaloneBuildCallback(StandaloneBuildLoader::BuildCallback callback)
    {
        StandaloneBuildLoader::SetBuildCallback(callback);
    }
    static void SetNotarizeCallback(StandaloneBuildLoader::NotarizeCallback callback)
    {
        StandaloneBuildLoader::SetNotarizeCallback(callback);
    }

    const Handle<StandaloneBuildLoader>& GetStandaloneLoader() const { return mStandaloneLoader; }
    const Handle<KestrineHubLoader>& GetPublishingLoader() const { return mPublishingLoader; }

private:
    Handle<StandaloneBuildLoader> mStandaloneLoader;
    Handle<KestrineHubLoader> mPublishingLoader;
    ExportType mRunning = kPlainPackage;  // the kind of the export begun last
    std::string mPackageNotice;           // a plain package's failure; empty when none waits
};

} // namespace KS
