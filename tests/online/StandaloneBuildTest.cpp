/*
 * Exports project data for different kinds of target and checks how the deployment manager turns
 * the host's answers into a loader state and a notice to the user. The host is played by plain
 * functions that write each call they get into a shared record, which the tests then compare with
 * an expected list. For a standalone target the path runs from the written package to the build
 * callback, then to the notarize callback if the target is both signed and set to notarize, and
 * ends idle, with a notice, or waiting for the host to report the end. The callbacks are
 * process-wide, so each test installs what it needs and the fixture clears the build, notarize and
 * progress ones. The last test covers the signing identities, which need no project at all.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../core/SystemTar.h"
#include "ExportFixture.h"
#include "editor/ProgressBarRelay.h"
#include "online/ExternalDeploymentManager.h"
#include "online/StandaloneBuildLoader.h"
#include "project/Project.h"

namespace {

using KS::Handle;
using KS::StandaloneBuildLoader;

// What the host's callbacks were handed, and what they answer.
struct HostRecord {
    std::vector<std::string> calls;  // "build <path> <id>", "notarize <path> <id>"
    bool buildResult = true;
    bool notarizeResult = true;
    std::vector<std::string> progress;  // "show <title>", "status <text> <fraction>", "hide"
    // Set from inside the build callback, so it stays false when no such callback is installed.
    bool packageCompleteAtBuild = false;
};
// The callbacks are plain function pointers and captureless lambdas, so they can't carry the
// fixture with them and reach its record through this pointer. It is null outside SetUp and
// TearDown.
HostRecord* sHost = nullptr;

// Both the recorders and the expected lists build their lines here, so a comparison can fail only
// on the path, the id or the order, not on formatting.
std::string Call(const char* what, const char* path, uint64_t id)
{
    return std::string(what) + " " + path + " " + std::to_string(id);
}

// Listing the archive with tar succeeds only if it can be read through to its end. Doing so during
// the call, not after the export, is what shows the order: a package finished later would leave
// the flag false.
bool RecordBuild(const char* path, uint64_t id)
{
    sHost->calls.push_back(Call("build", path, id));
    // The package is complete before the host is asked to assemble the game.
    sHost->packageCompleteAtBuild = RunSystemTar({"-tf", path}).exitStatus == 0;
    return sHost->buildResult;
}

bool RecordNotarize(const char* path, uint64_t id)
{
    sHost->calls.push_back(Call("notarize", path, id));
    return sHost->notarizeResult;
}

class StandaloneBuildTest : public ExportFixture {
protected:
    // The record pointer must be set before the progress callbacks go in, since they dereference
    // it without a check.
    void SetUp() override
    {
        ExportFixture::SetUp();
        sHost = &mHost;
        KS::ProgressBarRelay::SetCallbacks(
            [](const char* title) { sHost->progress.push_back(std::string("show ") + title); },
            [](const char* text, float fraction) {
                // The cast cuts the fraction toward zero: 0.5 is recorded as "0" and -1.0 as "-1".
                sHost->progress.push_back(std::string("status ") + text + " " + std::to_string(int(fraction)));
            },
            [] { sHost->progress.push_back("hide"); });
    }
    // Callbacks go first and the pointer after them, so that nothing can call into a null record.
    // The base fixture is torn down last, the reverse of SetUp.
    void TearDown() override
    {
        KS::ProgressBarRelay::SetCallbacks(nullptr, nullptr, nullptr);
        KS::ExternalDeploymentManager::SetStandaloneBuildCallback(nullptr);
        KS::ExternalDeploymentManager::SetNotarizeCallback(nullptr);
        sHost = nullptr;
        ExportFixture::TearDown();
    }
    Handle<KS::ExternalDeploymentManager> Deployment() const { return mRoot->Get<KS::ExternalDeploymentManager>(); }

    HostRecord mHost;
};

// These texts are compared word for word with the notice, so a change to the wording shown to the
// user has to be made here too.
constexpr const char* kNotAssembled =
    "The game data was exported, but the game could not be assembled. See the debug log for the reason.";
constexpr const char* kNoNotarization =
    "This target is set to notarize, but notarization is only available on macOS with Xcode installed.";
constexpr const char* kNotarizationNotStarted = "The game was signed, but notarization could not be started.";
constexpr const char* kNotExported =
    "The game data could not be exported. Check that a start scene is set for this project.";

// Each row is one export with its own target, folder and set of callbacks. The calls are compared
// as an ordered list, so a notarize call ahead of the build call would fail as well.
TEST_F(StandaloneBuildTest, TheHostsCallbacksGetThePackageAndDecideTheOutcome)
{
    struct Case {
        const char* name;
        int32_t type;
        bool sign, notarize;
        bool buildInstalled, buildResult;
        bool notarizeInstalled, notarizeResult;
        // Stated apart from notarizeInstalled because an installed callback isn't enough: the
        // build must succeed and the target must be signed as well as set to notarize. The "build
        // fails" row has all but the first of these and still expects no call.
        bool expectNotarizeCall;
        int32_t state;
        const char* notice;  // null: none
    };
    const Case cases[] = {
        {"windows build", KS::ExportPackageList::kWindows, false, false, true, true, true, true, false,
         StandaloneBuildLoader::kIdle, nullptr},
        {"no build callback", KS::ExportPackageList::kLinux, false, false, false, false, true, true, false,
         StandaloneBuildLoader::kNotice, kNotAssembled},
        {"build fails", KS::ExportPackageList::kLinux, true, true, true, false, true, true, false,
         StandaloneBuildLoader::kNotice, kNotAssembled},
        {"notarize without signing", KS::ExportPackageList::kLinux, false, true, true, true, true, true, false,
         StandaloneBuildLoader::kIdle, nullptr},
        {"no notarize callback", KS::ExportPackageList::kLinux, true, true, true, true, false, false, false,
         StandaloneBuildLoader::kNotice, kNoNotarization},
        {"notarization not started", KS::ExportPackageList::kLinux, true, true, true, true, true, false, true,
         StandaloneBuildLoader::kNotice, kNotarizationNotStarted},
        {"notarizing", KS::ExportPackageList::kLinux, true, true, true, true, true, true, true,
         StandaloneBuildLoader::kNotarizing, nullptr},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a new record replaces the contents, not the object, so sHost still points at
        // it.
        mHost = HostRecord();
        mHost.buildResult = c.buildResult;
        mHost.notarizeResult = c.notarizeResult;
        // Null is passed on purpose when a row has no callback: otherwise the function from the
        // row before would still be installed.
        KS::ExternalDeploymentManager::SetStandaloneBuildCallback(c.buildInstalled ? &RecordBuild : nullptr);
        KS::ExternalDeploymentManager::SetNotarizeCallback(c.notarizeInstalled ? &RecordNotarize : nullptr);
        const uint64_t target = AddTarget(c.type);
        KS::ExportPackageList& targets = mRoot->Get<KS::Project>()->mExportPackages;
        targets.SetExportPackageSignEnabled(target, c.sign);
        targets.SetExportPackageNotarizeEnabled(target, c.notarize);
        // Rows get folders "0", "1" and so on. With a shared folder, the package left by an
        // earlier row would satisfy the check that this one wrote its own.
        const std::string folder = mFolder / std::to_string(index++);
        std::filesystem::create_directory(folder);
        // The export itself has to succeed even in rows where the build or notarization fails;
        // those failures show only in the state and the notice.
        ASSERT_TRUE(Export(folder, target));

        // A standalone target is exported to a folder, and the package gets this fixed name inside
        // it.
        const std::string package = folder + "/data.kpk";
        std::vector<std::string> expected;
        if (c.buildInstalled) {
            expected.push_back(Call("build", package.c_str(), target));
        }
        if (c.expectNotarizeCall) {
            expected.push_back(Call("notarize", package.c_str(), target));
        }
        EXPECT_EQ(mHost.calls, expected);
        EXPECT_EQ(mHost.packageCompleteAtBuild, c.buildInstalled);
        EXPECT_TRUE(std::filesystem::exists(package)) << "the package is written whatever the build does";
        Handle<StandaloneBuildLoader> loader = Deployment()->GetStandaloneLoader();
        EXPECT_EQ(loader->GetState(), c.state);
        EXPECT_EQ(Deployment()->HasNotice(), c.notice != nullptr);
        EXPECT_STREQ(Deployment()->GetNoticeText(), c.notice != nullptr ? c.notice : "");
        // Clears the notice so that it can't be taken for one raised by the next row.
        Deployment()->Acknowledge();
        EXPECT_FALSE(Deployment()->HasNotice());
        // Notarization ends only when the host says so, so the test plays that part before the
        // fixture is torn down.
        if (c.state == StandaloneBuildLoader::kNotarizing) {
            Deployment()->NotarizationFinished(true, "");
        }
    }
}

// Runs the same export twice, once ending in success and once in refusal, to show that the
// progress display closes either way and that only a refusal leaves a notice.
TEST_F(StandaloneBuildTest, NotarizingShowsItsProgressUntilTheHostReportsTheEnd)
{
    KS::ExternalDeploymentManager::SetStandaloneBuildCallback(&RecordBuild);
    KS::ExternalDeploymentManager::SetNotarizeCallback(&RecordNotarize);
    for (bool success : {true, false}) {
        SCOPED_TRACE(success ? "notarized" : "refused");
        const uint64_t target = AddTarget(KS::ExportPackageList::kLinux);
        KS::ExportPackageList& targets = mRoot->Get<KS::Project>()->mExportPackages;
        targets.SetExportPackageSignEnabled(target, true);
        targets.SetExportPackageNotarizeEnabled(target, true);
        ASSERT_TRUE(Export(mFolder.Path(), target));
        ASSERT_TRUE(Deployment()->Busy());
        EXPECT_STREQ(Deployment()->GetStatusText(), "Notarizing with Apple. This can take several minutes.");
        // Drops what the export itself reported, so that only the frames spent notarizing are
        // counted below.
        mHost.progress.clear();
        for (int frame = 0; frame < 2; ++frame) {
            Deployment()->Update();
            RunFrames(1);
        }
        // One status per update is expected, so two passes give exactly two equal lines. The
        // trailing -1 is the fraction as the recording callback prints it.
        const std::string status = "status Notarizing with Apple. This can take several minutes. -1";
        EXPECT_EQ(mHost.progress, (std::vector<std::string>{status, status}));
        // The refusal text is handed over in both passes; on success it must be ignored and the
        // notice stay empty.
        Deployment()->NotarizationFinished(success, "The notary service refused the game.");
        RunFrames(1);
        EXPECT_EQ(mHost.progress.back(), "hide");
        EXPECT_FALSE(Deployment()->Busy());
        EXPECT_EQ(Deployment()->HasNotice(), !success);
        EXPECT_STREQ(Deployment()->GetNoticeText(), success ? "" : "The notary service refused the game.");
        Deployment()->Acknowledge();
    }
}

TEST_F(StandaloneBuildTest, WithoutAStartSceneNothingIsWrittenAndTheUserIsTold)
{
    // Installed so that the empty call list below means something: the export stopped before
    // asking the host, rather than finding no host to ask.
    KS::ExternalDeploymentManager::SetStandaloneBuildCallback(&RecordBuild);
    mRoot->Get<KS::Project>()->mStartScenePath = KS::StringObject::CreateFromCString("", mRoot->GetPool());
    const uint64_t target = AddTarget(KS::ExportPackageList::kWindows);
    Deployment()->BeginExport(mFolder.Path().c_str(), target);
    EXPECT_FALSE(std::filesystem::exists(mFolder / "data.kpk"));
    EXPECT_TRUE(mHost.calls.empty());
    EXPECT_STREQ(Deployment()->GetNoticeText(), kNotExported);
}

TEST_F(StandaloneBuildTest, ExportKindsFollowTheTargetType)
{
    struct Case {
        int32_t type;
        KS::ExternalDeploymentManager::ExportType kind;
    };
    // Linux and Windows expect a standalone build and the hub expects publishing; the other rows,
    // the bare number 17 included, fall back to a plain package.
    const Case cases[] = {{KS::ExportPackageList::kLinux, KS::ExternalDeploymentManager::kStandaloneBuild},
                          {KS::ExportPackageList::kWindows, KS::ExternalDeploymentManager::kStandaloneBuild},
                          {KS::ExportPackageList::kWeb, KS::ExternalDeploymentManager::kPlainPackage},
                          {KS::ExportPackageList::kConsole, KS::ExternalDeploymentManager::kPlainPackage},
                          {KS::ExportPackageList::kKestrineHub, KS::ExternalDeploymentManager::kPublishing},
                          {17, KS::ExternalDeploymentManager::kPlainPackage}};
    for (const Case& c : cases) {
        EXPECT_EQ(Deployment()->GetExportType(AddTarget(c.type)), c.kind) << c.type;
    }
    // A target that does not exist reads as Windows.
    EXPECT_EQ(Deployment()->GetExportType(12345), KS::ExternalDeploymentManager::kStandaloneBuild);

    // A plain package is the destination file itself, and calls no callback.
    KS::ExternalDeploymentManager::SetStandaloneBuildCallback(&RecordBuild);
    // Here the path given to the export names the file, where a standalone target would be given a
    // folder.
    const std::string package = mFolder / "web.kpk";
    ASSERT_TRUE(Export(package, AddTarget(KS::ExportPackageList::kWeb)));
    EXPECT_EQ(RunSystemTar({"-tf", package}).exitStatus, 0);
    EXPECT_TRUE(mHost.calls.empty());
    EXPECT_FALSE(Deployment()->HasNotice());
}

TEST(StandaloneSigningIdentities, ComeFromTheHostOrAreNone)
{
    // Identities are held in static state, so the test empties it first instead of relying on what
    // ran before.
    StandaloneBuildLoader::SetSigningIdentityCallbacks(nullptr, nullptr);
    EXPECT_FALSE(StandaloneBuildLoader::SigningAvailable());
    EXPECT_EQ(StandaloneBuildLoader::GetSigningIdentityCount(), 0);
    EXPECT_STREQ(StandaloneBuildLoader::GetSigningIdentityName(0), "");
    StandaloneBuildLoader::SetSigningIdentityCallbacks(
        [] { return 1; }, [](int index) { return index == 0 ? "Developer ID" : static_cast<const char*>(nullptr); });
    EXPECT_TRUE(StandaloneBuildLoader::SigningAvailable());
    EXPECT_EQ(StandaloneBuildLoader::GetSigningIdentityCount(), 1);
    EXPECT_STREQ(StandaloneBuildLoader::GetSigningIdentityName(0), "Developer ID");
    // Index 3 is past the count of 1, and the lambda's answer for it is null; the caller still
    // gets an empty string, so it can use the name without a null check.
    EXPECT_STREQ(StandaloneBuildLoader::GetSigningIdentityName(3), "") << "a null answer reads as none";
    StandaloneBuildLoader::SetSigningIdentityCallbacks(nullptr, nullptr);
}

} // namespace
