#pragma once

#include <cstdint>
#include <string>

#include "core/Object.h"

namespace KS {

// Hands a finished package to the host, which assembles, signs and notarizes
// the standalone game; keeps the one notice the user is shown about it.
class StandaloneBuildLoader : public Object {
public:
    enum State : int32_t { kIdle = 0, kWaitingForPackage = 1, kNotarizing = 2, kNotice = 3 };

    // The host's side; process-wide, installed once at start-up. Null until installed.
    using BuildCallback = bool (*)(const char* packagePath, uint64_t targetIdentifier);
    using NotarizeCallback = bool (*)(const char* packagePath, uint64_t targetIdentifier);
    using SigningIdentityCountCallback = int (*)();
    using SigningIdentityNameCallback = const char* (*)(int index);

    static void SetBuildCallback(BuildCallback callback);
    static void SetNotarizeCallback(NotarizeCallback callback);
    static void SetSigningIdentityCallbacks(SigningIdentityCountCallback count, SigningIdentityNameCallback name);
    static bool SigningAvailable();
    static int GetSigningIdentityCount();
    static const char* GetSigningIdentityName(int index);

    void Init() override;

    void BeginExport(const char* packagePath, uint64_t targetIdentifier);
    // The package is complete: build it, then notarize when the target asks
    // for both signing and notarization. A package not written is never built.
    void ExportFinished(bool written);
    // From the host, on the main thread, after a notarization it started; nothing otherwise.
    void NotarizationFinished(bool success, const char* message);
    // The package could not be written.
    void Cancel();
    void Fail(const char* text);
    void Acknowledge() { mState = kIdle; }
    void Update();

    int32_t GetState() const { return mState; }
    bool WaitingForExport() const { return mState == kWaitingForPackage; }
    bool Busy() const { return mState == kWaitingForPackage || mState == kNotarizing; }
    bool HasNotice() const { return mState == kNotice; }
    const char* GetNoticeText() const { return mNotice.c_str(); }
    const char* GetStatusText() const;
    const std::string& GetPackagePath() const { return mPackagePath; }

private:
    void BeginNotarization();

    std::string mNotice;
    std::string mPackagePath;
    uint64_t mTargetIdentifier = 0;
    int32_t mState = kIdle;
};

} // namespace KS
