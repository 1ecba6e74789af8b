/*
 * Drives the dialog flow pane through simulated input and checks what it draws, where its links
 * scroll to, what it writes back to the conversation file and when it closes. SetUp writes a known
 * script into a copy of the sample before the scene loads, finds the component that uses it and
 * opens the pane on it. The tests then address the script's blocks by index, so Script() and the
 * index constants have to change together. Edits reach the component at once but the file only
 * when the pane closes, which is why the tests compare the file before and after ClosePane.
 */
#include "panes/DialogFlowPane.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "EditorPanesFixture.h"
#include "actions/DialogScriptParser.h"
#include "api/ComponentCommands.h"
#include "api/ComponentFieldCommands.h"
#include "api/DialogPathCommands.h"
#include "api/ObjectClipboardCommands.h"
#include "api/ObjectCommands.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "editor/UndoManager.h"
#include "panes/InspectorPane.h"

namespace KS {
namespace {

// Blocks: 0 the writer's note as text, 1 "Start" with text and a choice, 2
// "Quiet" with an assignment and a link taken always and no text, 3 to 12
// fillers, 13 "End" whose link holds a condition, 14 to 33 fillers.
std::string Fillers(int first, int count)
{
    // The second argument is a count, not an end: Fillers(10, 20) makes Filler10 to Filler29.
    // Together with Fillers(0, 10) no label repeats.
    std::string fillers;
    for (int i = first; i < first + count; ++i)
        fillers += ":: Filler" + std::to_string(i) + "\nLine " + std::to_string(i) + ".\n";
    return fillers;
}

std::string Script()
{
    return "// notes for the writer\n:: Start\nHello there.\n[[Go on|End]]\n:: Quiet\n[mood = calm]\n[-> End]\n" +
           Fillers(0, 10) + ":: End\n[score > 2 -> Start]\nThe end.\n" + Fillers(10, 20);
}

// Indices into the blocks of Script(). The note, Start and Quiet take 0 to 2, ten fillers take 3
// to 12, End is 13 and twenty more fillers follow, so 3 + 10 + 1 + 20 = 34. kFiller is the first
// filler, which has text and no link.
constexpr int kStart = 1, kQuiet = 2, kFiller = 3, kEnd = 13, kBlocks = 34;

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps line endings as they are on disk, so the comparisons with Script() are
    // byte for byte. A file that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sample's Talk scene on a copy of the sample whose conversation is the
// script above; its dialog flow opened in the pane, as the Inspector opens it.
class DialogFlowPaneTest : public EditorPanesFixture {
protected:
    void SetUp() override
    {
        // The copy comes first because it redirects mProject, from which both the script's path
        // and the scene's path are built.
        CopySample();
        mScript = mProject + "/Talk.txt";
        // The temporary stream closes at the end of the statement, so the whole script is on disk
        // before Open loads the scene.
        std::ofstream(mScript, std::ios::binary) << Script();
        Open("Talk.sne");
        SelectAllObjects();
        mDriver.Frames(1);
        // Selecting everything lets the search walk all objects without knowing a name. The break
        // leaves only the inner loop; the outer one stops because mComponent is no longer
        // negative.
        for (int i = 0; i < GetSelectedCount() && mComponent < 0; ++i) {
            ::ObjectInfo info{};
            DescribeObject(&info, GetSelectedID(i));
            for (int c = 0; c < info.componentCount; ++c) {
                const StructDescription* description = GetComponentDescription(GetSelectedID(i), c);
                if (description != nullptr && description->typeIdentifier == 'DGFL') {
                    mObject = GetSelectedID(i);
                    mComponent = c;
                    break;
                }
            }
        }
        ASSERT_GE(mComponent, 0);
        ASSERT_EQ(GetDialogBlockCount(mObject, mComponent), kBlocks);
        // Narrows the selection from everything to the one object whose component was found.
        SetSelected(mObject);
        DialogFlowPane::Open(&Inspector(), mObject, mComponent);
        mDriver.Frames(3);
        mPane = DialogFlowPane::FindDialogFlowPane(mObject, mComponent);
        ASSERT_NE(mPane, nullptr);
        ASSERT_TRUE(mPane->IsVisible());
    }

