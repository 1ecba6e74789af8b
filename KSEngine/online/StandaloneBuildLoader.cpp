/*
 * Moves a standalone build through its states, leaving the real work to callbacks the host
 * installs. BeginExport remembers the package and waits; ExportFinished has the host build it and,
 * if the target asks, starts notarization, which NotarizationFinished ends. Success returns to
 * idle, while failures go through Fail and leave a notice standing until Acknowledge. The
 * callbacks are shared by the whole process, the state belongs to each object.
 */
#include "online/StandaloneBuildLoader.h"

#include <atomic>

#include "core/RootServices.h"
#include "editor/Editor.h"
#include "project/Project.h"

namespace KS {

namespace {

// Users of these pointers load one into a local, then test and call that copy, so a store from
// another thread cannot turn it null between the test and the call.
std::atomic<StandaloneBuildLoader::BuildCallback> sBuild{nullptr};
std::atomic<StandaloneBuildLoader::NotarizeCallback> sNotarize{nullptr};
std::atomic<StandaloneBuildLoader::SigningIdentityCountCallback> sIdentityCount{nullptr};
std::atomic<StandaloneBuildLoader::SigningIdentityNameCallback> sIdentityName{nullptr};

constexpr const char* kNotarizingStatus = "Notarizing with Apple. This can take several minutes.";

} // namespace

void StandaloneBuildLoader::SetBuildCallback(BuildCallback callback)
{
    sBuild.store(callback);
}

void StandaloneBuildLoader::SetNotarizeCallback(NotarizeCallback callback)
{
    sNotarize.store(callback);
}

void StandaloneBuildLoader::SetSigningIdentityCallbacks(SigningIdentityCountCallback count,
                                                         SigningIdentityNameCallback name)
{
    sIdentityCount.store(count);
    sIdentityName.store(name);
}

bool StandaloneBuildLoader::SigningAvailable()
{
    // Judged by the count callback alone; the name callback is checked separately when a name is
    // asked for.
    return sIdentityCount.load() != nullptr;
}

int StandaloneBuildLoader::GetSigningIdentityCount()
{
    SigningIdentityCountCallback count = sIdentityCount.load();
    return count != nullptr ? count() : 0;
}

const char* StandaloneBuildLoader::GetSigningIdentityName(int index)
{
    SigningIdentityNameCallback name = sIdentityName.load();
    const char* answer = name != nullptr ? name(index) : nullptr;
    // No callback, or a null answer from it, becomes an empty string, so the result can be used
    // without a null check.
    return answer != nullptr ? answer : "";
}

void StandaloneBuildLoader::Init()
{
    Object::Init();
    mNotice.clear();
    mPackagePath.clear();
    mTargetIdentifier = 0;
    mState = kIdle;
}

void StandaloneBuildLoader::BeginExport(const char* packagePath, uint64_t targetIdentifier)
{
    // Keeps its own copy, since the path is needed again after the export has run and, for
    // notarization, after the build.
    mPackagePath = packagePath != nullptr ? packagePath : "";
    mTargetIdentifier = targetIdentifier;
    mState = kWaitingForPackage;
}

void StandaloneBuildLoader::ExportFinished(bool written)
{
    // A report that was not awaited is ignored; a repeated one would otherwise build the same
    // package twice.
    if (mState != kWaitingForPackage) {
        return;
    }
    if (!written) {
        Cancel();
        return;
    }
    BuildCallback build = sBuild.load();
    if (build == nullptr || !build(mPackagePath.c_str(), mTargetIdentifier)) {
        Fail("The game data was exported, but the game could not be assembled. See the debug log for the reason.");
        return;
    }
    Handle<Project> project = RootServices::Of<Project>(GetPool());
    // Notarization needs signing as well: a target with notarize on but sign off goes straight
    // back to idle after the build.
    const bool notarize = project.Valid() && project->mExportPackages.GetExportPackageSignEnabled(mTargetIdentifier) &&
                          project->mExportPackages.GetExportPackageNotarizeEnabled(mTargetIdentifier);
    if (notarize) {
        BeginNotarization();
    } else {
        mState = kIdle;
    }
}

void StandaloneBuildLoader::BeginNotarization()
{
    NotarizeCallback notarize = sNotarize.load();
    if (notarize == nullptr) {
        Fail("This target is set to notarize, but notarization is only available on macOS with Xcode installed.");
        return;
    }
    if (!notarize(mPackagePath.c_str(), mTargetIdentifier)) {
        Fail("The game was signed, but notarization could not be started.");
        return;
    }
    // Set only after the host accepted the work, so the host must not call NotarizationFinished
    // from inside the callback: the state would not yet be kNotarizing and the result would be
    // dropped.
    mState = kNotarizing;
    if (Handle<Editor> editor = RootServices::Of<Editor>(GetPool()); editor.Valid()) {
        editor->ShowProgressBar("Notarizing");
    }
}

void StandaloneBuildLoader::NotarizationFinished(bool success, const char* message)
{
    if (mState != kNotarizing) {
        return;
    }
    // Done before the result is looked at, so the bar BeginNotarization showed goes away on
    // failure too.
    if (Handle<Editor> editor = RootServices::Of<Editor>(GetPool()); editor.Valid()) {
        editor->HideProgressBar();
    }
    if (success) {
        mState = kIdle;
    } else {
        Fail(message);
    }
}

void StandaloneBuildLoader::Cancel()
{
    // Ends in the notice state, not in idle, so the user learns why no game appeared.
    Fail("The game data could not be exported. Check that a start scene is set for this project.");
}

void StandaloneBuildLoader::Fail(const char* text)
{
    // A null text, which the host may pass as its message, gives an empty notice, yet the state
    // still waits for Acknowledge.
    mNotice = text != nullptr ? text : "";
    mState = kNotice;
}

void StandaloneBuildLoader::Update()
{
    if (mState != kNotarizing) {
        return;
    }
    if (Handle<Editor> editor = RootServices::Of<Editor>(GetPool()); editor.Valid()) {
        // Sent again at each Update for as long as notarization runs; in other states the progress
        // bar is left alone, as an export may be using it.
        editor->SetProgressBarStatus(GetStatusText(), -1.0f);
    }
}

const char* StandaloneBuildLoader::GetStatusText() const
{
    // Both results are string literals, so the pointer stays valid after the state changes.
    return mState == kNotarizing ? kNotarizingStatus : "";
}

} // namespace KS
