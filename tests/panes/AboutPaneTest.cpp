/*
 * Opens the about modal through the editor's menu command and clicks its links and button as a
 * user would. The web sites, the clock and the URL opener are replaced in SetUp, so no browser
 * opens and the year is fixed; TearDown undoes all three because they outlive the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorPanesFixture.h"
#include "api/HostInterface.h"
#include "panes/AboutPane.h"
#include "shell/StaticWindowPane.h"

namespace KS {
namespace {

std::vector<std::string> sOpened;

// 1 July 2030, midday UTC: 2030 in every time zone.
std::time_t In2030()
{
    return std::time_t(1909224000);
}

class AboutPaneTest : public EditorPanesFixture {
protected:
    void SetUp() override
    {
        sOpened.clear();
        SetOpenURLCallback([](const char* address) { sOpened.emplace_back(address); });
        AboutPane::SetWebSites("https://maker.test/", "https://product.test/");
        AboutPane::SetClock(&In2030);
        Open("Start.sne");
        mEditor.About_AboutKestrine();
        mDriver.Frames(3);
    }
    void TearDown() override
    {
        SetOpenURLCallback(nullptr);
        AboutPane::SetClock(nullptr);
        AboutPane::SetWebSites("", "");
    }
    Pane& About() { return *mEditor.GetStaticPane(kAboutPane); }
    void ClickIn(const char* label)
    {
        ImRect item;
        ASSERT_TRUE(FindItem("About Kestrine", IdIn("About Kestrine", {label}), &item)) << label;
        mDriver.Click(item.GetCenter());
        mDriver.Frames(2);
    }
};

TEST_F(AboutPaneTest, TheRightsLineRunsFrom2021ToTheClocksYear)
{
    char rights[32];
    AboutPane::FormatRights(rights, sizeof(rights));
    EXPECT_STREQ(rights, "\u00a9 2021-2030");
}

// Either link opens its site and leaves the modal open; only "OK!" closes it.
TEST_F(AboutPaneTest, LinksOpenTheirSitesAndOKCloses)
{
    ASSERT_NE(WindowOf("About Kestrine"), nullptr);
    ClickIn("Brindlecot.");
    ClickIn("check out the Kestrine web site.");
    EXPECT_EQ(sOpened, (std::vector<std::string>{"https://maker.test/", "https://product.test/"}));
    EXPECT_TRUE(About().IsOpen());
    ClickIn("OK!");
    EXPECT_FALSE(About().IsOpen());
    // The window record is looked up again after closing and still exists, so being closed shows
    // as inactive, not as a missing window.
    EXPECT_FALSE(WindowOf("About Kestrine")->Active);
}

} // namespace
} // namespace KS