    ImGuiWindow* Window() { return mDriver.FindWindow(mPane->GetTitle()); }
    // Rebuilds the id ImGui gives an item inside PushID(block): the window's id seeds the hash of
    // the integer's bytes, and that seeds the hash of the label.
    ImGuiID BlockItem(int block, const char* label)
    {
        return ImHashStr(label, 0, ImHashData(&block, sizeof(block), Window()->ID));
    }
    // The block number goes in twice, once in the label (block 1 gives "##dftext_1") and once as
    // the ID scope around it.
    bool FindBlockItem(int block, const char* format, ImRect* rect)
    {
        char label[32];
        std::snprintf(label, sizeof(label), format, block);
        return FindItem(mPane->GetTitle(), BlockItem(block, label), rect);
    }
    // Opens the block's text, types over it and leaves the field, which commits the edit.
    void EditText(int block, const char* text)
    {
        ImRect box;
        ASSERT_TRUE(FindBlockItem(block, "##dftext_%d", &box));
        mDriver.Click(box.GetCenter());
        mDriver.Frames(2);
        // Ctrl+A selects the old text, so the typed text replaces it instead of being inserted at
        // the cursor.
        Press(ImGuiKey_A, true);
        mDriver.Text(text);
        mDriver.Frame();
        ImRect other;
        // Clicking another block's text field takes the focus away, which ends the edit. The block
        // being edited must therefore not be kFiller itself.
        ASSERT_TRUE(FindBlockItem(kFiller, "##dftext_%d", &other));
        mDriver.Click(other.GetCenter());
        mDriver.Frames(2);
    }
    void ClosePane()
    {
        // The frames after SetOpen let the editor drop the pane. Callers must not use mPane
        // afterwards.
        mPane->SetOpen(false);
        mDriver.Frames(3);
        EXPECT_EQ(DialogFlowPane::FindDialogFlowPane(mObject, mComponent), nullptr);
    }

