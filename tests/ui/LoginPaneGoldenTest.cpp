/*
 * Walks the sign-in pane through a whole device sign-in and compares each state with a golden
 * image. The pane talks to a local server whose first answer waits for Answer, and time comes from
 * sNow, which stands still until DrawUntil moves it to the next poll. That lets the test hold a
 * state on screen for as long as its frames take. SetUp replaces process-wide hooks for the clock,
 * the service address and URL opening, and TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "api/AccountCommands.h"
#include "api/HostInterface.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "online/AccountManager.h"
#include "online/DeviceFlowClock.h"
#include "online/LocalHttpServer.h"
#include "online/NetworkManager.h"
#include "online/OnlineServiceSettings.h"
#include "online/OnlineTestRoot.h"
#include "panes/LoginPane.h"
#include "shell/StaticWindowPane.h"
#include "ui/PaneGoldenFixture.h"

namespace {

using DeviceFlow::sNow;

// The sign-in modal in its five states, in either theme, against a local
// account service on 127.0.0.1 that holds its first answer until the test
// lets it go, so "Contacting KestrineHub..." stays on screen.
class LoginPaneGoldenTest : public PaneGoldenFixture {
protected:
    LoginPaneGoldenTest() : PaneGoldenFixture("Start.sne", 420, 440) {}

    void SetUp() override
    {
        mServer.Route("POST", "/auth/device", [this](const httplib::Request&, httplib::Response& response) {
            // Runs on a server thread. The wait tests mAnswer, so an Answer given before the
            // request arrives is not missed.
            std::unique_lock<std::mutex> lock(mMutex);
            mReleased.wait(lock, [this] { return mAnswer; });
            response.set_content("{\"device_code\":\"dev-1\",\"user_code\":\"WXYZ-1234\",\"verification_uri_complete\":"
                                 "\"" + mServer.BaseAddress() + "/approve?c=WXYZ\",\"interval\":3}",
                                 "application/json");
        });
        mServer.Route("POST", "/auth/device/token", [](const httplib::Request&, httplib::Response& response) {
            // Refuses the first poll, which takes the pane from waiting to declined.
            response.status = 403;
            response.set_content("{\"error\":\"denied\"}", "application/json");
        });
        ASSERT_TRUE(mServer.Start());
        sNow = 100 * DeviceFlow::kSecond;
        // From here time passes only when the test changes sNow, so no poll falls due by itself.
        KS::TimeManager::SetNanosecondsSourceForTests(&DeviceFlow::Now);
        KS::OnlineServiceSettings::SetHubBaseAddress(mServer.BaseAddress().c_str());
        // Swallows the approval address, so no browser opens during the test.
        SetOpenURLCallback([](const char*) {});
        PaneGoldenFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from there; without this check
        // the code below would use services that may not exist.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The held answer waits out the golden frames, which a loaded machine draws slowly.
        KS::NetworkRequestLimits limits = OnlineTestRoot::TestLimits();
        limits.totalTimeoutMs = 30000;
        limits.stallSeconds = 30;
        Root().Root().Get<KS::NetworkManager>()->SetLimits(limits);
        LoadResidentImages();
        mPane = std::make_unique<KS::LoginPane>("Sign in to Kestrine", KS::kLoginPane);
        mPane->SetOpen(true);
    }
    void TearDown() override
    {
        // Frees a handler that is still waiting, which could otherwise hold up the server when it
        // stops; a test that failed early may not have answered yet.
        Answer();
        CancelAccountLink();
        PaneGoldenFixture::TearDown();
        SetOpenURLCallback(nullptr);
        KS::TimeManager::SetNanosecondsSourceForTests(nullptr);
        KS::OnlineServiceSettings::Reset();
    }
    void Answer()
    {
        // The flag is set under the lock, so a handler cannot test it and then fall asleep past
        // the notification. It stays true, and later requests pass straight through.
        std::lock_guard<std::mutex> lock(mMutex);
        mAnswer = true;
        mReleased.notify_all();
    }
    // Frames, the clock moved to each poll that is due, until done holds; bounded in time.
    bool DrawUntil(const std::function<bool()>& done)
    {
        // Measured on the real clock, since sNow moves only as this loop decides.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            KS::Handle<KS::AccountManager> account = KS::RootServices::Current().Get<KS::AccountManager>();
            // Until a code has arrived there is no poll to move the clock to.
            if (account.Valid() && GetAccountLinkCode()[0] != '\0') {
                // The maximum keeps the clock from running backwards when the next poll time
                // already lies in the past.
                sNow = std::max(sNow, account->GetNextPollTime());
            }
            Draw(1);
            // Gives the network and server threads real time to work between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    std::mutex mMutex;
    std::condition_variable mReleased;
    bool mAnswer = false;
    // Declared last and so destroyed first, while the mutex and condition its handlers use still
    // exist.
    LocalHttpServer mServer;
};

TEST_P(LoginPaneGoldenTest, NotConnectedContactingWaitingRefusedAndConnected)
{
    Draw(4);
    ExpectMatchesGolden(ReadTarget(), Golden("sign-in-not-connected").c_str());

    BeginAccountLink();
    Draw(4);
    ASSERT_TRUE(AwaitingLogin());
    ExpectMatchesGolden(ReadTarget(), Golden("sign-in-contacting").c_str());

    Answer();
    ASSERT_TRUE(DrawUntil([] { return GetAccountLinkCode()[0] != '\0'; }));
    // Plain Draw leaves sNow alone, so no poll falls due and the code stays on screen for the
    // picture.
    Draw(4);
    ExpectMatchesGolden(ReadTarget(), Golden("sign-in-waiting").c_str());

    ASSERT_TRUE(DrawUntil([] { return !AwaitingLogin(); }));
    ASSERT_TRUE(LinkDeclined());
    Draw(4);
    ExpectMatchesGolden(ReadTarget(), Golden("sign-in-refused").c_str());

    // Sets the connected state directly, as the local service only ever refuses.
    SetAccountInfo(true, "token", "maker@example.org");
    Draw(4);
    ExpectMatchesGolden(ReadTarget(), Golden("sign-in-connected").c_str());
}

INSTANTIATE_TEST_SUITE_P(Themes, LoginPaneGoldenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

} // namespace
