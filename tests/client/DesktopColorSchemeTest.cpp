/*
 * Checks how the desktop's dark or light choice and its input timings reach the editor. A
 * file-wide flag plays the desktop: ReadDesktop returns it, and both a bare watch and a whole
 * client take that function as their reader, so flipping the flag is a desktop switch. The watch
 * is driven with made-up clock times, while the client runs with an interval of zero, so one
 * Update is enough to pick a switch up. The flag outlives a test, so a test that uses it first
 * sets it back to light.
 */
#include "client/DesktopColorScheme.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <filesystem>

#include "KSBuildPaths.h"
#include "client/EditorClient_Linux.h"
#include "core/TempFolder.h"
#include "shell/EditorColors.h"

namespace KS {
namespace {

bool sDesktopDark = false;
bool ReadDesktop() { return sDesktopDark; }

TEST(DesktopColorSchemeWatchTest, AChangeIsReportedOnceAndNotBeforeTheInterval)
{
    sDesktopDark = false;
    DesktopColorSchemeWatch watch(ReadDesktop, 1.0);
    EXPECT_FALSE(watch.Start(10.0));
    bool dark = false;
    EXPECT_FALSE(watch.Poll(11.0, dark)) << "nothing changed";
    sDesktopDark = true;
    // The poll at 11.0 used up the interval of 1.0, so the next reading is due at 12.0 and the
    // flipped flag goes unseen at 11.5.
    EXPECT_FALSE(watch.Poll(11.5, dark)) << "read again only after the interval";
    ASSERT_TRUE(watch.Poll(12.0, dark));
    EXPECT_TRUE(dark);
    EXPECT_FALSE(watch.Poll(13.0, dark)) << "reported once";
    sDesktopDark = false;
    ASSERT_TRUE(watch.Poll(14.0, dark));
    EXPECT_FALSE(dark);
}

TEST(DesktopInputTimingsTest, TheTimingsGoOnTheUIWithTheDoubleClickDistance)
{
    // GetIO needs a current context, and ImGui makes a new one current by itself only when there
    // is none yet.
    ImGuiContext* context = ImGui::CreateContext();
    DesktopInputTimings timings;
    timings.doubleClickTime = 0.5f;
    timings.keyRepeatDelay = 0.6f;
    timings.keyRepeatInterval = 0.04f;
    timings.ApplyTo(ImGui::GetIO());
    EXPECT_FLOAT_EQ(ImGui::GetIO().MouseDoubleClickTime, 0.5f);
    // No field set above gives this distance: it comes from ApplyTo itself.
    EXPECT_FLOAT_EQ(ImGui::GetIO().MouseDoubleClickMaxDist, 20.0f);
    EXPECT_FLOAT_EQ(ImGui::GetIO().KeyRepeatDelay, 0.6f);
    EXPECT_FLOAT_EQ(ImGui::GetIO().KeyRepeatRate, 0.04f);
    // Real settings differ between machines, so these values are only checked to be above zero.
    const DesktopInputTimings read = DesktopInputTimings::Read();
    EXPECT_GT(read.doubleClickTime, 0.0f);
    EXPECT_GT(read.keyRepeatInterval, 0.0f);
    ImGui::DestroyContext(context);
}

// The editor on the desktop's theme, the desktop switching to dark and back while it runs.
TEST(EditorClientColorSchemeTest, TheThemeFollowsTheDesktopWhileTheEditorRuns)
{
    TempFolder temp;
    const std::filesystem::path folder(temp.Path());
    const std::filesystem::path project = folder / "Sample";
    std::filesystem::copy(KS_SAMPLE_PROJECT, project, std::filesystem::copy_options::recursive);
    // Set before Initialize, so that what follows the XDG folders stays in the temporary folder.
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    sDesktopDark = false;
    EditorClientOptions options;
    options.projectFolder = project.string();
    options.screenshot = (folder / "shot.png").string();
    options.frames = 1;
    options.watchLatencySeconds = 0.0;
    options.colorSchemeReader = ReadDesktop;
    options.colorSchemeIntervalSeconds = 0.0;
    EditorClient_Linux client;
    ASSERT_TRUE(client.Initialize(options));
    ASSERT_TRUE(client.Update());
    EXPECT_FALSE(EditorColors::IsDarkMode());
    EXPECT_FLOAT_EQ(ImGui::GetIO().MouseDoubleClickMaxDist, 20.0f);
    sDesktopDark = true;
    ASSERT_TRUE(client.Update());
    EXPECT_TRUE(EditorColors::IsDarkMode());
    sDesktopDark = false;
    ASSERT_TRUE(client.Update());
    EXPECT_FALSE(EditorColors::IsDarkMode());
    client.Shutdown();
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace KS
