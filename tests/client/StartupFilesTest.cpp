/*
 * Checks how a Linux client deals with files it meets on disk: a saved window layout at startup
 * and a project file reached through a symbolic link. The layout tests fill a settings folder
 * first, run one client through Initialize, one Update and Shutdown, then read back what it left
 * there. The link tests work on a client that already has the sample project open, and look at
 * three things: what loading returned, what the alert pane says and whether a project is still
 * open. Folders are made per test, so the outcome depends on the files the test itself lays down.
 */
#include "client/EditorClient_Linux.h"
#include "client/SampleClientFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "KSBuildPaths.h"
#include "core/TempFolder.h"
#include "shell/ModalDialog.h"

namespace KS {
namespace {

std::string Contents(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The client started and stopped over a settings folder the test fills first.
class StartupFilesTest : public ::testing::Test {
protected:
    // The variables must be set before RunOnce creates its client, since they steer it to the
    // folder that mSettings names. The settings folder is made here because the tests write
    // layout.ini into it before any client has run.
    void SetUp() override
    {
        std::filesystem::create_directories(mSettings);
        setenv("XDG_CONFIG_HOME", (mFolder / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (mFolder / "data").c_str(), 1);
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so without this a later test would still
        // be pointed at this test's folder.
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
    }

    // A failed ASSERT here leaves only RunOnce, not the test that called it, and Shutdown is then
    // skipped. The checks on the files come after Shutdown, so a layout saved as late as that
    // still counts.
    void RunOnce()
    {
        EditorClientOptions options;
        options.screenshot = (mFolder / "shot.png").string();
        options.frames = 1;
        options.theme = 0;
        options.watchLatencySeconds = 0.0;
        EditorClient_Linux client;
        ASSERT_TRUE(client.Initialize(options));
        ASSERT_TRUE(client.Update());
        client.Shutdown();
    }

    // Declaration order matters: each path is initialised from the member above it, so moving one
    // up would read a member not yet constructed.
    TempFolder mTemp;
    std::filesystem::path mFolder{mTemp.Path()};
    std::filesystem::path mSettings{mFolder / "config" / "Kestrine"};
    std::filesystem::path mLayout{mSettings / "layout.ini"};
};

TEST_F(StartupFilesTest, ALayoutThatDoesNotReadIsKeptAsideAndTheDefaultWritten)
{
    // The length is spelled out because the third byte is zero and a plain C string would stop
    // there. It adds up as 4 bytes, 14 characters of text with its spaces, and 1 last byte: 19.
    const std::string garbage("\x01\xFF\x00\x7F random bytes \xC3", 19);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the client starts.
    std::ofstream(mLayout, std::ios::binary) << garbage;
    RunOnce();
    EXPECT_EQ(Contents(mSettings / "layout.ini.bad"), garbage);
    EXPECT_NE(Contents(mLayout).find("[Window]"), std::string::npos) << "the default layout saved in its place";
}

TEST_F(StartupFilesTest, ALinkedLayoutIsWrittenThroughTheLink)
{
    TempFolder dotfiles;
    const std::filesystem::path real = std::filesystem::path(dotfiles.Path()) / "kestrine-layout.ini";
    std::ofstream(real) << "[Window][Stage]\nPos=10,10\nSize=300,200\n";
    std::filesystem::create_symlink(real, mLayout);
    RunOnce();
    // symlink_status looks at the link itself, where status would follow it and report a regular
    // file either way. A save that replaced the link with a new file fails here.
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(mLayout)));
    // The seeded text has a Stage window alone, so an Inspector section in the target can only
    // have come from the client's save.
    EXPECT_NE(Contents(real).find("[Window][Inspector]"), std::string::npos) << Contents(real);
    EXPECT_FALSE(std::filesystem::exists(mSettings / "layout.ini.bad"));
}

class ProjectLinkTest : public SampleClientFixture {
protected:
    // Gives an empty string when the alert pane is absent or is not a ModalDialog, so a search for
    // expected words then fails instead of crashing.
    std::string Alert()
    {
        const auto* alert = dynamic_cast<const ModalDialog*>(mClient.GetEditor().GetStaticPane(kAlertPane));
        return alert != nullptr ? alert->GetMessage() : std::string();
    }
};

// A project file reached by a link out of its folder opens nothing, as a scene so reached does not;
// a link to nowhere is a missing file. The project open before stays open.
TEST_F(ProjectLinkTest, AProjectFileLinkedFromOutsideItsFolderIsRefusedAndADanglingOneIsMissing)
{
    const std::filesystem::path outer = mFolder / "Outer";
    std::filesystem::create_directory(outer);
    std::filesystem::path sampleFile;
    for (const auto& entry : std::filesystem::directory_iterator(mProject)) {
        if (entry.path().extension() == ".ksp") {
            sampleFile = entry.path();
        }
    }
    ASSERT_FALSE(sampleFile.empty());
    std::filesystem::create_symlink(sampleFile, outer / "Outer.ksp");
    EXPECT_FALSE(mClient.LoadProjectWithPath(outer.string()));
    EXPECT_NE(Alert().find("leads outside its folder"), std::string::npos) << Alert();
    EXPECT_TRUE(mClient.IsProjectOpen());

    const std::filesystem::path dangling = mFolder / "Dangling";
    std::filesystem::create_directory(dangling);
    // The target would lie in the same folder, so its absence is the one thing wrong with this
    // link. That is why the alert must say missing and must not say outside.
    std::filesystem::create_symlink(dangling / "gone.ksp", dangling / "Dangling.ksp");
    EXPECT_FALSE(mClient.LoadProjectWithPath(dangling.string()));
    EXPECT_NE(Alert().find("is missing"), std::string::npos) << Alert();
    EXPECT_EQ(Alert().find("outside"), std::string::npos) << Alert();
    EXPECT_TRUE(mClient.IsProjectOpen());

    // A link that stays in its folder opens.
    const std::filesystem::path inner = mFolder / "Inner";
    std::filesystem::create_directory(inner);
    std::filesystem::copy_file(sampleFile, inner / "real.ksp");
    std::filesystem::create_symlink(inner / "real.ksp", inner / "Inner.ksp");
    EXPECT_TRUE(mClient.LoadProjectWithPath(inner.string()));
}

} // namespace
} // namespace KS