    std::string mScript;
    uint64_t mObject = 0;
    // Stays -1 until SetUp finds the component, since 0 is a valid index.
    int mComponent = -1;
    DialogFlowPane* mPane = nullptr;
};

TEST_F(DialogFlowPaneTest, EveryPartOfABlockIsDrawnOnlyWhenItHasOne)
{
    ImRect rect;
    EXPECT_TRUE(FindBlockItem(kStart, "##dftext_%d", &rect));
    EXPECT_FALSE(FindBlockItem(kQuiet, "##dftext_%d", &rect)) << "a label without text shows its header only";
    EXPECT_FALSE(FindBlockItem(kStart, "##dfname_%d", &rect));
    // Taken before the block is added, so that the exact comparison below shows the new block adds
    // no height, not even spacing.
    const float height = Window()->ContentSize.y;
    const int added = AddDialogBlock(mObject, mComponent);
    mDriver.Frames(2);
    EXPECT_FALSE(FindBlockItem(added, "##dfname_%d", &rect));
    EXPECT_FALSE(FindBlockItem(added, "##dftext_%d", &rect));
    EXPECT_EQ(Window()->ContentSize.y, height) << "an empty block draws nothing";
}

TEST_F(DialogFlowPaneTest, ALinksTargetScrollsOnTheNextFrameTwoLinesAboveTheBlock)
{
    struct Case {
        const char* what;
        int block; // whose link is clicked
        int target;
    } cases[] = {{"a choice", kStart, kEnd}, {"a link taken always", kQuiet, kEnd}, {"a conditional link", kEnd, kStart}};
    // Each case starts from the scroll position the one before left behind, so the next link may
    // be out of sight.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImRect link;
        for (const DialogFlowPane::DrawnLink& drawn : mPane->GetDrawnLinks())
            if (drawn.block == c.block)
                link = drawn.rect;
        if (!Window()->InnerClipRect.Contains(link)) {
            // Scrolls the link's top to the middle of the window. With a scroll of 0, a link at
            // 900 and the middle at 400, the scroll becomes 500 and the link lands at 400. The
            // rectangles are read again below because scrolling moved them.
            ImGui::SetScrollY(Window(), Window()->Scroll.y + link.Min.y - Window()->InnerClipRect.GetCenter().y);
            mDriver.Frames(2);
            for (const DialogFlowPane::DrawnLink& drawn : mPane->GetDrawnLinks())
                if (drawn.block == c.block)
                    link = drawn.rect;
        }
        ASSERT_TRUE(Window()->InnerClipRect.Contains(link.GetCenter()));
        mDriver.MouseMove(link.GetCenter());
        mDriver.Frame();
        // Read after the hover frame and before the press, so that only the click can account for
        // a change.
        const float scroll = Window()->Scroll.y;
        mDriver.MouseDown();
        mDriver.Frame();
        EXPECT_EQ(Window()->Scroll.y, scroll) << "not in the frame of the click";
        mDriver.MouseUp();
        mDriver.Frames(2);
        // The target block's first item sits two lines below the window's top.
        ImRect item;
        ASSERT_TRUE(FindBlockItem(c.target, "##dftext_%d", &item));
        // With a line of 13 pixels and a framed row of 23, the item has to lie between 26 and 26 +
        // 4 * 23 = 118 pixels below the window's top.
        const float line = ImGui::GetTextLineHeight();
        const float below = item.Min.y - Window()->InnerRect.Min.y;
        EXPECT_GT(below, 2.0f * line);
        EXPECT_LT(below, 2.0f * line + 4.0f * ImGui::GetFrameHeightWithSpacing()) << "the header and separator above";
    }
}

TEST_F(DialogFlowPaneTest, ACommittedTextEditChangesTheBlockWithNoStepAndClosingWritesItsSpanOnly)
{
    const std::string before = mRoot.SerializedScene();
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    // The edit shows in the component right away, while the undo count and the file stay as they
    // were until the pane closes.
    EditText(kStart, "Good evening.");
    EXPECT_STREQ(GetDialogBlockText(mObject, mComponent, kStart), "Good evening.");
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps) << "no undo step";
    EXPECT_EQ(ReadFile(mScript), Script()) << "nothing written while the pane is open";
    ClosePane();
    std::string expected = Script();
    // The new text is 13 characters against 12, so everything behind it moves by one byte.
    // Comparing the whole file shows that the rest, the writer's note included, is kept as it was.
    expected.replace(expected.find("Hello there."), std::string("Hello there.").size(), "Good evening.");
    EXPECT_EQ(ReadFile(mScript), expected);
    const DialogScript parsed = DialogScriptParser::Parse(ReadFile(mScript));
    ASSERT_EQ(int(parsed.blocks.size()), kBlocks);
    EXPECT_STREQ(parsed.TextOf(parsed.blocks[kStart]), "Good evening.");
    EXPECT_STREQ(GetDialogBlockText(mObject, mComponent, kStart), "Good evening.");
    // The text belongs to the script file, so the serialized scene must not differ after the edit.
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
}

TEST_F(DialogFlowPaneTest, AScriptChangedOnDiskMeanwhileIsLeftAsItIs)
{
    EditText(kStart, "Good evening.");
    // The file changes after the edit is committed and before the pane closes, so closing finds
    // other contents than the pane was opened on. The outside change must win over the pending
    // edit.
    const std::string changed = Script() + "// added elsewhere\n";
    std::ofstream(mScript, std::ios::binary) << changed;
    ClosePane();
    EXPECT_EQ(ReadFile(mScript), changed);
}

TEST_F(DialogFlowPaneTest, ThePaneClosesWhenItsComponentOrOneAboveItIsDeleted)
{
    // Index 0 is tried as well when the component is not the first, because deleting an earlier
    // component shifts the index the pane was opened with.
    std::vector<int> deleted = {mComponent};
    if (mComponent > 0)
        deleted.push_back(0);
    for (const int component : deleted) {
        SCOPED_TRACE(component);
        DialogFlowPane::Open(&Inspector(), mObject, mComponent);
        mDriver.Frames(2);
        ASSERT_NE(DialogFlowPane::FindDialogFlowPane(mObject, mComponent), nullptr);
        DeleteComponent(mObject, component);
        mDriver.Frames(3);
        EXPECT_EQ(DialogFlowPane::FindDialogFlowPane(mObject, mComponent), nullptr);
        // Puts the deleted component back, so mComponent names the dialog flow again for the next
        // round, which reopens the pane.
        Undo();
        mDriver.Frames(2);
    }
}

} // namespace
} // namespace KS
