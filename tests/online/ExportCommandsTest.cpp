/*
 * Runs whole exports through the editor's C commands and checks what reaches the disk, the host's
 * hooks, the hub service and the user's notice. The fixture adds a fake hub and a recording build
 * hook to the sample project, and takes every hook out again at the end. BeginExport only starts
 * the work: frames carry it on, so a test runs frames until the export is idle or in the state it
 * wants, and then inspects the results. Target types are plain numbers here, and the type decides
 * whether an export ends as a folder build, a package file or a publication.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../core/SystemTar.h"
#include "ExportFixture.h"
#include "FakeHubService.h"
#include "FileSizeLimit.h"
#include "OnlineTestRoot.h"
#include "api/AccountCommands.h"
#include "api/HostInterface.h"
#include "core/JobManager.h"
#include "online/AccountManager.h"
#include "online/ExternalDeploymentManager.h"
#include "online/KestrineHubLoader.h"
#include "online/NetworkManager.h"
#include "online/OnlineServiceSettings.h"
#include "online/PackageBuilder.h"
#include "online/StandaloneBuildLoader.h"

namespace {

using KS::Handle;
using KS::KestrineHubLoader;

// Notices are compared word for word. When a package cannot be written, a standalone build reports
// this text, a publication kPublishingUnread and a plain package file kPackageNotWritten.
constexpr const char* kNotExported =
    "The game data could not be exported. Check that a start scene is set for this project.";
constexpr const char* kPackageNotWritten = "The game data could not be exported. See the debug log for the reason.";
constexpr const char* kPublishingUnread = "The exported package could not be read.";
constexpr const char* kSignIn = "Sign in to Kestrine before publishing.";
constexpr const char* kOlderPackage = "an older package";

// What the host's hooks were handed.
std::vector<std::string>* sBuilds = nullptr;
// The hooks are plain function pointers and cannot capture anything, so they reach a test's
// vectors through these pointers. A pointer must be set before its hook can be called.
std::vector<int>* sNamesAsked = nullptr;

// Uses sBuilds without a check. SetUp therefore sets the pointer before installing this hook, and
// TearDown removes the hook before clearing the pointer.
bool RecordBuild(const char* path, uint64_t)
{
    sBuilds->push_back(path);
    return true;
}

// Reads the bytes unchanged, for exact comparison. A file that cannot be opened gives an empty
// string, so the result does not tell a missing file from an empty one.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The stream is flushed and closed as it goes out of scope, so
// the text is on disk when this returns.
void WriteFile(const std::string& path, const char* text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
}

// The sample in the editor root, exported through the C commands as the File
// menu and the MCP tools do, with the frames driving the export's end.
class ExportCommandsTest : public ExportFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to come first, as it makes the root that the hub address and the
        // hooks are then used with.
        ExportFixture::SetUp();
        ASSERT_TRUE(mService.Running());
        ServeHubFrom(mService.Address());
        sBuilds = &mBuilds;
        SetStandaloneBuildCallback(&RecordBuild);
        // Takes any address the editor wants to open and does nothing with it, so running the
        // tests opens no page.
        SetOpenURLCallback([](const char*) {});
    }
    void TearDown() override
    {
        // Every hook is removed here, including those that only single tests install, so none of
        // them can be called by a later test.
        SetStandaloneBuildCallback(nullptr);
        SetNotarizeCallback(nullptr);
        SetSigningIdentityCallbacks(nullptr, nullptr);
        SetOpenURLCallback(nullptr);
        sBuilds = nullptr;
        ExportFixture::TearDown();
    }
    uint64_t Target(int type)
    {
        const uint64_t id = AddExportTarget();
        SetExportTargetType(id, type);
        // Type 4 is the one type that has an address, and its exports here are published under
        // "my-game".
        if (type == 4) {
            SetExternalDeploymentAddress(id, "my-game");
        }
        return id;
    }
    // The package an export of a target of the type writes.
    std::string PackageOf(int type) const
    {
        // For types 0, 1 and 4 a test hands BeginExport only the folder, so these names are the
        // editor's own. For the rest it passes the full path, and "game.kpk" is simply the name
        // chosen here.
        switch (type) {
        case 0:
        case 1:
            return mFolder / "data.kpk";
        case 4:
            return mFolder / "ks-external-deploy.kpk";
        default:
            return mFolder / "game.kpk";
        }
    }
    // Frames, as the editor runs them, until nothing is exported, built or published; bounded in time.
    void RunUntilIdle()
    {
        Handle<KS::ExternalDeploymentManager> deployment = mRoot->Get<KS::ExternalDeploymentManager>();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Both are asked, so the loop goes on while either the deployment or the package builder
        // still has work. The deadline uses real time, so a stuck export ends the loop after 30
        // seconds.
        while ((deployment->Busy() || mRoot->Get<KS::PackageBuilder>()->IsExportInProgress()) &&
               std::chrono::steady_clock::now() < deadline) {
            RunFrame();
            // A short pause between frames leaves the processor to the work going on outside them,
            // such as the fake service's replies.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Turns a deployment that ran into the deadline into a failure, rather than letting the
        // test read half-finished results.
        EXPECT_FALSE(deployment->Busy());
    }
    // Stores a sign-in directly, with no device flow and no request to the service.
    void SignIn(const char* token) { SetAccountInfo(true, token, "maker@example.org"); }

    FakeHubService mService;
    std::vector<std::string> mBuilds;
};

TEST_F(ExportCommandsTest, ANewTargetAndAnIdNamingNoneReadAsAnUnnamedWindowsTarget)
{
    // An id that no target in this test gets. Getters answer it with the same values as for a
    // target just added.
    const uint64_t none = 12345;
    const uint64_t fresh = AddExportTarget();
    for (uint64_t id : {fresh, none}) {
        SCOPED_TRACE(id == none ? "no such target" : "new target");
        EXPECT_EQ(GetExportTargetType(id), 1);
        EXPECT_EQ(GetExportTargetName(id), nullptr);
        EXPECT_STREQ(GetExportTargetPlatform(id), "windows");
        EXPECT_STREQ(GetExportTargetSigningIdentity(id), "");
        EXPECT_STREQ(GetExportTargetNotarizationProfile(id), "");
        EXPECT_STREQ(GetExternalDeploymentAddress(id), "");
        EXPECT_EQ(GetExportTargetFirstScene(id), nullptr);
        EXPECT_EQ(GetExportTargetSteamAppID(id), 0u);
        EXPECT_FALSE(GetExportTargetSignEnabled(id));
        EXPECT_FALSE(GetExportTargetNotarizeEnabled(id));
        EXPECT_EQ(GetExportDestinationType(id), 2);
        EXPECT_TRUE(ExportTargetSupportsSteamAppID(id));
        // Filled with 7 beforehand, so the zeros below prove that the getter wrote both fields.
        ExportQualitySettings quality = {7, 7};
        GetExportTargetQualitySettings(id, &quality);
        EXPECT_EQ(quality.clampImages, 0);
        EXPECT_EQ(quality.maxImageDimension, 0);
    }
    // A null settings pointer is accepted by the getter and the setter alike.
    GetExportTargetQualitySettings(fresh, nullptr);
    SetExportTargetQualitySettings(fresh, nullptr);
    // Setters given an id naming no target change nothing.
    SetExportTargetName(none, "Ghost");
    SetExportTargetType(none, 4);
    // Still only the fresh target: a setter does not create the target it fails to find.
    EXPECT_EQ(GetExportTargetCount(), 1);
    EXPECT_EQ(GetExportTargetType(none), 1);

    EXPECT_EQ(GetExportTargetTypeCount(), 5);
    // The position in both tables is the type number. The display name and the platform key each
    // lead back to it.
    const char* const names[] = {"Linux", "Windows", "Web", "Console", "KestrineHub"};
    const char* const platforms[] = {"linux", "windows", "web", "console", "kestrinehub"};
    for (int type = 0; type < 5; ++type) {
        EXPECT_STREQ(GetExportTargetTypeName(type), names[type]);
        EXPECT_EQ(FindExportTargetType(names[type]), type);
        EXPECT_EQ(FindExportTargetType(platforms[type]), type);
    }
    EXPECT_STREQ(GetExportTargetTypeName(5), "");
    EXPECT_STREQ(GetExportTargetTypeName(-1), "");
    // The native type's former key and name still read as it.
    EXPECT_EQ(FindExportTargetType("macos"), 0);
    EXPECT_EQ(FindExportTargetType("macOS"), 0);
    EXPECT_EQ(FindExportTargetType("LINUX"), 0);
    // Case is ignored, but the whole word must match: "macos" is known and its beginning "mac" is
    // not.
    EXPECT_EQ(FindExportTargetType("mac"), -1);
    EXPECT_EQ(FindExportTargetType(""), -1);
    EXPECT_EQ(FindExportTargetType(nullptr), -1);
}

TEST_F(ExportCommandsTest, TargetsKeepTheirIdsAndSettingsAsTheListChanges)
{
    const uint64_t first = AddExportTarget();
    const uint64_t second = AddExportTarget();
    const uint64_t third = AddExportTarget();
    SetExportTargetName(third, "Mac build");
    // Ids stay with their targets while positions close up, so the third target moves from index 2
    // to index 1 and keeps its id and name.
    DeleteExportTarget(second);
    ASSERT_EQ(GetExportTargetCount(), 2);
    EXPECT_EQ(GetExportTargetID(0), first);
    EXPECT_EQ(GetExportTargetID(1), third);
    EXPECT_STREQ(GetExportTargetNameByIndex(1), "Mac build");
    // A position outside the list gives the id 0 and a null name, below zero as well as past the
    // end.
    EXPECT_EQ(GetExportTargetID(2), 0u);
    EXPECT_EQ(GetExportTargetID(-1), 0u);
    EXPECT_EQ(GetExportTargetNameByIndex(2), nullptr);

    // A type change keeps the signing settings; only what the target can do changes.
    SetExportTargetType(first, 0);
    SetExportTargetSignEnabled(first, true);
    SetExportTargetSigningIdentity(first, "Developer ID Application: Maker");
    SetExportTargetNotarizeEnabled(first, true);
    SetExportTargetNotarizationProfile(first, "notary");
    SetExportTargetSteamAppID(first, 480);
    // The 3 is there to show that clampImages is kept as a yes or no: it reads back as 1, while
    // the dimension 512 comes back unchanged.
    const ExportQualitySettings quality = {3, 512};
    SetExportTargetQualitySettings(first, &quality);
    SetExportTargetFirstScene(first, "Meadow.sne");
    SetExportTargetType(first, 4);
    EXPECT_TRUE(GetExportTargetSignEnabled(first));
    EXPECT_STREQ(GetExportTargetSigningIdentity(first), "Developer ID Application: Maker");
    EXPECT_TRUE(GetExportTargetNotarizeEnabled(first));
    EXPECT_STREQ(GetExportTargetNotarizationProfile(first), "notary");
    // Type 4 does not support a Steam app id, yet the number is kept, so switching the type back
    // would not lose it.
    EXPECT_EQ(GetExportTargetSteamAppID(first), 480u);
    ExportQualitySettings read = {};
    GetExportTargetQualitySettings(first, &read);
    EXPECT_EQ(read.clampImages, 1) << "stored as a flag";
    EXPECT_EQ(read.maxImageDimension, 512);
    EXPECT_STREQ(GetExportTargetFirstScene(first), "Meadow.sne");
    EXPECT_STREQ(GetExportTargetPlatform(first), "kestrinehub");
    EXPECT_EQ(GetExportDestinationType(first), 0);
    EXPECT_TRUE(ExportTargetHasAddress(first));
    EXPECT_FALSE(ExportTargetSupportsSteamAppID(first));
    // A target never named reads as null, but one given a null name reads as an empty text.
    SetExportTargetName(first, nullptr);
    EXPECT_STREQ(GetExportTargetName(first), "") << "a null text counts as empty";
}

TEST_F(ExportCommandsTest, DestinationKindsAndCapabilitiesFollowTheType)
{
    struct Case {
        int type;
        int destination;
        bool address, steam;
    };
    // Destination 2 is a build in a folder, 1 a package file and 0 a publication. The unknown type
    // 17 is treated as a package file, with neither an address nor a Steam app id.
    const Case cases[] = {{0, 2, false, true}, {1, 2, false, true}, {2, 1, false, false},
                          {3, 1, false, false}, {4, 0, true, false}, {17, 1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const uint64_t id = AddExportTarget();
        SetExportTargetType(id, c.type);
        EXPECT_EQ(GetExportDestinationType(id), c.destination);
        EXPECT_EQ(ExportTargetHasAddress(id), c.address);
        EXPECT_EQ(ExportTargetSupportsSteamAppID(id), c.steam);
    }
}

TEST_F(ExportCommandsTest, SigningIsWhatTheHostsHooksOffer)
{
    const uint64_t mac = Target(0);
    const uint64_t windows = Target(1);
    // Without the hooks nothing can sign: a native (Linux) target set to sign cannot export.
    EXPECT_FALSE(ExportTargetSupportsSigning(mac));
    // Signing matters only once it is switched on: the same target can be exported before the next
    // line and cannot after it.
    EXPECT_TRUE(CanExportTarget(mac)) << "signing disabled";
    SetExportTargetSignEnabled(mac, true);
    EXPECT_FALSE(CanExportTarget(mac));
    EXPECT_EQ(GetSigningIdentityCount(), 0);
    EXPECT_STREQ(GetSigningIdentityName(0), "");

    std::vector<int> asked;
    sNamesAsked = &asked;
    SetSigningIdentityCallbacks([] { return 0; }, [](int index) {
        sNamesAsked->push_back(index);
        return "Developer ID";
    });
    EXPECT_TRUE(ExportTargetSupportsSigning(mac)) << "available with no identities too";
    EXPECT_TRUE(CanExportTarget(mac));
    EXPECT_FALSE(ExportTargetSupportsSigning(windows));
    // Windows targets cannot be signed even with the hooks in place, so asking for it blocks the
    // export.
    SetExportTargetSignEnabled(windows, true);
    EXPECT_FALSE(CanExportTarget(windows));

    SetSigningIdentityCallbacks([] { return 2; }, [](int index) {
        sNamesAsked->push_back(index);
        return index == 0 ? "Developer ID" : "Apple Distribution";
    });
    EXPECT_EQ(GetSigningIdentityCount(), 2);
    EXPECT_STREQ(GetSigningIdentityName(1), "Apple Distribution");
    EXPECT_STREQ(GetSigningIdentityName(2), "");
    EXPECT_STREQ(GetSigningIdentityName(-1), "");
    // Three names were requested, but only index 1 reached the hook. The indexes 2 and -1 lie
    // outside the count of two and are answered with an empty text before the host is involved.
    EXPECT_EQ(asked, (std::vector<int>{1})) << "the host is asked only about identities it has";
    // The vector is local to this test, so the pointer is dropped before it goes. The name hook
    // stays installed until TearDown and must not be called in between.
    sNamesAsked = nullptr;
}

TEST_F(ExportCommandsTest, AddressesAreLowerCaseLettersDigitsAndInnerOrTrailingDashes)
{
    struct Case {
        std::string address;
        bool valid;
    };
    // A valid address has 1 to 63 characters. A dash may end it but not begin it, and a digit may
    // begin it.
    const Case cases[] = {{"a-b", true},          {"ab-", true},   {"-ab", false},
                          {"aB", false},          {"", false},     {std::string(63, 'a'), true},
                          {std::string(64, 'a'), false}, {"9lives", true}, {"my game", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidExternalDeploymentAddress(c.address.c_str()), c.valid) << '"' << c.address << '"';
    }
    EXPECT_FALSE(IsValidExternalDeploymentAddress(nullptr));
}

TEST_F(ExportCommandsTest, EachDestinationKindEndsAsItShould)
{
    // Only the publication at the end needs this; the package file and the standalone build do not
    // depend on an account.
    SignIn("token-123");
    // A package file: the destination itself, a tar the player reads.
    const uint64_t web = Target(2);
    BeginExport(PackageOf(2).c_str(), web);
    RunUntilIdle();
    // The system's own tar lists the package, which checks the format independently of the code
    // that wrote it.
    EXPECT_EQ(RunSystemTar({"-tf", PackageOf(2)}).exitStatus, 0);
    EXPECT_TRUE(mBuilds.empty());
    EXPECT_FALSE(ExternalDeploymentHasNotice());

    // A standalone build: the host's hook gets the finished data.kpk in the folder.
    const uint64_t windows = Target(1);
    BeginExport(mFolder.Path().c_str(), windows);
    RunUntilIdle();
    EXPECT_EQ(mBuilds, (std::vector<std::string>{PackageOf(1)}));
    EXPECT_FALSE(ExternalDeploymentHasNotice());

    // A publication: through every state to live, driven by the frames alone.
    const uint64_t hub = Target(4);
    Handle<KestrineHubLoader> loader = mRoot->Get<KS::ExternalDeploymentManager>()->GetPublishingLoader();
    BeginExport(mFolder.Path().c_str(), hub);
    // Begins with the state BeginExport has already put the loader in, so waiting for the package
    // is recorded although no frame has run yet.
    std::vector<int32_t> states{loader->GetState()};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (loader->GetState() != KestrineHubLoader::kDone && loader->GetState() != KestrineHubLoader::kFailed &&
           std::chrono::steady_clock::now() < deadline) {
        RunFrame();
        // A state is noted only if it still holds at the end of a frame. The exact list below
        // therefore also requires that no state passes unseen within a single frame.
        if (loader->GetState() != states.back()) {
            states.push_back(loader->GetState());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(states, (std::vector<int32_t>{KestrineHubLoader::kWaitingForPackage, KestrineHubLoader::kAskingOffset,
                                            KestrineHubLoader::kUploading, KestrineHubLoader::kAskingVersion,
                                            KestrineHubLoader::kGoingLive, KestrineHubLoader::kDone}));
    // The service must hold byte for byte what the export left on disk.
    EXPECT_EQ(mService.Held(), ReadFile(PackageOf(4)));
    EXPECT_FALSE(ExternalDeploymentHasNotice());
}

// A package whose write fails part way is never built or uploaded, and the
// file an older export left at its path stays as it was.
TEST_F(ExportCommandsTest, AFailedPackageIsReportedAndNeverShipped)
{
    struct Case {
        int type;
        const char* notice;
    };
    const Case cases[] = {{1, kNotExported}, {4, kPublishingUnread}, {2, kPackageNotWritten}};
    // Signed in on purpose, so that the missing upload is due to the failed package and not to a
    // missing account.
    SignIn("token-123");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const uint64_t target = Target(c.type);
        const std::string package = PackageOf(c.type);
        // The older file is written before the size limit applies, so that it is certainly
        // complete.
        WriteFile(package, kOlderPackage);
        {
            // Writing past 16 KiB fails while this object lives, which stops the package part way
            // through. The block ends right after the export does, so the checks that follow run
            // without the limit.
            FileSizeLimit limit(16 * 1024);
            ASSERT_TRUE(limit.Valid());
            // A package-file target takes the file itself as its destination, while the others
            // take the folder and name the file themselves.
            BeginExport((c.type == 2 ? package : mFolder.Path()).c_str(), target);
            RunUntilExported();
        }
        RunUntilIdle();

        EXPECT_EQ(ReadFile(package), kOlderPackage);
        EXPECT_TRUE(mBuilds.empty()) << "no host hook";
        EXPECT_TRUE(mService.Requests().empty()) << "nothing uploaded";
        EXPECT_TRUE(ExternalDeploymentHasNotice());
        EXPECT_STREQ(GetExternalDeploymentNotice(), c.notice);
        // Clears the notice, so that the next case cannot pass on the text this one left.
        AcknowledgeExternalDeployment();
        EXPECT_FALSE(ExternalDeploymentHasNotice());
        std::filesystem::remove(package);
    }
}

TEST_F(ExportCommandsTest, ASecondExportWhileOneRunsIsRefusedAndTheFirstGoesOn)
{
    SignIn("token-123");
    const uint64_t first = Target(1);
    const std::string other = mFolder / "other";
    // An empty folder for the refused exports, so that any file they wrote would show.
    std::filesystem::create_directory(other);
    BeginExport(mFolder.Path().c_str(), first);
    Handle<KS::ExternalDeploymentManager> deployment = mRoot->Get<KS::ExternalDeploymentManager>();
    // Makes sure the first export is still waiting for its package. No frame runs before the next
    // three calls, so they do overlap with it.
    ASSERT_TRUE(deployment->GetStandaloneLoader()->WaitingForExport());
    // Each kind of second export, while the first's package is being written.
    BeginExport(other.c_str(), Target(1));
    BeginExport(other.c_str(), Target(4));
    BeginExport((other + "/game.kpk").c_str(), Target(2));
    // The refused publication must not have touched the loader, which would otherwise be waiting
    // for a package that is not its own.
    EXPECT_EQ(deployment->GetPublishingLoader()->GetState(), KestrineHubLoader::kIdle);
    RunUntilIdle();
    EXPECT_EQ(mBuilds, (std::vector<std::string>{PackageOf(1)})) << "the first export's build, once";
    EXPECT_TRUE(std::filesystem::is_empty(other));
    EXPECT_TRUE(mService.Requests().empty());
    // Refusing a second export is silent: no notice is raised for it and the first one's result
    // stands.
    EXPECT_FALSE(ExternalDeploymentHasNotice());
}

TEST_F(ExportCommandsTest, AnExportARootCannotStartEndsWithANotice)
{
    const uint64_t target = Target(1);
    WriteFile(PackageOf(1), kOlderPackage);
    // A root without a job manager cannot run the export's steps.
    Handle<KS::JobManager> jobs = mRoot->Get<KS::JobManager>();
    // The job manager is taken out only for the duration of the call and put back at once, since
    // the frames further down run with it again.
    mRoot->Set<KS::JobManager>(Handle<KS::JobManager>());
    BeginExport(mFolder.Path().c_str(), target);
    mRoot->Set<KS::JobManager>(jobs);
    // Checked before any frame has run, so the failure must have been dealt with inside
    // BeginExport.
    EXPECT_FALSE(mRoot->Get<KS::ExternalDeploymentManager>()->Busy()) << "nothing waits for ever";
    EXPECT_STREQ(GetExternalDeploymentNotice(), kNotExported);
    // A few frames with the job manager back in place show that the failed export does not start
    // after all.
    RunFrames(3);
    EXPECT_EQ(ReadFile(PackageOf(1)), kOlderPackage);
    EXPECT_TRUE(mBuilds.empty());
}

// A token is put into a header line: one holding a line break is no sign-in,
// wherever it comes from, and the service never sees it.
TEST_F(ExportCommandsTest, ATokenThatWouldAddHeaderLinesIsNeverSent)
{
    const uint64_t hub = Target(4);
    SignIn("token\r\nX-Injected: 1");
    EXPECT_FALSE(LoggedIn()) << "refused where it is stored";
    // Both variables start with values that differ from the expected ones, so the checks prove
    // that they were written. The null in the call shows that an output can be left out.
    bool linked = true;
    const char* token = "unset";
    GetAccountInfo(&linked, &token, nullptr);
    EXPECT_FALSE(linked);
    EXPECT_EQ(token, nullptr);
    BeginExport(mFolder.Path().c_str(), hub);
    RunUntilIdle();
    EXPECT_STREQ(GetExternalDeploymentNotice(), kSignIn);
    AcknowledgeExternalDeployment();

    // A token changed after it was stored is refused where the header is made.
    SignIn("token-123");
    ASSERT_TRUE(LoggedIn());
    // Changes the stored string in place and so gets round the check made when an account is set.
    // What is tested here is the second check, the one made when the header is built.
    mRoot->Get<KS::AccountManager>()->GetToken()->Set("token\r\nX-Injected: 1");
    BeginExport(mFolder.Path().c_str(), hub);
    RunUntilIdle();
    EXPECT_STREQ(GetExternalDeploymentNotice(), kSignIn);
    // Checking an address is the other request made with the token. The frames after it give it
    // the chance to go out, and the service must still have seen nothing.
    CheckExternalDeploymentAddress("my-game");
    RunFrames(3);
    EXPECT_TRUE(mService.Requests().empty());
    // The sign-in is checked before the export begins, so a refused publication leaves no package
    // behind.
    EXPECT_FALSE(std::filesystem::exists(PackageOf(4)));
}

TEST_F(ExportCommandsTest, NotarizationFinishedWhileNothingNotarizesChangesNothing)
{
    NotarizationFinished(false, "The notary service refused the game.");
    EXPECT_FALSE(ExternalDeploymentHasNotice());
    EXPECT_EQ(mRoot->Get<KS::ExternalDeploymentManager>()->GetStandaloneLoader()->GetState(),
              KS::StandaloneBuildLoader::kIdle);

    // While one runs it is the host's answer.
    SetNotarizeCallback([](const char*, uint64_t) { return true; });
    const uint64_t mac = Target(0);
    SetExportTargetSignEnabled(mac, true);
    SetExportTargetNotarizeEnabled(mac, true);
    BeginExport(mFolder.Path().c_str(), mac);
    // Runs only until the package is written. The loader then stays in its notarizing state until
    // NotarizationFinished is called, so RunUntilIdle would sit out its whole deadline here.
    RunUntilExported();
    ASSERT_EQ(mRoot->Get<KS::ExternalDeploymentManager>()->GetStandaloneLoader()->GetState(),
              KS::StandaloneBuildLoader::kNotarizing);
    NotarizationFinished(false, "The notary service refused the game.");
    // The host's message reaches the user unchanged, unlike at the start of the test, where the
    // same call had no notarization to answer.
    EXPECT_STREQ(GetExternalDeploymentNotice(), "The notary service refused the game.");
}

} // namespace
