/*
 * Checks the text helpers of the file browser: natural sorting, icon choice, path checks,
 * searching and shortening names. The sorting, path and search cases need no UI, while icon choice
 * depends on the glyphs of the current ImGui font, and shortening measures text inside an open
 * window. Those two therefore create a driver first.
 */
#include "widgets/FileBrowserText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileDescription.h"
#include "platform/FolderDescription.h"
#include "support/UITestDriver.h"

namespace {

using KS::FileBrowserText;
using KS::FileDescription;

TEST(FileBrowserText, NamesSortNaturallyWithFoldersAndFilesMixed)
{
    KS::FolderDescription folder;
    for (const char* name : {"Scene10", "scene1", "Scene2"}) {
        std::unique_ptr<KS::DirectoryItem> item;
        // Scene2 is a folder and the rest are files, so a sort that put folders first would move
        // it to the front.
        if (std::string(name) == "Scene2")
            item = std::make_unique<KS::FolderDescription>();
        else
            item = std::make_unique<FileDescription>();
        item->name = name;
        folder.children.push_back(std::move(item));
    }
    folder.SortItems();
    std::vector<std::string> names;
    for (const auto& item : folder.children)
        names.push_back(item->name);
    // Plain byte order would give Scene10, Scene2, scene1. Here case is ignored and the digits
    // compare as numbers, so 2 comes before 10.
    EXPECT_EQ(names, (std::vector<std::string>{"scene1", "Scene2", "Scene10"}));
    EXPECT_TRUE(FileBrowserText::DirectoryItemCompare(folder.children[0].get(), folder.children[2].get()));
}

TEST(FileBrowserText, IconsFollowKindThenExtension)
{
    UITestDriver driver; // the default font: no spreadsheet glyph
    driver.MakeCurrent();
    const struct {
        const char* extension;
        bool thumbnail;
        const char* icon;
    } cases[] = {
        {"csv", false, "\xef\x85\x9c"}, // the font lacks U+F6DD: the text glyph
        {"CSV", false, "\xef\x85\x9c"}, // a text file; the extension rule keeps case
        {"png", true, "\xef\x85\x9b"},  {"snip", false, "\xef\x85\x9b"}, {"wav", false, "\xef\x87\x87"},
        {"sne", false, "\xef\x87\x89"}, {"pdf", false, "\xef\x87\x81"},  {"xls", false, "\xef\x87\x83"},
        {"doc", false, "\xef\x87\x82"}, {"PDF", false, "\xef\x85\x9b"},  {"ase", false, "\xef\x87\x85"},
    };
    for (const auto& c : cases) {
        FileDescription file;
        file.extension = c.extension;
        if (c.thumbnail)
            file.thumbnail.texture = 3;
        EXPECT_STREQ(FileBrowserText::IconForFile(&file), c.icon) << c.extension;
    }
}

TEST(FileBrowserText, PathsAndContainedTexts)
{
    for (const char* valid : {"a", "a/b", "Enemies/Boss"})
        EXPECT_TRUE(FileBrowserText::isPathValid(valid)) << valid;
    // Each of these has an empty segment: the whole path, the start, the end or the middle.
    for (const char* invalid : {"", "/a", "a/", "a//b"})
        EXPECT_FALSE(FileBrowserText::isPathValid(invalid)) << invalid;
    EXPECT_FALSE(FileBrowserText::isPathValid(nullptr));

    // The search ignores case, and an empty search text is found even in an empty string.
    EXPECT_TRUE(FileBrowserText::StringContains("PlayerScore", "score"));
    EXPECT_TRUE(FileBrowserText::StringContains("", ""));
    EXPECT_TRUE(FileBrowserText::StringContains("abc", ""));
    EXPECT_FALSE(FileBrowserText::StringContains("Score", "scores"));
}

TEST(FileBrowserText, TruncateNameCutsTheMiddleToFitTheLine)
{
    UITestDriver driver;
    struct Case {
        std::string name;
        float width;
        bool cut;
    };
    std::vector<Case> cases = {
        {"ab", 5.0f, true}, {"abc", 5.0f, true}, {"Fits", 300.0f, false},
        {"AVeryLongFileNameThatWillNotFit.png", 150.0f, true},
    };
    std::vector<std::string> results(cases.size());
    std::vector<bool> cut(cases.size());
    std::vector<float> widths(cases.size());
    std::vector<float> available(cases.size());
    driver.SetUI([&] {
        for (size_t i = 0; i < cases.size(); ++i) {
            ImGui::SetNextWindowPos(ImVec2(0, float(i) * 60));
            // The default window padding takes 8 on each side, so the 16 leaves a content width
            // equal to the case's width.
            ImGui::SetNextWindowSize(ImVec2(cases[i].width + 16, 50));
            ImGui::Begin(("Row" + std::to_string(i)).c_str());
            std::string name = cases[i].name;
            cut[i] = FileBrowserText::TruncateName(name);
            results[i] = name;
            // Measured after the cut, with the indent a tree node puts before its label, and while
            // the window is still open.
            widths[i] = ImGui::GetTreeNodeToLabelSpacing() + ImGui::CalcTextSize(name.c_str()).x;
            available[i] = ImGui::GetContentRegionAvail().x;
            ImGui::End();
        }
    });
    driver.Frame();
    // Five pixels hold nothing, so even a two-letter name gives way to the three dots, which are
    // longer than it was.
    EXPECT_EQ(results[0], "...");
    EXPECT_EQ(results[1], "...");
    EXPECT_FALSE(cut[2]);
    EXPECT_EQ(results[2], "Fits");
    EXPECT_TRUE(cut[3]);
    EXPECT_NE(results[3].find("..."), std::string::npos);
    EXPECT_EQ(results[3].substr(0, 3), "AVe");
    // One unit of slack allows for rounding in the text measurement.
    EXPECT_LE(widths[3], available[3] + 1.0f) << results[3];
}

} // namespace
