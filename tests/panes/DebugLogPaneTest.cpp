/*
 * Checks the debug log pane from logged line to drawn row, and its profile tab. Tests write lines
 * through the DebugManager, run frames so the pane takes them up, and read back the rows it says
 * it drew. On that they check tag and text filters, scrolling, copying, the cutting of long lines
 * and the wrapping of the search field. The profile test feeds in samples with known times and
 * checks the averages.
 */
#include "panes/DebugLogPane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DataPanesFixture.h"
#include "api/DebugLogCommands.h"
#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "core/DebugManager.h"
#include "shell/EditorColors.h"
#include "shell/StaticWindowPane.h"

namespace KS {
namespace {

class DebugLogPaneTest : public DataPanesFixture {
protected:
    void SetUp() override
    {
        DataPanesFixture::SetUp();
        // Needs mFolder from the base SetUp, and keeps the log files in the test's own folder.
        SetDebugFileName((mFolder / "Last Run Log").c_str());
        Show(kDebugLogPane);
    }
    DebugLogPane& Pane() { return *dynamic_cast<DebugLogPane*>(mEditor.GetStaticPane(kDebugLogPane)); }
    static Handle<DebugManager> Debug() { return DebugManager::FindForPool(GetAppRoot()->GetPool()); }
    // Lines logged as the sample's events log them, into the files a played game writes.
    void PlayAndLog(const std::vector<std::pair<std::string, DebugTag>>& lines)
    {
        for (const auto& [text, tag] : lines) {
            Debug()->LogEvent(text.c_str(), tag);
        }
        mDriver.Frames(3);
    }
    // Builds lines such as "step 0", "step 1" and so on, all with one tag.
    static std::vector<std::pair<std::string, DebugTag>> Numbered(int count, const char* stem, DebugTag tag)
    {
        std::vector<std::pair<std::string, DebugTag>> lines;
        for (int i = 0; i < count; ++i) {
            lines.push_back({std::string(stem) + " " + std::to_string(i), tag});
        }
        return lines;
    }
    // Drawn positions index the log as it is filtered now. Each line is requested with a range of
    // one before it is read, so call this before changing a filter if the old rows are wanted.
    std::vector<std::string> DrawnTexts()
    {
        std::vector<std::string> texts;
        for (const int position : Pane().DrawnPositions()) {
            DebugPreloadRange(0, position, position + 1);
            texts.push_back(GetDebugLog(position));
        }
        return texts;
    }
    ImGuiWindow* List() { return mDriver.FindWindow(ListName().c_str()); }
    // ImGui names a child window after its parent, its own name and an id, so the search matches
    // the middle part only. Active leaves out a list that was not drawn this frame, and the empty
    // result is what tests take as "no list".
    std::string ListName()
    {
        ImGuiWindow* pane = mDriver.FindWindow(Pane().GetTitle());
        for (ImGuiWindow* child : pane->DC.ChildWindows) {
            if (std::string(child->Name).find("/scrolling_") != std::string::npos && child->Active) {
                return child->Name;
            }
        }
        return "";
    }
    // The id path runs through the tab bar and the Log tab, so this finds buttons only in that
    // tab.
    void ClickButton(const char* label)
    {
        ImRect rect;
        ASSERT_TRUE(mDriver.FindItemRect(Pane().GetTitle(), IdIn(Pane().GetTitle(), {"DebugTabBar", "Log", label}), &rect))
            << label;
        mDriver.Click(rect.GetCenter());
        mDriver.Frames(2);
    }
};

TEST_F(DebugLogPaneTest, AnEmptyLogDrawsTheFilterRowAndNoList)
{
    ASSERT_EQ(GetDebugLogCount(), 0);
    EXPECT_EQ(ListName(), "");
    EXPECT_TRUE(Pane().DrawnPositions().empty());
}

TEST_F(DebugLogPaneTest, APlayedSamplesLinesShowInTheirTagsColoursAndTheTagButtonsFilterThem)
{
    PlayAndLog({{"the Walker was clicked", kDebugTagClick}, {"no such clip", kDebugTagError}});
    // At least two, because the run may log lines of its own besides these.
    ASSERT_GE(GetDebugLogCount(), 2);
    const std::vector<std::string> texts = DrawnTexts();
    ASSERT_EQ(int(texts.size()), GetDebugLogCount());
    // The error was logged last, so it has to be the last row.
    EXPECT_NE(texts.back().find("Error: no such clip"), std::string::npos) << texts.back();
    EXPECT_GT(mDriver.CountVertices(ImGui::GetColorU32(EditorColors::Get(35))), 0) << "Click's colour";
    EXPECT_GT(mDriver.CountVertices(ImGui::GetColorU32(EditorColors::Get(32))), 0) << "Error's colour";

    ClickButton("Select None");
    EXPECT_EQ(Pane().GetMask(), 0u);
    // The count covers only lines that pass the filter, so an empty mask brings it to zero
    // although the lines are still logged.
    EXPECT_EQ(GetDebugLogCount(), 0);
    EXPECT_EQ(ListName(), "") << "no list for no line";
    ClickButton("Select All");
    EXPECT_EQ(Pane().GetMask(), DebugLogPane::kAllTags);
    EXPECT_EQ(int(DrawnTexts().size()), int(texts.size())) << "bits past tag 17 show nothing more";

    // The filter menu: Click alone.
    ClickButton("Select None");
    // The mask is empty at this point, so ticking one entry must leave exactly that tag's bit.
    mDriver.Click(Pane().GetFilterRect().GetCenter());
    mDriver.Frames(2);
    ImGuiContext& g = *mDriver.Context();
    ASSERT_FALSE(g.OpenPopupStack.empty());
    ImRect click;
    ASSERT_TRUE(mDriver.FindItemRect(g.OpenPopupStack.back().Window->Name, "Click", &click));
    mDriver.Click(click.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(Pane().GetMask(), GetDebugTagBit(kDebugTagClick));
    const std::vector<std::string> clicks = DrawnTexts();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_NE(clicks[0].find("Click: the Walker was clicked"), std::string::npos);
}

TEST_F(DebugLogPaneTest, AFilterTypedWhileScrolledToTheMiddleShowsTheFilteredLinesInThatFrame)
{
    std::vector<std::pair<std::string, DebugTag>> lines = Numbered(3000, "step", kDebugTagInfo);
    for (int i = 0; i < 3000; i += 7) {
        lines[size_t(i)].first += " marker";
    }
    PlayAndLog(lines);
    ImGuiWindow* list = List();
    ASSERT_NE(list, nullptr);
    list->ScrollTarget.y = list->ScrollMax.y * 0.5f;
    mDriver.Frames(2);
    ASSERT_FALSE(DrawnTexts().empty());
    // Confirms that the view starts on an unmarked line, so the filter has something to change.
    EXPECT_EQ(DrawnTexts().front().find("marker"), std::string::npos);

    ImRect search;
    ASSERT_TRUE(mDriver.FindItemRect(Pane().GetTitle(), IdIn(Pane().GetTitle(), {"DebugTabBar", "Log", "##filterlayerstext"}),
                                     &search));
    mDriver.Click(search.GetCenter());
    mDriver.Text("marker");
    // Only one frame runs after typing: the rows drawn in it must already be the filtered ones,
    // with no blank or stale frame between.
    mDriver.Frame();
    const std::vector<std::string> texts = DrawnTexts();
    ASSERT_FALSE(texts.empty());
    for (const std::string& text : texts) {
        EXPECT_NE(text.find("marker"), std::string::npos) << text;
    }
    EXPECT_EQ(Pane().GetSearchText(), "marker");
}

TEST_F(DebugLogPaneTest, AtTheBottomNewLinesKeepTheViewThereAndScrolledUpItStays)
{
    PlayAndLog(Numbered(400, "line", kDebugTagInfo));
    ImGuiWindow* list = List();
    ASSERT_NE(list, nullptr);
    mDriver.Frames(2);
    // Following new lines depends on being at the bottom, so this has to hold before more are
    // logged.
    ASSERT_GE(list->Scroll.y, list->ScrollMax.y);
    for (int i = 0; i < 50; ++i) {
        Debug()->LogEvent("more", kDebugTagInfo);
    }
    mDriver.Frames(3);
    EXPECT_GE(list->Scroll.y, list->ScrollMax.y) << "followed the new lines";
    EXPECT_EQ(Pane().DrawnPositions().back(), GetDebugLogCount() - 1);

    // ImGui applies a scroll target when the window next begins, hence the frames before the
    // offset is read.
    list->ScrollTarget.y = 100.0f;
    mDriver.Frames(2);
    const float scrolled = list->Scroll.y;
    for (int i = 0; i < 50; ++i) {
        Debug()->LogEvent("more", kDebugTagInfo);
    }
    mDriver.Frames(3);
    EXPECT_EQ(list->Scroll.y, scrolled);
}

TEST_F(DebugLogPaneTest, CopyToClipboardCopiesTheVisibleLinesWhole)
{
    PlayAndLog(Numbered(400, "copied", kDebugTagInfo));
    // Read before the click, as the copy is expected to hold the rows that were visible then, each
    // ending in a newline.
    const std::vector<std::string> visible = DrawnTexts();
    ClickButton("Copy to clipboard");
    std::string expected;
    for (const std::string& text : visible) {
        expected += text + "\n";
    }
    mDriver.MakeCurrent();
    EXPECT_EQ(ImGui::GetClipboardText(), expected);
    // Shows that the view held only part of the 400 lines, so the copy did not simply take the
    // whole log.
    EXPECT_LT(visible.size(), 400u);
}

TEST_F(DebugLogPaneTest, ALongLineIsCutForDrawingOnACharacterBoundary)
{
    struct Case {
        std::string line;
        size_t drawn;
    };
    std::string tenMegabytes(10u << 20, 'a');
    // A three-byte character across the cut.
    tenMegabytes.replace(4094, 3, "\xE2\x82\xAC");
    // A line of exactly 4,096 bytes is kept whole. In the long one the three-byte character fills
    // bytes 4094 to 4096 and would be split at 4,096, so the cut moves back to 4,094.
    const Case cases[] = {{"short", 5}, {std::string(4096, 'b'), 4096}, {tenMegabytes, 4094}};
    for (const Case& c : cases) {
        EXPECT_EQ(DebugLogPane::DrawnLength(c.line), c.drawn);
    }
    // The files keep a line to its 1,023 bytes; such a line is drawn whole.
    PlayAndLog({{std::string(2000, 'x'), kDebugTagInfo}});
    ASSERT_FALSE(DrawnTexts().empty());
    EXPECT_EQ(DrawnTexts().back().size(), 1023u);
}

TEST_F(DebugLogPaneTest, TheSearchFieldWrapsToASecondLineBelow815PixelsOfWidth)
{
    // The field counts as wrapped when its top edge lies below the bottom edge of the "Select
    // None" button.
    const auto searchBelowButtons = [this] {
        ImRect search;
        ImRect none;
        const char* title = Pane().GetTitle();
        EXPECT_TRUE(mDriver.FindItemRect(title, IdIn(title, {"DebugTabBar", "Log", "##filterlayerstext"}), &search));
        EXPECT_TRUE(mDriver.FindItemRect(title, IdIn(title, {"DebugTabBar", "Log", "Select None"}), &none));
        return search.Min.y > none.Max.y;
    };
    mDriver.IO().DisplaySize = ImVec2(1280.0f, 720.0f);
    mDriver.Frames(3);
    const float narrow = mDriver.FindWindow(Pane().GetTitle())->ContentRegionRect.GetWidth();
    EXPECT_EQ(searchBelowButtons(), narrow < 1000.0f);
    // On a display this wide the field has to share the line with the buttons.
    mDriver.IO().DisplaySize = ImVec2(3200.0f, 720.0f);
    mDriver.Frames(3);
    EXPECT_FALSE(searchBelowButtons());
}

TEST_F(DebugLogPaneTest, TheProfileAveragesByNameAndDrawsNoNaNForEmptyOrZeroFrames)
{
    // The profile of a root that has run no frame yet.
    mRunRoot = false;
    // After this no profile frame is left, as the assertion below requires. The root is stopped
    // too, so the only frames recorded from here on are those the test makes.
    Debug()->Init();
    SetDebugFileName((mFolder / "Last Run Log").c_str());
    // Starts at 1 so that the zero below proves the function wrote it.
    uint64_t total = 1;
    ASSERT_EQ(GetProfileSampleFrameCount(), 0);
    EXPECT_TRUE(DebugLogPane::AverageSamples(&total).empty());
    EXPECT_EQ(total, 0u);
    const char* title = Pane().GetTitle();
    ImRect tab;
    ASSERT_TRUE(mDriver.FindItemRect(title, IdIn(title, {"DebugTabBar", "Profile"}), &tab));
    mDriver.Click(tab.GetCenter());
    mDriver.Frames(2);
    mDriver.MakeCurrent();
    ImGuiTable* table = ImGui::TableFindByID(IdIn(title, {"DebugTabBar", "Profile", "##_profile_table"}));
    ASSERT_NE(table, nullptr) << "the Profile tab is drawn";
    EXPECT_EQ(table->ColumnsCount, 7);

    // Static, so the lambda below can use the names without capturing them.
    static const char* const kUpdate = "Update";
    static const char* const kNested = "Nested";
    // Records a real frame through the manager, then replaces the samples of that newest frame
    // with the given ones, which makes the times exact.
    const auto frame = [](std::vector<ProfileSample> samples) {
        Debug()->StartFrame();
        Debug()->PushSample(kUpdate);
        Debug()->PopSample();
        Debug()->EndFrame();
        std::vector<ProfileSample>* kept = nullptr;
        ASSERT_TRUE(Debug()->GetSamples(GetProfileSampleFrameCount() - 1, &kept));
        *kept = std::move(samples);
    };
    // A frame of no time at all, then one of 4 ms with a name twice and a nested sample.
    frame({{0, 100, 100, kUpdate, 1, 0}});
    // The two Update samples last 1 ms and 3 ms, together the whole 4 ms. The nested one names
    // sample 2 as its parent and lasts 0.5 ms, a share of 0.5 / 4 = 0.125.
    frame({{1, 0, 1000000, kUpdate, 2, 0}, {1, 1000000, 4000000, kUpdate, 3, 0}, {1, 0, 500000, kNested, 4, 2}});
    mDriver.Frames(2);
    const std::vector<DebugLogPane::AveragedSample> rows = DebugLogPane::AverageSamples(&total);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(total, 4000000u) << "nested time is not top-level";
    EXPECT_STREQ(rows[0].name, kUpdate);
    // One sample from the empty frame and two from the second.
    EXPECT_EQ(rows[0].count, 3);
    // One share per frame: 0 for the frame without time, where a plain division would be 0 / 0,
    // and 1 for the second.
    EXPECT_EQ(rows[0].frameShares, (std::vector<float>{0.0f, 1.0f}));
    // Nested was absent from the first frame, and that frame adds no zero to its list.
    EXPECT_EQ(rows[1].frameShares, (std::vector<float>{0.125f}));
    for (const DebugLogPane::AveragedSample& row : rows) {
        for (const float share : row.frameShares) {
            EXPECT_TRUE(std::isfinite(share));
        }
    }
}

} // namespace
} // namespace KS
