#pragma once

#include <cstdint>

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
    void BeginExport(const char* destination, uint64_t targetIdentifier);
    // False when there is no start scene, the file cannot be opened or there is no builder.
    bool WritePackage(const char* packagePath, uint64_t targetIdentifier);
    // From the package builder once the package is complete.
    void ExportFinished();
    void Update();

    bool HasNotice() const;
    const char* GetNoticeText() const;
    void Acknowledge();
    void Cancel();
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
};

} // namespace KS
