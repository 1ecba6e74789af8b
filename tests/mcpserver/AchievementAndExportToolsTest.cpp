/*
 * Calls the MCP tools for achievements and export targets and compares their whole text answers,
 * then checks the project's counts and the hub's requests for side effects. Created() supplies the
 * identifier that the later calls of a test use, so those calls build on each other and their
 * order matters. The signing identities and the hub address are set outside the fixture object, so
 * TearDown() has to undo them for the next test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "api/AccountCommands.h"
#include "api/AchievementCommands.h"
#include "api/ExportCommands.h"
#include "app/AppRoot.h"
#include "mcpserver/ClientToolsFixture.h"
#include "online/FakeHubService.h"
#include "online/NetworkManager.h"
#include "online/OnlineServiceSettings.h"

namespace KS {

namespace {

// The identities the signing callbacks list: none, or two.
int sIdentityCount = 0;
const char* const kIdentities[] = {"Developer ID Application: Kestrel (K1)", "Developer ID Application: Other (O2)"};

class AchievementAndExportToolsTest : public ClientToolsFixture {
protected:
    void TearDown() override
    {
        // Both settings are global and would otherwise carry over into the next test.
        SetSigningIdentityCallbacks(nullptr, nullptr);
        OnlineServiceSettings::Reset();
        ClientToolsFixture::TearDown();
    }
    void InstallIdentities(int count)
    {
        // The callbacks capture nothing and read the count from sIdentityCount, so calling this
        // again changes the list. The count must not exceed the two entries of kIdentities.
        sIdentityCount = count;
        SetSigningIdentityCallbacks([] { return sIdentityCount; },
                                    [](int index) { return index < sIdentityCount ? kIdentities[index] : ""; });
    }
    // A target's answer as far as its "maxImageDimension": what every type carries.
    static std::string Head(const std::string& id, const char* name, int type, const char* scene, bool clamp,
                            int dimension)
    {
        // Leaves the JSON object open: the caller adds the keys of the target's type and the
        // closing brace. A Web target needs only "}", a Windows one adds "steamAppID" first. The
        // values are not escaped.
        return R"({"identifier":")" + id + R"(","name":")" + name + R"(","type":")" + GetExportTargetTypeName(type) +
               R"(","firstScene":")" + scene + R"(","clampImages":)" + (clamp ? "true" : "false") +
               R"(,"maxImageDimension":)" + std::to_string(dimension);
    }
};

constexpr const char* kTypeWhy =
    "\nWhy: Each project setting has a fixed type, shown by get_project_settings.\nFix: Pass the value in the form "
    "get_project_settings returns it.";
// Starts with the quote that closes the refused name, so callers put "USER_ERROR: '" and the name
// in front.
constexpr const char* kBadProjectName =
    "' is not a valid project name.\nWhy: The project name becomes the game's permanent KestrineHub URL.\nFix: Use "
    "lower case letters, numbers and hyphens only, starting with a letter or number.";
// Ends after "Fix: " because the advice depends on the keychain: kNoCertificates when it lists
// nothing, otherwise the identities to choose from.
constexpr const char* kNotCertificate =
    " is not a Developer ID certificate in this Mac's keychain.\nWhy: Signing needs a Developer ID certificate from "
    "the keychain.\nFix: ";
constexpr const char* kNoCertificates = "No Developer ID certificates were found. Install one, or leave signing off.";
// Type numbers as GetExportTargetTypeName() takes them. The signing test uses type 0, whose answer
// also carries the signing keys.
constexpr int kWindows = 1;
constexpr int kWeb = 2;
constexpr int kHub = 4;

} // namespace

TEST_F(AchievementAndExportToolsTest, AnAchievementOfANameInAnyCaseIsReused)
{
    const std::string treasure = Created("create_achievement", {{"name", "Treasure"}, {"type", "percentage"}});
    ASSERT_FALSE(treasure.empty());
    const std::string object = R"({"identifier":")" + treasure + R"(","name":)";
    // An update with only the identifier changes nothing and so reads the item back. It shows that
    // "percentage" was stored in the fixed spelling "Percentage".
    Expect("update_achievement", {{"identifier", treasure}},
           object + R"("Treasure","type":"Percentage","variable":"Ach: Treasure"})");
    // Creating "TREASURE" finds "Treasure": the identifier stays, the new spelling is taken over,
    // and the type goes back to "All or Nothing" because none was passed.
    Expect("create_achievement", {{"name", "TREASURE"}},
           object + R"("TREASURE","type":"All or Nothing","variable":"Ach: TREASURE"})");
    EXPECT_EQ(GetAchievementCount(), 1);
    Expect("update_achievement", {{"identifier", treasure}, {"type", "Incremental"}},
           object + R"("TREASURE","type":"Incremental","variable":"Ach: TREASURE"})");
    Expect("create_achievement", {{"name", "Gold"}, {"type", "Bronze"}},
           "USER_ERROR: 'Bronze' is not a valid type.\nWhy: type is one of a fixed set of choices.\nFix: Use one of: "
           "\"All or Nothing\", \"Percentage\", \"Incremental\".");
    // The type is checked before the name.
    Expect("update_achievement", {{"identifier", treasure}, {"name", ""}, {"type", "Bronze"}},
           "USER_ERROR: 'Bronze' is not a valid type.\nWhy: type is one of a fixed set of choices.\nFix: Use one of: "
           "\"All or Nothing\", \"Percentage\", \"Incremental\".");
    Expect("update_achievement", {{"identifier", treasure}, {"name", ""}},
           "USER_ERROR: An achievement needs a non-empty 'name'.");
    Expect("create_achievement", {{"name", 7}}, std::string("USER_ERROR: 'name' must be a string.") + kTypeWhy);
    Expect("delete_achievement", {{"identifier", treasure}}, "OK");
    // One delete brings the count to 0, so the refused creations of "Gold" and of the name 7 left
    // nothing behind.
    EXPECT_EQ(GetAchievementCount(), 0);
    // An identifier is no longer accepted once its item is gone, so the same call fails the second
    // time.
    Expect("delete_achievement", {{"identifier", treasure}},
           "USER_ERROR: '" + treasure +
               "' is not an achievement identifier.\nWhy: Project items are addressed by the 64-bit identifier "
               "get_project_settings returns, passed as a string.\nFix: Read the current identifiers with "
               "get_project_settings.");
}

TEST_F(AchievementAndExportToolsTest, ATargetShowsTheKeysItsTypeCarries)
{
    // With no arguments the new target is an unnamed Windows one, as the next answer shows.
    const std::string target = Created("create_export_target", mcp::json::object());
    ASSERT_FALSE(target.empty());
    const mcp::json id = {{"identifier", target}};
    // Takes the arguments by value, so it can add the identifier to its own copy.
    const auto with = [&](mcp::json arguments) {
        arguments["identifier"] = target;
        return arguments;
    };
    Expect("update_export_target", id, Head(target, "", kWindows, "", false, 0) + R"(,"steamAppID":0})");
    // The type matches in any case. Changing it swaps the keys shown: "steamAppID" goes and
    // "projectName" comes.
    Expect("update_export_target", with({{"type", "kestrinehub"}, {"projectName", "my-game-2"}, {"name", "Hub"}}),
           Head(target, "Hub", kHub, "", false, 0) + R"(,"projectName":"my-game-2"})");
    // Each name breaks one rule: capitals, a space, a leading hyphen, and no characters at all.
    for (const char* name : {"My-Game", "my game", "-game", ""}) {
        Expect("update_export_target", with({{"projectName", name}}), std::string("USER_ERROR: '") + name + kBadProjectName);
    }
    // A fresh target shows 0 here, but 0 cannot be passed in.
    Expect("update_export_target", with({{"maxImageDimension", 0}}),
           "USER_ERROR: 'maxImageDimension' must be a positive number of pixels.");
    Expect("update_export_target", with({{"maxImageDimension", 2048}, {"firstScene", "Meadow.sne"}}),
           Head(target, "Hub", kHub, "Meadow.sne", false, 2048) + R"(,"projectName":"my-game-2"})");
    // An empty scene clears the setting and is not looked up in the project, unlike "Nope.sne"
    // below.
    Expect("update_export_target", with({{"clampImages", true}, {"firstScene", ""}}),
           Head(target, "Hub", kHub, "", true, 2048) + R"(,"projectName":"my-game-2"})");
    Expect("update_export_target", with({{"firstScene", "Nope.sne"}}),
           "USER_ERROR: 'Nope.sne' is not a scene in this project.\nWhy: Scenes are .sne files, given as "
           "project-local paths.\nFix: Pass a scene path from get_project_files, e.g. \"Scenes/Title.sne\".");
    Expect("update_export_target", with({{"steamAppID", -1}}), "USER_ERROR: 'steamAppID' cannot be negative.");
    // 4294967297 is 2^32 + 1 and would become 1, an acceptable id, if cut to 32 bits. The range
    // therefore has to be checked on the full value.
    Expect("update_export_target", with({{"steamAppID", 4294967297ull}}),
           "USER_ERROR: 'steamAppID' must lie between -2147483648 and 2147483647.\nWhy: The project stores it as a "
           "32-bit integer.\nFix: Pass a smaller number.");
    Expect("update_export_target", with({{"steamAppID", 1.5}}),
           std::string("USER_ERROR: 'steamAppID' must be an integer.") + kTypeWhy);
    // A Web target keeps a Steam id it does not show.
    Expect("update_export_target", with({{"steamAppID", 480}, {"type", "WEB"}}),
           Head(target, "Hub", kWeb, "", true, 2048) + "}");
    // Going back to Windows brings out the 480 that was stored while the type was Web. The scene,
    // clamping and dimension are also as they were before the refused calls.
    Expect("update_export_target", with({{"type", "windows"}}),
           Head(target, "Hub", kWindows, "", true, 2048) + R"(,"steamAppID":480})");
    // Signing is checked on a Windows target too, although its answer shows no signing keys. This
    // test installs no identities, so the advice is the one for an empty keychain.
    Expect("update_export_target", with({{"signEnabled", true}}),
           std::string("USER_ERROR: ''") + kNotCertificate + kNoCertificates);
    Expect("delete_export_target", id, "OK");
    EXPECT_EQ(GetExportTargetCount(), 0);
}

TEST_F(AchievementAndExportToolsTest, SigningTakesAnIdentityTheClientLists)
{
    InstallIdentities(2);
    const std::string listed = std::string("Pass 'signingIdentity' as one of: \"") + kIdentities[0] + "\", \"" +
                               kIdentities[1] + "\".";
    const std::string target =
        Created("create_export_target", {{"type", GetExportTargetTypeName(0)}, {"name", "Desktop"}});
    ASSERT_FALSE(target.empty());
    const auto with = [&](mcp::json arguments) {
        arguments["identifier"] = target;
        return arguments;
    };
    // Stops just before the value of "signEnabled", so that each expectation can supply true or
    // false and what follows.
    const std::string unsigned_ = Head(target, "Desktop", 0, "", false, 0) + R"(,"steamAppID":0,"signEnabled":)";
    // An identity passed in is checked even while signing stays off.
    Expect("update_export_target", with({{"signEnabled", false}, {"signingIdentity", "Nobody"}}),
           std::string("USER_ERROR: 'Nobody'") + kNotCertificate + listed);
    // The quoted identity is empty, which shows that the refused "Nobody" was not stored.
    Expect("update_export_target", with({{"signEnabled", true}}), std::string("USER_ERROR: ''") + kNotCertificate + listed);
    // The list's spelling is stored, not the argument's.
    Expect("update_export_target",
           with({{"signEnabled", true}, {"signingIdentity", "developer id application: other (o2)"},
                 {"notarize", true}, {"notarizationProfile", "ci"}}),
           unsigned_ + R"(true,"signingIdentity":")" + kIdentities[1] + R"(","notarize":true,"notarizationProfile":"ci"})");
    EXPECT_NE(Text(Call("get_project_settings")).find(std::string(R"("signingIdentities":[")") + kIdentities[0]),
              std::string::npos);

    // The stored identity leaves the keychain: any change fails until signing is off.
    InstallIdentities(0);
    Expect("update_export_target", with({{"name", "Renamed"}}),
           std::string("USER_ERROR: '") + kIdentities[1] + "'" + kNotCertificate + kNoCertificates);
    // Turning signing off succeeds although the stored identity is no longer listed, and it keeps
    // that identity for later. The name is still "Desktop", so the refused rename changed nothing.
    Expect("update_export_target", with({{"signEnabled", false}}),
           unsigned_ + R"(false,"signingIdentity":")" + kIdentities[1] + R"(","notarize":true,"notarizationProfile":"ci"})");
}

// A project name set by an agent is checked with KestrineHub at once, as one
// typed into the Project Settings window is; the answer comes in later frames.
TEST_F(AchievementAndExportToolsTest, AProjectNameIsCheckedWithTheHub)
{
    FakeHubService hub;
    ASSERT_TRUE(hub.Running());
    // The address, limits and account are in place before any project name is passed, because an
    // accepted name starts its check at once.
    OnlineServiceSettings::SetHubBaseAddress(hub.Address().c_str());
    NetworkRequestLimits limits;
    limits.allowPlainHttp = true;
    GetEditorRoot(false)->Get<NetworkManager>()->SetLimits(limits);
    SetAccountInfo(true, "token-123", "maker@example.org");
    // Created without a project name, so it sends the hub nothing; the request list below holds
    // only the two names set later.
    const std::string target = Created("create_export_target", {{"type", "KestrineHub"}, {"name", "Hub"}});
    ASSERT_FALSE(target.empty());

    // The hub's answer as the window shows it, once it is the one awaited or the bound passed.
    const auto answered = [this](const std::string& message) {
        const auto shown = [] {
            const char* text = GetExternalDeploymentAddressMessage();
            return std::string(text != nullptr ? text : "");
        };
        // The steady clock keeps the ten-second bound independent of changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (shown() != message && std::chrono::steady_clock::now() < deadline) {
            // The reply is taken in as frames run, so waiting alone would not bring it. The short
            // sleep gives the hub time to answer between frames.
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // On a timeout this returns whatever is shown, so the failed comparison prints it.
        return shown();
    };
    // Not through Expect: its fresh load of the project would forget the check under way.
    EXPECT_EQ(Text(Call("update_export_target", {{"identifier", target}, {"projectName", "my-game"}})),
              Head(target, "Hub", kHub, "", false, 0) + R"(,"projectName":"my-game"})");
    EXPECT_EQ(answered("That address is available."), "That address is available.");
    EXPECT_FALSE(ExternalDeploymentAddressUnavailable());
    // Scripted before the next name is set, since that call is what sends the request.
    hub.ScriptAvailable({200, R"({"available": false})"});
    // The target is created even though the name turns out to be taken: the tool answers without
    // waiting for the hub, and the refusal appears only as a message.
    EXPECT_FALSE(Created("create_export_target", {{"type", "KestrineHub"}, {"projectName", "taken-game"}}).empty());
    EXPECT_EQ(answered("That address is already taken. Choose another."),
              "That address is already taken. Choose another.");
    EXPECT_TRUE(ExternalDeploymentAddressUnavailable());
    // Checks the order and the number of requests: one for each accepted name, whether set by an
    // update or at creation.
    EXPECT_EQ(hub.Requests(),
              (std::vector<std::string>{"GET /packages/my-game/available", "GET /packages/taken-game/available"}));

    // A refused name asks nothing.
    EXPECT_EQ(Text(Call("update_export_target", {{"identifier", target}, {"projectName", "My Game"}})),
              std::string("USER_ERROR: 'My Game") + kBadProjectName);
    // Gives a wrongly started check some frames to go out before the requests are counted.
    Frames(2);
    EXPECT_EQ(hub.Requests().size(), 2u);
}

} // namespace KS
