/*
 * Drives the sign-in modal with a UI test driver against a local HTTP server that plays the
 * account service. The fixture holds the service's two replies, and replaces the clock, the
 * service address, the URL opener and the token store before the modal opens. Tests click buttons,
 * change the token reply with Answer and run frames with RunUntil, which moves the fake clock to
 * the next poll. One test uses a real keyring in a session of its own, and a table test without
 * the fixture checks which addresses may be opened.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../core/TempFolder.h"
#include "DeviceFlowClock.h"
#include "LocalHttpServer.h"
#include "api/AccountCommands.h"
#include "api/HostInterface.h"
#include "client/SecretServiceStore.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "online/AccountManager.h"
#include "online/NetworkManager.h"
#include "online/OnlineServiceSettings.h"
#include "OnlineTestRoot.h"
#include "panes/EditorPanes.h"
#include "panes/LoginPane.h"
#include "shell/CredentialStore.h"
#include "shell/EditorUI.h"
#include "shell/StaticWindowPane.h"
#include "support/EditorTestRoot.h"
#include "support/KeyringSession.h"
#include "support/UITestDriver.h"
#include "widgets/EditField.h"
#include "widgets/WidgetServices.h"

namespace {

using DeviceFlow::kSecond;
using DeviceFlow::sNow;

// The token store as the keyring is to the editor: every token stored is kept.
class RecordingStore : public KS::CredentialStore {
public:
    Result Store(const std::string& token) override
    {
        stored.push_back(token);
        return kDone;
    }
    Result Read(std::string& token, bool& found) override
    {
        // The newest token wins. With nothing stored the token is emptied and found is false, but
        // the result is still kDone: absence is not a failure.
        found = !stored.empty();
        token = found ? stored.back() : "";
        return kDone;
    }
    Result Remove() override
    {
        // Only counts the call: the stored tokens stay, so a test can still compare every Store
        // made.
        ++removed;
        return kDone;
    }
    std::vector<std::string> stored;
    int removed = 0;
};

// Addresses given to the open-URL callback, in order. The list outlives each fixture, so SetUp
// empties it.
std::vector<std::string> sOpened;

// The sign-in modal driven as a game maker clicks it, against a local
// account service on 127.0.0.1 whose approval page is on its own host.
class LoginPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both handlers read their reply when a request arrives, not when the route is added, so
        // the replies can be filled in or changed later.
        mServer.Route("POST", "/auth/device", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard<std::mutex> lock(mMutex);
            response.set_content(mDeviceReply, "application/json");
        });
        mServer.Route("POST", "/auth/device/token", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard<std::mutex> lock(mMutex);
            response.status = mTokenStatus;
            response.set_content(mTokenBody, "application/json");
        });
        ASSERT_TRUE(mServer.Start());
        // The port is known only after Start. The approval page shares the service's host, which
        // the modal requires before it opens an address.
        mApproval = mServer.BaseAddress() + "/approve?c=WXYZ";
        mDeviceReply = "{\"device_code\":\"dev-1\",\"user_code\":\"WXYZ-1234\",\"verification_uri_complete\":\"" +
                       mApproval + "\",\"interval\":3}";
        // sNow outlives the fixture, so each test sets it again before it becomes the time source.
        sNow = 100 * kSecond;
        sOpened.clear();
        KS::TimeManager::SetNanosecondsSourceForTests(&DeviceFlow::Now);
        KS::OnlineServiceSettings::SetHubBaseAddress(mServer.BaseAddress().c_str());
        mRoot.Root().Get<KS::NetworkManager>()->SetLimits(OnlineTestRoot::TestLimits());
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        SetOpenURLCallback([](const char* address) { sOpened.emplace_back(address); });

        KS::EditField::Reset();
        mEditor.SetPreferencesDirectory(mFolder.Path() + "/");
        mEditor.SetCredentialStore(&mStore);
        mEditor.Initialize(KS::MakeEditorPane);
        KS::WidgetServices::SetEditorUI(&mEditor);
        // One driver frame is one frame of the root followed by a whole editor frame, so both
        // advance together in every wait.
        mDriver.SetUI([this] {
            mRoot.RunFrames(1);
            KS::EditorUIFrameParameters parameters;
            mEditor.BeginFrame(parameters);
            mEditor.Update(parameters);
            mEditor.EndFrame();
        });
        mDriver.Frames(2);
        mEditor.About_Account();
        mDriver.Frames(2);
        ASSERT_TRUE(Login().IsOpen());
    }
    // Shuts the editor down while its surroundings still stand, then undoes the process-wide
    // settings of SetUp. Otherwise the next test would find a pointer to a destroyed editor and
    // the fake clock still in place.
    void TearDown() override
    {
        mDriver.MakeCurrent();
        mEditor.Shutdown();
        KS::WidgetServices::SetEditorUI(nullptr);
        SetOpenURLCallback(nullptr);
        KS::TimeManager::SetNanosecondsSourceForTests(nullptr);
        KS::OnlineServiceSettings::Reset();
    }
    KS::Pane& Login() { return *mEditor.GetStaticPane(KS::kLoginPane); }
    // Sets what every later poll is told. Status and body change under one lock, so a poll on a
    // server thread can't get the status of one answer with the body of another.
    void Answer(int status, const std::string& body)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mTokenStatus = status;
        mTokenBody = body;
    }
    bool Shown(const char* label)
    {
        ImRect rect;
        return mDriver.FindItemRect("Sign in to Kestrine", label, &rect);
    }
    // The assertion leaves only this function, so a test goes on after a missing button, with the
    // failure recorded.
    void ClickButton(const char* label)
    {
        ImRect rect;
        ASSERT_TRUE(mDriver.FindItemRect("Sign in to Kestrine", label, &rect)) << label;
        mDriver.Click(rect.GetCenter());
        mDriver.Frame();
    }
    // Frames, the clock moved to each poll that is due, until done holds; bounded in time.
    bool RunUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The deadline is real time, because the fake clock stands still unless the loop moves it.
        while (!done() && std::chrono::steady_clock::now() < end) {
            KS::Handle<KS::AccountManager> account = KS::RootServices::Current().Get<KS::AccountManager>();
            // There is a poll to wait for only once a link code has arrived. The maximum keeps the
            // clock from going back: at 100 s with a poll due at 103 s it jumps to 103 s, and a
            // poll already past leaves it alone.
            if (account.Valid() && GetAccountLinkCode()[0] != '\0') {
                sNow = std::max(sNow, account->GetNextPollTime());
            }
            mDriver.Frame();
            // Gives the server's threads real time to answer between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so a condition met by the last frame before the deadline still counts.
        return done();
    }

    // Declared before mServer, as are the replies it guards, so the server has joined its threads
    // before anything its handlers use is destroyed.
    std::mutex mMutex;
    std::string mDeviceReply;
    int mTokenStatus = 428;  // the service's answer while approval waits
    std::string mTokenBody = "{\"error\":\"authorization_pending\"}";
    std::string mApproval;
    LocalHttpServer mServer;
    EditorTestRoot mRoot;
    TempFolder mFolder;
    // Declared before mEditor, which is given its address, so it outlives the editor.
    RecordingStore mStore;
    UITestDriver mDriver;
    KS::EditorUI mEditor;
};

TEST(LoginPaneAddressTest, OnlyTheServicesOwnHostIsOpened)
{
    struct Case {
        const char* address;
        const char* service;
        bool trusted;
    };
    const Case cases[] = {
        {"https://hub.example/approve?c=1", "https://hub.example", true},
        {"http://hub.example/approve", "https://hub.example", false},
        {"http://127.0.0.1:4100/approve", "http://127.0.0.1:4100", true},
        {"https://other.example/approve", "https://hub.example", false},
        {"https://hub.example@other.example/", "https://hub.example", false},
        {"file:///etc/passwd", "https://hub.example", false},
        {"-new-window", "https://hub.example", false},
        {"https://hub.example/", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KS::LoginPane::IsTrustedAddress(c.address, c.service), c.trusted) << c.address;
    }
}

// Connect, approve: the code page opens once, the account is signed in and stored once, through the keyring.
TEST_F(LoginPaneTest, ApprovingSignsInAndStoresTheAccountOnce)
{
    ClickButton("Connect");
    EXPECT_TRUE(AwaitingLogin());
    EXPECT_FALSE(Shown("Connect")) << "no second attempt while one waits";
    ASSERT_TRUE(RunUntil([] { return GetAccountLinkCode()[0] != '\0'; }));
    // The pane is drawn again in each of these frames, so a second opening for the same code would
    // show up in sOpened.
    mDriver.Frames(3);
    EXPECT_EQ(sOpened, std::vector<std::string>{mApproval}) << "the browser opens once per code";

    // Until now each poll got 428 and the attempt went on waiting; the next poll gets the token.
    Answer(200, "{\"token\":\"secret-token-1\",\"email\":\"maker@example.org\"}");
    ASSERT_TRUE(RunUntil([] { return LoggedIn(); }));
    mDriver.Frames(3);
    EXPECT_STREQ(GetAccountEmail(), "maker@example.org");
    EXPECT_EQ(mStore.stored, std::vector<std::string>{"secret-token-1"}) << "one preferences save, the token in the store";
    EXPECT_TRUE(Shown("Sign Out"));

    ClickButton("Sign Out");
    mDriver.Frames(2);
    EXPECT_FALSE(LoggedIn());
    EXPECT_TRUE(Shown("Connect"));
}

// A refusal, an expiry and an unreachable service end the attempt with Connect offered again.
TEST_F(LoginPaneTest, AFailedAttemptOffersConnectAgain)
{
    struct Case {
        const char* name;
        int status;
        const char* body;
        // The query that must hold once the attempt has ended this way.
        bool (*failure)();
    };
    const Case cases[] = {
        {"refused", 403, "{\"error\":\"denied\"}", &LinkDeclined},
        {"expired", 400, "{\"error\":\"expired\"}", &LinkExpired},
    };
    // The second case starts from the modal as the first failure left it, so the loop also shows
    // that a new attempt works after a failed one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer(c.status, c.body);
        ClickButton("Connect");
        ASSERT_TRUE(RunUntil([] { return !AwaitingLogin(); }));
        mDriver.Frames(2);
        EXPECT_TRUE(c.failure());
        EXPECT_TRUE(Shown("Connect"));
    }
    // Nothing listens on this port any more, so the connection itself fails and no reply comes.
    KS::OnlineServiceSettings::SetHubBaseAddress(
        ("http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort())).c_str());
    ClickButton("Connect");
    ASSERT_TRUE(RunUntil([] { return !AwaitingLogin(); }));
    EXPECT_TRUE(Disconnected());
    EXPECT_TRUE(mStore.stored.empty());
}

// Cancel while waiting abandons the attempt and closes the modal.
TEST_F(LoginPaneTest, CancelWhileWaitingDropsTheAttempt)
{
    ClickButton("Connect");
    // Waits for the code, so the cancel meets an attempt that has a code and awaits approval.
    ASSERT_TRUE(RunUntil([] { return GetAccountLinkCode()[0] != '\0'; }));
    ClickButton("Cancel");
    mDriver.Frames(2);
    EXPECT_FALSE(AwaitingLogin());
    EXPECT_FALSE(Login().IsOpen());
    EXPECT_FALSE(LoggedIn());
}

// An approval page on another host than the service's is never opened.
TEST_F(LoginPaneTest, AnApprovalPageOnAnotherHostIsNotOpened)
{
    {
        // The server has been running since SetUp, hence the lock. The reply must change before
        // the click that asks for it.
        std::lock_guard<std::mutex> lock(mMutex);
        mDeviceReply = DeviceFlow::kDeviceReply; // "https://hub.test/..."
    }
    ClickButton("Connect");
    ASSERT_TRUE(RunUntil([] { return GetAccountLinkCode()[0] != '\0'; }));
    mDriver.Frames(3);
    // The code did arrive, so the empty list means the address was refused, not that the attempt
    // stalled.
    EXPECT_TRUE(sOpened.empty());
}

// Searches the raw bytes of each regular file below the folder, so binary files are covered too,
// but an encoded or encrypted token is not found. It stops at the first match and names that file
// in the failure.
bool AnyFileHolds(const std::filesystem::path& folder, const std::string& text)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.find(text) != std::string::npos) {
            ADD_FAILURE() << entry.path() << " holds the token";
            return true;
        }
    }
    return false;
}

// At file level because the logging callback captures nothing and needs somewhere to append.
std::vector<std::string> sLogLines;

// Signed in against the desktop's real store, a GNOME keyring on a session bus of the test's own: the token
// reaches the keyring and no file of the XDG folders (preferences, the keyring's own encrypted file, what
// was written to stderr), nor any log line.
TEST_F(LoginPaneTest, SignedInTheTokenIsInTheKeyringAndNowhereElse)
{
    // Outside a keyring session this run only starts the same test by name inside one and expects
    // 0 back. The inner run skips this branch and does the work.
    if (!KeyringSession::Inside()) {
        EXPECT_EQ(KeyringSession::RunInside("LoginPaneTest.SignedInTheTokenIsInTheKeyringAndNowhereElse",
                                            mFolder.Path() + "/home"),
                  0);
        return;
    }
    ASSERT_TRUE(KeyringSession::Unlock());
    const std::filesystem::path home = std::getenv("HOME");
    const std::filesystem::path config = std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Kestrine";
    std::filesystem::create_directories(config);
    // Keeps the real stderr so that it can be put back once the file has caught the output.
    const int stderrCopy = dup(STDERR_FILENO);
    const int logFile = open((home / "stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(logFile, 0);
    dup2(logFile, STDERR_FILENO);
    close(logFile);
    sLogLines.clear();
    const auto keep = [](const char* line) { sLogLines.emplace_back(line != nullptr ? line : ""); };
    SetLoggerCallbacks(keep, keep);
    // Outlives the editor, which stores through it until it is shut down.
    static KS::SecretServiceStore keyring;
    // Replaces the folder and the store given in SetUp, and must come before the sign-in that uses
    // them.
    mEditor.SetPreferencesDirectory(config.string() + "/");
    mEditor.SetCredentialStore(&keyring);

    const std::string token = "kr-7d1c90-sign-in-token";
    Answer(200, "{\"token\":\"" + token + "\",\"email\":\"maker@example.org\"}");
    ClickButton("Connect");
    ASSERT_TRUE(RunUntil([] { return LoggedIn(); }));
    mDriver.Frames(3);
    std::string kept;
    bool found = false;
    EXPECT_EQ(keyring.Read(kept, found), KS::CredentialStore::kDone);
    EXPECT_TRUE(found);
    EXPECT_EQ(kept, token);
    // Saves once more while signed in, so the search below covers preferences written with the
    // account present.
    mEditor.SavePreferences();

    SetLoggerCallbacks(nullptr, nullptr);
    // Flushed before stderr is put back, or buffered text would go to the real stderr and escape
    // the search.
    std::fflush(stderr);
    dup2(stderrCopy, STDERR_FILENO);
    close(stderrCopy);
    EXPECT_FALSE(AnyFileHolds(home, token));
    EXPECT_FALSE(AnyFileHolds(mFolder.Path(), token));
    for (const std::string& line : sLogLines) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
}

} // namespace
