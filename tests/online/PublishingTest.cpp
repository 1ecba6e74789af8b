/*
 * Publishes a sample project to a fake KestrineHub running in the test and checks what the service
 * heard, what the user is told and which page is opened. A run exports the package, asks the
 * service how much it already holds, sends the rest, makes a version and puts it live. Tests
 * script single replies of the service to steer a run off that path. The deployment manager and
 * its loader keep their state between runs, so a test acknowledges one result before it starts the
 * next run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ExportFixture.h"
#include "FakeHubService.h"
#include "OnlineTestRoot.h"
#include "api/HostInterface.h"
#include "core/StringObject.h"
#include "editor/ProgressBarRelay.h"
#include "online/AccountManager.h"
#include "online/ExternalDeploymentManager.h"
#include "online/KestrineHubLoader.h"
#include "online/NetworkManager.h"
#include "online/OnlineServiceSettings.h"
#include "project/Project.h"

namespace {

using KS::Handle;
using KS::KestrineHubLoader;
using Reply = FakeHubService::Reply;

// The callback below captures nothing, so it reaches the running test's list through this pointer.
// It is null between tests.
std::vector<std::string>* sOpened = nullptr;

// Gives each test a signed-in user and a KestrineHub target with the address "my-game", so that
// Publish() succeeds unless the test changes something.
class PublishingTest : public ExportFixture {
protected:
    void SetUp() override
    {
        // The base goes first: SignIn and AddTarget below need mRoot, which this class does not
        // set itself.
        ExportFixture::SetUp();
        ASSERT_TRUE(mService.Running());
        ServeHubFrom(mService.Address());
        sOpened = &mOpened;
        SetOpenURLCallback([](const char* address) { sOpened->push_back(address); });
        SignIn(true);
        mTarget = AddTarget(KS::ExportPackageList::kKestrineHub);
        mRoot->Get<KS::Project>()->mExportPackages.SetExternalDeploymentAddress(mTarget, "my-game");
    }
    void TearDown() override
    {
        // The callback is removed before its pointer is cleared. The other way round, an address
        // opened in between would be written through null.
        SetOpenURLCallback(nullptr);
        sOpened = nullptr;
        ExportFixture::TearDown();
    }
    // The token is filled in for a signed-out user as well, so a refusal then comes from the
    // mLoggedIn flag and not from a missing token.
    void SignIn(bool signedIn)
    {
        KS::AccountManager::AccountInfo info;
        info.mLoggedIn = signedIn;
        info.mToken = KS::StringObject::CreateFromCString("token-123", mRoot->GetPool());
        mRoot->Get<KS::AccountManager>()->SetAccountInfo(info);
    }
    Handle<KS::ExternalDeploymentManager> Deployment() const { return mRoot->Get<KS::ExternalDeploymentManager>(); }
    Handle<KestrineHubLoader> Loader() const { return Deployment()->GetPublishingLoader(); }

    // Exports and publishes, as the editor's frames drive it, until the run ends; bounded in time.
    int32_t Publish()
    {
        // A folder is passed here, not a file name. The package lands in it as
        // "ks-external-deploy.kpk", where PackageBytes() looks for it.
        Deployment()->BeginExport(mFolder.Path().c_str(), mTarget);
        if (!RunUntilExported()) {
            // -1 stands for an export that did not end in time, apart from the loader states the
            // tests expect.
            return -1;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // If the time runs out first, the state returned is that of the step reached, and the
        // caller's comparison fails instead of the test hanging.
        while (Deployment()->Busy() && std::chrono::steady_clock::now() < deadline) {
            Deployment()->Update();
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return Loader()->GetState();
    }
    // A missing file reads as an empty string, which the test of runs that cannot start uses to
    // show that no package was written.
    std::string PackageBytes() const
    {
        std::ifstream file(mFolder / "ks-external-deploy.kpk", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    FakeHubService mService;
    std::vector<std::string> mOpened;
    uint64_t mTarget = 0;
};

TEST_F(PublishingTest, APackageGoesUpBecomesAVersionAndGoesLive)
{
    EXPECT_EQ(Publish(), KestrineHubLoader::kDone);
    const std::string package = PackageBytes();
    ASSERT_FALSE(package.empty());
    EXPECT_EQ(mService.Held(), package) << "the service holds the whole package";
    const std::string size = std::to_string(package.size());
    // The total size goes along with the first question, before any data is sent. The version's
    // name comes from the service's reply and has a space in it, to show that it is encoded on the
    // way.
    EXPECT_EQ(mService.Requests(), (std::vector<std::string>{"GET /upload/my-game/offset?total=" + size,
                                                              "PUT /upload/my-game", "POST /packages/my-game/versions",
                                                              "POST /publish/my-game/v 2"}))
        << "the version goes in as one path segment (the server decodes it)";
    // The end of a range is inclusive: 100 bytes are sent as "bytes 0-99/100". A single range
    // means that the package fitted into one chunk.
    EXPECT_EQ(mService.ContentRanges(),
              (std::vector<std::string>{"bytes 0-" + std::to_string(package.size() - 1) + "/" + size}));
    for (const std::string& authorization : mService.Authorizations()) {
        EXPECT_EQ(authorization, "Bearer token-123");
    }
    EXPECT_EQ(mOpened, (std::vector<std::string>{mService.Address() + "/p/my-game/"}));
    EXPECT_FALSE(Deployment()->HasNotice()) << "a game that is served needs no notice";
}

TEST_F(PublishingTest, AnUploadCutPartWayResumesWhereTheServiceStopped)
{
    // One scripted reply answers one request, so the cut hits the first run and the second run
    // meets the service's usual replies.
    mService.ScriptChunk({200, "", true});
    EXPECT_EQ(Publish(), KestrineHubLoader::kFailed);
    EXPECT_STREQ(Deployment()->GetNoticeText(), "Could not reach KestrineHub. Check your internet connection.");
    Deployment()->Acknowledge();
    const size_t held = mService.Held().size();
    // Without some bytes held, the second run would start at 0 and prove nothing about resuming.
    ASSERT_GT(held, 0u);

    EXPECT_EQ(Publish(), KestrineHubLoader::kDone);
    const std::string package = PackageBytes();
    // The second run exports the project again and adds to bytes sent from the first package. The
    // whole matches only because both exports give the same bytes.
    EXPECT_EQ(mService.Held(), package);
    const std::vector<std::string> ranges = mService.ContentRanges();
    ASSERT_EQ(ranges.size(), 2u);
    // With 1000 bytes held of 5000, the second range is "bytes 1000-4999/5000".
    EXPECT_EQ(ranges[1], "bytes " + std::to_string(held) + "-" + std::to_string(package.size() - 1) + "/" +
                             std::to_string(package.size()))
        << "only what the service lacks is sent again";
}

TEST_F(PublishingTest, EveryFailureEndsTheRunWithItsMessage)
{
    // Replies are listed by the step they answer, and an empty list leaves that step to the
    // service's usual reply. State 7 goes with runs that failed, 6 with runs whose package went
    // up, with or without a notice.
    struct Case {
        const char* name;
        std::vector<Reply> offset, chunk, version, publish;
        int32_t state;
        const char* notice;
    };
    // Some cases differ by little. One 409 for a chunk is recovered from, but twelve in a row fail
    // the run, so the loader gives up before a thirteenth try could succeed. An offset beyond the
    // package starts the upload over. The offset of 0 beside the deep nesting would be usable by
    // itself and is refused for the nesting. An unreadable body fails the offset step, yet not the
    // go-live step, where the package is already up.
    const Case cases[] = {
        {"offset reply unreadable", {{200, "not json"}}, {}, {}, {}, 7,
         "KestrineHub could not finish publishing. Try again."},
        // Nested far past any reply of the service's: refused before it is parsed.
        {"offset reply nested 200,000 deep", {{200, std::string(200000, '[')}}, {}, {}, {}, 7,
         "KestrineHub could not finish publishing. Try again."},
        {"offset beside deep nesting", {{200, "{\"offset\":0,\"a\":" + std::string(40, '[') + std::string(40, ']') + "}"}},
         {}, {}, {}, 7,
         "KestrineHub could not finish publishing. Try again."},
        {"signed out at the service", {{401, "{}"}}, {}, {}, {}, 7, "Sign in to Kestrine before publishing."},
        {"address of someone else", {{403, "{}"}}, {}, {}, {}, 7,
         "That address belongs to someone else. Choose another in Project Settings."},
        {"under review", {}, {{403, R"({"error": "game under review"})"}}, {}, {}, 7,
         "This game is under review at KestrineHub and cannot be updated."},
        {"package unreadable", {}, {}, {{422, "{}"}}, {}, 7, "KestrineHub could not read the package."},
        {"version without a name", {}, {}, {{201, R"({"version": 2})"}}, {}, 7,
         "KestrineHub could not finish publishing. Try again."},
        {"go live refused", {}, {}, {}, {{500, "{}"}}, 7, "KestrineHub could not finish publishing. Try again."},
        {"offline", {}, {}, {}, {{200, R"({"serving": false})"}}, 6,
         "Uploaded, but this game is offline so nobody can reach it yet. Change its status on KestrineHub to put "
         "it back."},
        {"go live body unreadable", {}, {}, {}, {{200, "<html>"}}, 6, ""},
        {"chunk conflict asks again", {}, {{409, "{}"}}, {}, {}, 6, ""},
        {"offset past the end restarts", {{200, R"({"offset": 99999999999})"}}, {}, {}, {}, 6, ""},
        {"service that never moves on", {}, std::vector<Reply>(12, Reply{409, "{}"}), {}, {}, 7,
         "KestrineHub could not finish publishing. Try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mService.Forget();
        for (const Reply& r : c.offset) mService.ScriptOffset(r);
        for (const Reply& r : c.chunk) mService.ScriptChunk(r);
        for (const Reply& r : c.version) mService.ScriptVersion(r);
        for (const Reply& r : c.publish) mService.ScriptPublish(r);
        EXPECT_EQ(Publish(), c.state);
        EXPECT_STREQ(Deployment()->GetNoticeText(), c.notice);
        // An empty expected text means that there must be no notice at all, not a notice without
        // words.
        EXPECT_EQ(Deployment()->HasNotice(), c.notice[0] != '\0');
        // Acknowledging brings the loader back to kIdle, from where the next case can start.
        Deployment()->Acknowledge();
        EXPECT_EQ(Loader()->GetState(), KestrineHubLoader::kIdle);
    }
}

TEST_F(PublishingTest, ARunThatCannotStartWritesNoPackage)
{
    struct Case {
        bool signedIn;
        const char* address;
        const char* notice;
    };
    const Case cases[] = {{false, "my-game", "Sign in to Kestrine before publishing."},
                          {true, "", "Set an address for this game in Project Settings before publishing."}};
    for (const Case& c : cases) {
        // Each case breaks one condition: the second signs the user in again, so the missing
        // address alone stops it.
        SignIn(c.signedIn);
        mRoot->Get<KS::Project>()->mExportPackages.SetExternalDeploymentAddress(mTarget, c.address);
        // No frame is run after this call. The refusal must come from BeginExport itself, before
        // the export or a request is started.
        Deployment()->BeginExport(mFolder.Path().c_str(), mTarget);
        EXPECT_EQ(Loader()->GetState(), KestrineHubLoader::kFailed);
        EXPECT_STREQ(Deployment()->GetNoticeText(), c.notice);
        EXPECT_TRUE(PackageBytes().empty()) << "nothing is written";
        EXPECT_TRUE(mService.Requests().empty()) << "nothing is sent";
        Deployment()->Acknowledge();
    }
}

TEST_F(PublishingTest, AddressChecksTellWhetherAnAddressIsFree)
{
    struct Case {
        Reply reply;
        int32_t result;
        const char* text;
    };
    // Only a JSON true or false counts as an answer, so the string "yes" fails the check just as
    // an empty body does. Without a reason, false means taken; the reason "name reserved" makes it
    // reserved.
    const Case cases[] = {
        {{200, R"({"available": true})"}, KestrineHubLoader::kAvailable, "That address is available."},
        {{200, R"({"available": false})"}, KestrineHubLoader::kTaken, "That address is already taken. Choose another."},
        {{200, R"({"available": false, "reason": "name reserved"})"}, KestrineHubLoader::kReserved,
         "That address is reserved. Choose another."},
        {{200, ""}, KestrineHubLoader::kCheckFailed, "Could not reach KestrineHub to check that address."},
        {{200, R"({"available": "yes"})"}, KestrineHubLoader::kCheckFailed,
         "Could not reach KestrineHub to check that address."},
    };
    for (const Case& c : cases) {
        mService.ScriptAvailable(c.reply);
        Deployment()->CheckAddress("a b");
        // The message is there at once, before a frame has run or a reply has come.
        EXPECT_STREQ(Deployment()->GetAddressMessage(), "Checking...");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Loader()->GetAddressResult() == KestrineHubLoader::kChecking &&
               std::chrono::steady_clock::now() < deadline) {
            Deployment()->Update();
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(Loader()->GetAddressResult(), c.result) << c.reply.body;
        EXPECT_STREQ(Deployment()->GetAddressMessage(), c.text);
        // A failed check does not mark the address as unavailable, since nothing was learned about
        // it.
        EXPECT_EQ(Deployment()->AddressUnavailable(),
                  c.result == KestrineHubLoader::kTaken || c.result == KestrineHubLoader::kReserved);
    }
    ASSERT_FALSE(mService.Requests().empty());
    EXPECT_EQ(mService.Requests().back(), "GET /packages/a b/available") << "one path segment, decoded by the server";
    const size_t sent = mService.Requests().size();
    // An empty address and a signed-out user each end the check without a request, and the text of
    // the last case is gone afterwards.
    Deployment()->CheckAddress("");
    SignIn(false);
    Deployment()->CheckAddress("my-game");
    EXPECT_STREQ(Deployment()->GetAddressMessage(), "");
    EXPECT_EQ(mService.Requests().size(), sent) << "nothing is sent";
}

TEST(PublishingAddresses, ChunksAndSegmentsAreWrittenAsTheServiceReadsThem)
{
    const uint64_t chunk = KestrineHubLoader::kChunkSize;
    // The last byte is the smaller of start + chunk and the total, minus 1. From 0 that is
    // 67108864 - 1 = 67108863, also when one more byte follows. That byte makes a chunk of its
    // own, whose start and end are both 67108864.
    EXPECT_EQ(KestrineHubLoader::ChunkRange(0, chunk), "bytes 0-67108863/67108864");
    EXPECT_EQ(KestrineHubLoader::ChunkRange(0, chunk + 1), "bytes 0-67108863/67108865");
    EXPECT_EQ(KestrineHubLoader::ChunkRange(chunk, chunk + 1), "bytes 67108864-67108864/67108865");
    struct Case {
        const char* text;
        const char* encoded;
    };
    // Encoding works byte by byte, so the two UTF-8 bytes of the accented letter become %C3%A9.
    // Dots are encoded in "." and "..", which as plain segments would be read as steps in the
    // path.
    const Case cases[] = {{"my-game-2", "my-game-2"}, {"a/b", "a%2Fb"}, {"..", "%2E%2E"}, {".", "%2E"},
                          {"x?y#z", "x%3Fy%23z"}, {"caf\xc3\xa9", "caf%C3%A9"}, {"", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(KestrineHubLoader::EncodeSegment(c.text), c.encoded) << c.text;
    }
}

TEST_F(PublishingTest, OutsideTestsOnlyHttpsIsSent)
{
    // Starting from the test limits and changing one field keeps the short time-outs, so the
    // failure comes from the plain http address. The user sees the same text as for a lost
    // connection.
    KS::NetworkRequestLimits limits = OnlineTestRoot::TestLimits();
    limits.allowPlainHttp = false;
    mRoot->Get<KS::NetworkManager>()->SetLimits(limits);
    EXPECT_EQ(Publish(), KestrineHubLoader::kFailed);
    EXPECT_STREQ(Deployment()->GetNoticeText(), "Could not reach KestrineHub. Check your internet connection.");
    EXPECT_TRUE(mService.Requests().empty()) << "the plain http service heard nothing";
}

} // namespace
