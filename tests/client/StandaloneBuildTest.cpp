/*
 * Games are exported into a temporary folder tree and judged by the files left there, their modes
 * and the log on stderr. An unsigned build copies the player template beside the package under a
 * name made from the title. A signed one goes through a stage folder in the temporary folder,
 * where gpg signs, before the game and its signatures reach the export folder. SignedBuildTest
 * adds a real key to the plain fixture, and the GpgSigning tests cover the key listing and a
 * missing gpg by themselves.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "client/GpgSigning.h"
#include "client/StandaloneBuild.h"
#include "core/TempFolder.h"
#include "platform/ToolRunner.h"
#include "platform/UserFolder.h"

namespace KS {
namespace {

namespace fs = std::filesystem;

// Used both to make the key and to compare with what gpg lists, so it must be a complete user id
// in gpg's own form.
constexpr const char* kIdentity = "Kestrine Test <test@kestrine.invalid>";

// A file that cannot be opened reads as an empty string, so comparing two missing files would
// succeed.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lists one level, folders included. The set removes the directory's arbitrary order, so a
// comparison also catches unexpected leftovers.
std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The build on its own: a stand-in template (copied, never run), an export
// folder E holding the package the engine wrote, and a temporary folder of the test's own.
class StandaloneBuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mTemp.Valid());
        fs::create_directories(mExport);
        fs::create_directories(mTemporary);
        // The unnamed stream closes at the end of the statement, so the contents are on disk
        // before anything reads them.
        std::ofstream(mTemplate) << "#!/bin/sh\necho player\n";
        // Mode 0750 differs from what a newly created file gets, so a build that lost the
        // template's mode would be noticed.
        fs::permissions(mTemplate, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        std::ofstream(mExport / "data.kpk") << "game data";
    }

    // Made afresh for each run from the current paths, so a test may change mTemporary before it
    // builds.
    StandaloneBuild Build(GpgSigning& signing) const
    {
        return StandaloneBuild(mTemplate.string(), mTemporary.string(), signing);
    }
    // The build's result, what it logged beside it.
    bool Run(const StandaloneBuild::Target& target, std::string& log, GpgSigning& signing) const
    {
        // Captures do not nest, so this one is ended before returning, whether or not the build
        // succeeded.
        testing::internal::CaptureStderr();
        const bool built = Build(signing).Build((mExport / "data.kpk").string(), target);
        log = testing::internal::GetCapturedStderr();
        return built;
    }
    // Signing is not set here; the signed tests turn it on and add an identity.
    static StandaloneBuild::Target Native(const std::string& title)
    {
        StandaloneBuild::Target target;
        target.platform = "linux";
        target.title = title;
        return target;
    }

    // Members are initialised in this order and each path is built from an earlier one, so the
    // order must stay.
    TempFolder mTemp;
    fs::path mFolder{mTemp.Path()};
    fs::path mTemplate{mFolder / "kestrine-player"};
    fs::path mExport{mFolder / "Games" / "Moth"};
    fs::path mTemporary{mFolder / "tmp"};
    // There is no program at this path, so unsigned builds must succeed without gpg.
    GpgSigning mNoSigning{"/nonexistent/gpg"};
};

TEST_F(StandaloneBuildTest, TheTitledPlayerLandsBesideThePackageWithItsModeKept)
{
    std::string log;
    ASSERT_TRUE(Run(Native("Moth Lantern"), log, mNoSigning)) << log;
    EXPECT_EQ(Names(mExport), (std::set<std::string>{"Moth Lantern", "data.kpk"}));
    EXPECT_EQ(ReadAll(mExport / "Moth Lantern"), ReadAll(mTemplate));
    EXPECT_EQ(fs::status(mExport / "Moth Lantern").permissions(), fs::status(mTemplate).permissions());
    // The package is already in place and must not be altered by adding the player.
    EXPECT_EQ(ReadAll(mExport / "data.kpk"), "game data");

    // Built again over the last build: replaced, still two files.
    ASSERT_TRUE(Run(Native("Moth Lantern"), log, mNoSigning)) << log;
    EXPECT_EQ(Names(mExport), (std::set<std::string>{"Moth Lantern", "data.kpk"}));
}

TEST_F(StandaloneBuildTest, OnlyTheNativePlatformHasAPlayer)
{
    // The empty name is refused like the others, and the message still quotes it.
    for (const char* platform : {"windows", "web", "console", "kestrinehub", ""}) {
        StandaloneBuild::Target target = Native("Moth");
        target.platform = platform;
        std::string log;
        EXPECT_FALSE(Run(target, log, mNoSigning)) << platform;
        EXPECT_NE(log.find(std::string("No player is available for the \"") + platform + "\" target platform."),
                  std::string::npos)
            << log;
        // The package remains, so a refused build does not cost the user the exported data.
        EXPECT_EQ(Names(mExport), (std::set<std::string>{"data.kpk"})) << "nothing built for " << platform;
    }
    // A target stored under the native type's former key builds as the native one.
    StandaloneBuild::Target former = Native("Moth");
    former.platform = "macos";
    std::string log;
    EXPECT_TRUE(Run(former, log, mNoSigning)) << log;
}

TEST_F(StandaloneBuildTest, TheGameIsNamedByOnePathPartThatNeverTakesThePackagesPlace)
{
    struct Case {
        const char* title;
        const char* name;
    };
    // Slashes are dropped, not treated as folders, so "../../evil" becomes "....evil" and "a/b"
    // becomes "ab". Trailing dots and spaces go too. A title with no usable name, or one equal to
    // the package or its signature file, falls back to "Untitled", since the game would otherwise
    // overwrite one of them.
    const Case cases[] = {{"Moth Lantern", "Moth Lantern"}, {"", "Untitled"},        {"..", "Untitled"},
                          {"../../evil", "....evil"},      {"a/b", "ab"},           {"data.kpk", "Untitled"},
                          {"data.kpk.sig", "Untitled"},    {"Tale. ", "Tale"}};
    for (const Case& c : cases) {
        EXPECT_EQ(StandaloneBuild::GameFileName(c.title), c.name) << c.title;
    }
    std::string log;
    ASSERT_TRUE(Run(Native("../../evil"), log, mNoSigning)) << log;
    EXPECT_TRUE(fs::is_regular_file(mExport / "....evil"));
    // The export folder is two levels below mFolder, so the title followed as a path would have
    // landed exactly here.
    EXPECT_FALSE(fs::exists(mFolder / "evil"));
}

TEST_F(StandaloneBuildTest, ALinkInTheGamesPlaceIsReplacedAndWhatItPointsAtIsLeftAlone)
{
    const fs::path outside = mFolder / "precious.txt";
    std::ofstream(outside) << "keep me";
    // Writing through this link would replace the contents of the file outside, so the link itself
    // has to go first.
    fs::create_symlink(outside, mExport / "Moth");
    std::string log;
    ASSERT_TRUE(Run(Native("Moth"), log, mNoSigning)) << log;
    EXPECT_FALSE(fs::is_symlink(mExport / "Moth"));
    EXPECT_EQ(ReadAll(mExport / "Moth"), ReadAll(mTemplate));
    EXPECT_EQ(ReadAll(outside), "keep me");
}

TEST_F(StandaloneBuildTest, AMissingTemplateLeavesNoHalfGame)
{
    fs::remove(mTemplate);
    std::string log;
    EXPECT_FALSE(Run(Native("Moth"), log, mNoSigning));
    EXPECT_NE(log.find("Failed to copy kestrine-player into the export folder: No such file or directory"),
              std::string::npos)
        << log;
    // Not even an empty or partial player may remain beside the package.
    EXPECT_EQ(Names(mExport), (std::set<std::string>{"data.kpk"}));
}

TEST_F(StandaloneBuildTest, TheTemplateIsLookedForBesideTheProgramNeverInTheWorkingFolder)
{
    // The path goes up from the program's folder to its sibling libexec and depends on nothing but
    // the argument.
    EXPECT_EQ(StandaloneBuild::TemplateBeside("/opt/kestrine/bin"), "/opt/kestrine/libexec/kestrine/kestrine-player");
    // A relative folder would depend on where the program was started, so it is passed over for
    // /tmp, as is an unset variable.
    setenv("TMPDIR", "relative/tmp", 1);
    EXPECT_EQ(UserFolder::Temporary(), "/tmp");
    setenv("TMPDIR", mTemporary.c_str(), 1);
    EXPECT_EQ(UserFolder::Temporary(), mTemporary.string());
    // The environment belongs to the whole process, so it is cleared for the tests that follow.
    unsetenv("TMPDIR");
    EXPECT_EQ(UserFolder::Temporary(), "/tmp");
}

TEST(GpgSigningTest, IdentitiesAreTheUserIdsOfSecretKeysInOrder)
{
    // The user id is the tenth colon-separated field of a uid record. The revoked one, the one
    // with an empty id and the one too short to have that field are skipped. The grp record has
    // text in the same field, so the record type must be checked as well. The escape \x3a becomes
    // a colon only after splitting, which leaves two names in listing order.
    const std::string listing =
        "sec:u:255:22:AAAA:1700000000:::u:::scESC:::+:::ed25519:::0:\n"
        "fpr:::::::::AAAAAAAAAAAAAAAA:\n"
        "uid:u::::1700000000::HASH1::First Maker <first@example.invalid>::::::::::0:\n"
        "uid:r::::1700000000::HASH2::Revoked Name <old@example.invalid>::::::::::0:\n"
        "uid:u::::1700000000::HASH3::Colon\\x3a Maker::::::::::0:\n"
        "uid:u::::1700000000::HASH4::::::::::::0:\n"
        "uid:short\n"
        "ssb:u:255:18:BBBB:1700000000::::::e:::+:::cv25519::\n"
        "grp:::::::::Not An Identity:\n";
    EXPECT_EQ(GpgSigning::ParseIdentities(listing),
              (std::vector<std::string>{"First Maker <first@example.invalid>", "Colon: Maker"}));
    EXPECT_TRUE(GpgSigning::ParseIdentities("").empty());
}

TEST(GpgSigningTest, AMissingGpgListsNoIdentitiesAndCannotSign)
{
    GpgSigning signing("/nonexistent/gpg");
    EXPECT_EQ(signing.IdentityCount(), 0);
    // An index with no identity gives an empty string, not null, so callers can use the result
    // directly.
    EXPECT_STREQ(signing.IdentityName(0), "");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(signing.Sign(kIdentity, {"/nonexistent/file"}));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Could not run gpg: /nonexistent/gpg: No such file or directory"), std::string::npos) << log;
}

// A throwaway GnuPG home with one key made for the test, no passphrase.
class SignedBuildTest : public StandaloneBuildTest {
protected:
    void SetUp() override
    {
        // The export folders and the template come first, as the key's home is made in the same
        // temporary folder.
        StandaloneBuildTest::SetUp();
        // Short: the agent's socket lives in it.
        fs::create_directory(mHome);
        // GnuPG expects its home to be closed to other users.
        fs::permissions(mHome, fs::perms::owner_all);
        // Set before gpg first runs, so that the user's real keys are neither listed nor changed.
        // Every gpg started later inherits it.
        setenv("GNUPGHOME", mHome.c_str(), 1);
        std::string output;
        // Batch mode, loopback entry and an empty passphrase keep gpg from opening a prompt, which
        // would hang an unattended run.
        mKeyMade = ToolRunner::RunTool(GpgSigning::kProgram,
                                       {"--batch", "--pinentry-mode", "loopback", "--passphrase", "",
                                        "--quick-generate-key", kIdentity, "ed25519", "sign", "never"},
                                       output);
        ASSERT_TRUE(mKeyMade) << output;
    }
    void TearDown() override
    {
        // The agent this test's key started, and only it.
        std::string output;
        // gpg leaves its agent running in the background, so it is stopped while its home still
        // exists. Naming the home keeps the user's own agent out of it.
        ToolRunner::RunTool("/usr/bin/gpgconf", {"--homedir", mHome.string(), "--kill", "gpg-agent"}, output);
        unsetenv("GNUPGHOME");
    }

    // A Unix socket's path is limited to about a hundred bytes, and the temporary folder already
    // uses part of that.
    fs::path mHome{mFolder / "g"};
    bool mKeyMade = false;
};

TEST_F(SignedBuildTest, TheSignedGameVerifiesAndATamperedPackageDoesNot)
{
    GpgSigning signing;
    // The only key in this home is the one SetUp made, so exactly one identity proves that
    // GNUPGHOME was respected.
    ASSERT_EQ(signing.IdentityCount(), 1);
    EXPECT_STREQ(signing.IdentityName(0), kIdentity);
    EXPECT_STREQ(signing.IdentityName(-1), "");
    EXPECT_STREQ(signing.IdentityName(1), "");

    StandaloneBuild::Target target = Native("Moth");
    target.sign = true;
    // The identity comes from the listing, as a choice from a list would, and not from the
    // constant.
    target.identity = signing.IdentityName(0);
    std::string log;
    ASSERT_TRUE(Run(target, log, signing)) << log;
    // Both files get a detached signature of their own, so the package's contents stay as they
    // were.
    EXPECT_EQ(Names(mExport), (std::set<std::string>{"Moth", "Moth.sig", "data.kpk", "data.kpk.sig"}));
    EXPECT_EQ(ReadAll(mExport / "data.kpk"), "game data");
    EXPECT_EQ(fs::status(mExport / "Moth").permissions(), fs::status(mTemplate).permissions());
    EXPECT_FALSE(fs::exists(mTemporary / "KestrineExport" / "Moth")) << "the stage is cleared";
    const std::vector<std::string> game = {(mExport / "Moth").string(), (mExport / "data.kpk").string()};
    // Only the signed files are named here; their signatures are found beside them.
    EXPECT_TRUE(signing.Verify(game));

    // Appending changes the contents but leaves the old signature in place, which is the mismatch
    // Verify must report.
    std::ofstream(mExport / "data.kpk", std::ios::app) << "tampered";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(signing.Verify(game));
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("The exported game was signed but did not verify: "), std::string::npos) << log;
}

TEST_F(SignedBuildTest, AStageOnAnotherFileSystemIsMovedIntoTheExportFolderWhole)
{
    struct stat shm {};
    struct stat here {};
    // A plain rename works only within one file system, so the test means something only when the
    // device numbers differ.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(mExport.c_str(), &here) != 0 || shm.st_dev == here.st_dev) {
        GTEST_SKIP() << "no second file system to stage on";
    }
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a string literal.
    char pattern[] = "/dev/shm/ks-stage-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mTemporary = pattern;
    GpgSigning signing;
    StandaloneBuild::Target target = Native("Moth");
    target.sign = true;
    target.identity = signing.IdentityName(0);
    std::string log;
    const bool built = Run(target, log, signing);
    // The stage lies outside the fixture's temporary folder, so it is removed here, before an
    // assertion can end the test. The error code keeps a failed removal from throwing.
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    ASSERT_TRUE(built) << log;
    EXPECT_EQ(Names(mExport), (std::set<std::string>{"Moth", "Moth.sig", "data.kpk", "data.kpk.sig"}));
    EXPECT_EQ(fs::status(mExport / "Moth").permissions(), fs::status(mTemplate).permissions());
    // Verifying after the move shows that the contents arrived complete, which the names alone
    // would not.
    EXPECT_TRUE(signing.Verify({(mExport / "Moth").string(), (mExport / "data.kpk").string()}));
}

TEST_F(SignedBuildTest, AStageFolderThatIsNotTheUsersOwnIsRefused)
{
    GpgSigning signing;
    StandaloneBuild::Target target = Native("Moth");
    target.sign = true;
    target.identity = signing.IdentityName(0);
    // Another's link under the stage's name, and a folder others may write in.
    const fs::path elsewhere = mFolder / "elsewhere";
    fs::create_directories(elsewhere / "Moth");
    // A build that followed the link and cleared the old stage for "Moth" would delete this file.
    std::ofstream(elsewhere / "Moth" / "kept") << "kept";
    fs::create_directory_symlink(elsewhere, mTemporary / "KestrineExport");
    std::string log;
    EXPECT_FALSE(Run(target, log, signing));
    EXPECT_NE(log.find("Could not prepare the game bundle for signing: "), std::string::npos) << log;
    EXPECT_EQ(ReadAll(elsewhere / "Moth" / "kept"), "kept") << "nothing behind the link is touched";
    EXPECT_EQ(Names(mExport), (std::set<std::string>{"data.kpk"}));

    fs::remove(mTemporary / "KestrineExport");
    fs::create_directory(mTemporary / "KestrineExport");
    // The folder is now a real one of the user's own, so only its mode, open to everyone, can
    // cause the refusal.
    fs::permissions(mTemporary / "KestrineExport", fs::perms::all);
    EXPECT_FALSE(Run(target, log, signing));
    EXPECT_NE(log.find("is not a folder of the user's own"), std::string::npos) << log;

    // The same folder with owner-only access is accepted. It also shows that the two refusals left
    // the package where a later build can find it.
    fs::permissions(mTemporary / "KestrineExport", fs::perms::owner_all);
    EXPECT_TRUE(Run(target, log, signing)) << log;
}

TEST_F(SignedBuildTest, AnUnknownIdentityLeavesNoGameInTheExportFolder)
{
    GpgSigning signing;
    StandaloneBuild::Target target = Native("Moth");
    target.sign = true;
    // No secret key matches this name, so gpg fails once the files are already in the stage.
    target.identity = "Nobody <nobody@example.invalid>";
    std::string log;
    EXPECT_FALSE(Run(target, log, signing));
    EXPECT_NE(log.find("gpg failed for the exported game: "), std::string::npos) << log;
    // Here the export folder ends up empty, while an unsigned build that fails leaves the package
    // in place.
    EXPECT_TRUE(Names(mExport).empty()) << "the game data waits in the stage, as a signed build keeps it";
}

} // namespace
} // namespace KS
