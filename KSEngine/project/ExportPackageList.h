#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/StringObject.h"

namespace KS {

// Image limits of one export target.
struct ExportQualitySettings {
    bool clampImages = false;      // scale images down at export
    int32_t maxImageDimension = 0;  // pixels, the largest width or height when clamping
};

// The export targets of a project, in creation order, each addressed by its
// persistent identifier. Getters for an identifier no target has answer the
// documented fallback; setters for one do nothing. Main thread only.
class ExportPackageList {
public:
    // kLinux is the native desktop game of this build.
    enum ExportPackageType : int32_t { kLinux = 0, kWindows = 1, kWeb = 2, kConsole = 3, kKestrineHub = 4 };

    // Copies share the string objects. "none" handles are null: no text set yet.
    struct ExportPackage {
        int32_t type = kWindows;
        uint32_t steamAppID = 0;  // 0: not a Steam build
        bool signEnabled = false;
        bool notarizeEnabled = false;
        Handle<StringObject> signingIdentity;
        Handle<StringObject> notarizationProfile;
        ExportQualitySettings qualitySettings;
        Handle<StringObject> name;
        uint64_t id = 0;
        Handle<StringObject> startScenePath;  // replaces the project's start scene while playing
        Handle<StringObject> externalDeploymentAddress;  // the project's name on KestrineHub
    };

    // New strings are made in the pool.
    explicit ExportPackageList(int32_t pool) : mPool(pool) {}

    // The same targets with strings of their own made in the pool, which the
    // copy makes its new strings in too.
    ExportPackageList Duplicate(int32_t pool) const;
    // Appends a default target with a new identifier.
    uint64_t CreateNewExportPackage();
    // Appends a record read from a file, identifier included.
    void Append(const ExportPackage& package) { mPackages.push_back(package); }
    void Clear() { mPackages.clear(); }
    const std::vector<ExportPackage>& GetAll() const { return mPackages; }
    // -1 when no target has the identifier.
    int32_t FindExportPackage(uint64_t id) const;
    void DeleteExportPackage(uint64_t id);

    int32_t GetExportPackageType(uint64_t id) const;  // 1 when not found
    void SetExportPackageType(uint64_t id, int32_t type);
    const char* GetExportPackageName(uint64_t id) const;  // null when not found or unnamed
    void SetExportPackageName(uint64_t id, const char* name);
    ExportQualitySettings GetExportPackageQualitySettings(uint64_t id) const;
    void SetExportPackageQualitySettings(uint64_t id, const ExportQualitySettings& settings);
    bool GetExportPackageSignEnabled(uint64_t id) const;
    void SetExportPackageSignEnabled(uint64_t id, bool enabled);
    const char* GetExportPackageSigningIdentity(uint64_t id) const;  // "" when not found or unset
    void SetExportPackageSigningIdentity(uint64_t id, const char* identity);
    bool GetExportPackageNotarizeEnabled(uint64_t id) const;
    void SetExportPackageNotarizeEnabled(uint64_t id, bool enabled);
    const char* GetExportPackageNotarizationProfile(uint64_t id) const;  // "" when not found or unset
    void SetExportPackageNotarizationProfile(uint64_t id, const char* profile);
    uint32_t GetExportPackageSteamAppID(uint64_t id) const;
    void SetExportPackageSteamAppID(uint64_t id, uint32_t steamAppID);
    const char* GetExportPackageStartScenePath(uint64_t id) const;  // null when not found or unset
    void SetExportPackageStartScenePath(uint64_t id, const char* path);
    const char* GetExternalDeploymentAddress(uint64_t id) const;  // "" when not found or unset
    void SetExternalDeploymentAddress(uint64_t id, const char* address);

    // "" for a value outside 0 to 4.
    static const char* GetExportPackagePlatform(int32_t type);
    static const char* GetExportPackageTypeName(int32_t type);
    // The type a display name or platform key names, in any letter case; the
    // native type's former key "macos" still reads as it. -1 for none.
    static int32_t FindExportPackageType(const char* nameOrPlatform);

private:
    ExportPackage* Find(uint64_t id);
    const ExportPackage* Find(uint64_t id) const;
    // The field's text; fallback when no target has the id or the field has no string.
    const char* Text(uint64_t id, Handle<StringObject> ExportPackage::*field, const char* fallback) const;
    void SetText(uint64_t id, Handle<StringObject> ExportPackage::*field, const char* text);

    int32_t mPool = 0;
    std::vector<ExportPackage> mPackages;
};

} // namespace KS
