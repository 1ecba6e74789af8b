/*
 * Checks that opening a web address hands it to an outside opener program unchanged, and that an
 * address which can't be opened leaves one error line. The fixture routes error lines into a
 * vector shared by the tests, emptied before each test and unhooked after it, so a count belongs
 * to one test alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/HostCallbacks.h"
#include "core/Log.h"
#include "core/TempFolder.h"
#include "platform/DesktopURLOpener.h"
#include "platform/OpenerStandIn.h"

namespace {

std::vector<std::string> sErrors;

class DesktopURLOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sErrors.clear();
        // The line is copied into a string, so the tests can search it after the callback has
        // returned.
        KS::HostCallbacks::SetLog(nullptr, [](const char* line) { sErrors.emplace_back(line); });
    }
    void TearDown() override { KS::HostCallbacks::SetLog(nullptr, nullptr); }
};

TEST_F(DesktopURLOpenerTest, TheAddressReachesTheOpenerAsOneUnchangedArgument)
{
    OpenerStandIn opener;
    ASSERT_TRUE(opener.Valid());
    const std::string addresses[] = {
        "https://example.org/help",
        // What a shell would split, expand or run.
        "https://example.org/a b?q=\"x\" 'y';touch " + opener.Marker(1) + ";$(touch " + opener.Marker(2) + ")&`touch " +
            opener.Marker(3) + "`|touch " + opener.Marker(4) + " *",
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        KS::DesktopURLOpener::Open(address.c_str());
        // The whole vector is compared, so an address split at its spaces or quotes would fail
        // here.
        EXPECT_EQ(opener.WaitForArguments(), (std::vector<std::string>{"1", address}));
    }
    // Each marker is a file that one of the `touch` commands in the second address would create if
    // a shell ran it.
    for (int marker = 1; marker <= 4; ++marker) {
        EXPECT_FALSE(std::filesystem::exists(opener.Marker(marker))) << "nothing in the address ran";
    }
    EXPECT_TRUE(sErrors.empty());
}

TEST_F(DesktopURLOpenerTest, AMissingOpenerOrAddressIsOneLogLine)
{
    TempFolder empty;
    ASSERT_TRUE(empty.Valid());
    ScopedPath path(empty.Path());
    KS::DesktopURLOpener::Open("https://example.org/secret-token");
    ASSERT_EQ(sErrors.size(), 1u);
    EXPECT_NE(sErrors[0].find("Web address not opened"), std::string::npos) << sErrors[0];
    EXPECT_EQ(sErrors[0].find("secret-token"), std::string::npos) << "the address stays out of the log";

    // Cleared so that the count below covers just the next two calls: null and the empty string
    // give one line each, 2 in all.
    sErrors.clear();
    KS::DesktopURLOpener::Open(nullptr);
    KS::DesktopURLOpener::Open("");
    EXPECT_EQ(sErrors.size(), 2u);
}

} // namespace
