/*
 * Checks a text field that shows marked-up text while closed and edits it once opened. The drawing
 * tests hand spans to DrawMarkup for a single frame and measure the resulting vertices by colour
 * and position. The field tests keep a drag source and a field on screen, drive them with the
 * mouse and keyboard, and count the edits and drops reported. The field keeps its state outside
 * the caller, so tests that open one call Reset first. The last two tests use their own drivers
 * for scrolling at a window's edge and for reporting on Enter.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "widgets/WrappedTextField.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "shell/EditorColors.h"
#include "support/UITestDriver.h"
#include "widgets/DragDrop.h"
#include "widgets/DragPayloads.h"

namespace {

using KS::WrappedTextField;

// Covers the bytes from start up to but not including end. The record is cleared first, so a span
// has no colour and no slant unless a test sets them, and a size of 1 leaves the text at its
// normal scale.
MarkupSpanRecord Span(int kind, int start, int end)
{
    MarkupSpanRecord span{};
    span.kind = kind;
    span.start = start;
    span.end = end;
    span.size = 1.0f;
    return span;
}

// Plain text in an opaque colour of red and green: its vertices are told apart.
MarkupSpanRecord ColouredSpan(int start, int end, float red, float green)
{
    MarkupSpanRecord span = Span(0, start, end);
    span.hasColour = 1;
    span.colour[0] = red;
    span.colour[1] = green;
    // Blue stays 0 from the cleared record, but alpha must be set or the text would be fully
    // transparent. Red 1 and green 0 then give exactly IM_COL32(255, 0, 0, 255), the value the
    // tests look up.
    span.colour[3] = 1.0f;
    return span;
}

// A copy of vertices taken from a draw list, because the list is rebuilt on the next frame. Of
// compares the whole packed colour, alpha included, so a nearly equal colour does not match.
struct Vertices {
    std::vector<ImDrawVert> all;
    std::vector<ImVec2> Of(ImU32 colour) const
    {
        std::vector<ImVec2> out;
        for (const ImDrawVert& v : all)
            if (v.col == colour)
                out.push_back(v.pos);
        return out;
    }
};

// Runs draw() in a window for one frame and keeps the vertices it added.
class MarkupDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears field state left by an earlier test.
        WrappedTextField::Reset();
        // Exact corner vertices: no anti-aliasing fringe.
        mDriver.MakeCurrent();
        // The style belongs to the current ImGui context, which is why the driver's is made
        // current first.
        ImGui::GetStyle().AntiAliasedFill = false;
    }

    // Installs its own UI, runs one frame and returns what draw added. The UI refers to locals of
    // this call, so no further frame may run after the return until another UI is set; calling
    // DrawOnce again does that.
    Vertices DrawOnce(const std::function<void(ImDrawList*)>& draw)
    {
        Vertices out;
        mDriver.SetUI([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(600, 400));
            ImGui::Begin("Markup");
            ImDrawList* list = ImGui::GetWindowDrawList();
            const int before = list->VtxBuffer.Size;
            draw(list);
            // The window's own background and title come earlier in the list and are left out.
            out.all.assign(list->VtxBuffer.Data + before, list->VtxBuffer.Data + list->VtxBuffer.Size);
            // Measured inside the frame, where the window's font is in use, and kept so that tests
            // can work out expected positions afterwards.
            mLineHeight = ImGui::GetTextLineHeight();
            mDots = ImGui::CalcTextSize("...").x;
            // X0 is the distance from the pen position to the dot's left edge. Taking it off a
            // vertex gives the place where the dots' text begins.
            mDotBearing = ImGui::GetFont()->FindGlyph('.')->X0;
            ImGui::End();
        });
        mDriver.Frame();
        return out;
    }

    static float MinX(const std::vector<ImVec2>& points)
    {
        float x = 1e9f;
        for (const ImVec2& p : points)
            x = std::min(x, p.x);
        return x;
    }
    // An empty list gives -1e9, which would pass an upper limit unnoticed; tests that check one
    // make sure first that there are points. MinX gives 1e9 in the same case.
    static float MaxY(const std::vector<ImVec2>& points)
    {
        float y = -1e9f;
        for (const ImVec2& p : points)
            y = std::max(y, p.y);
        return y;
    }

    UITestDriver mDriver;
    float mLineHeight = 0.0f;
    float mDots = 0.0f;
    float mDotBearing = 0.0f;
    const ImVec2 mOrigin{20, 40};
};

TEST_F(MarkupDrawTest, ATextLongerThanItsLinesEndsItsLastLineWithDots)
{
    const std::string text = "one two three four five six seven eight nine ten eleven twelve";
    // The words are red while the dots keep the default text colour, so the two can be picked
    // apart by colour.
    const MarkupSpanRecord span = ColouredSpan(0, int(text.size()), 1.0f, 0.0f);
    const float wrap = 80.0f;
    const Vertices drawn = DrawOnce([&](ImDrawList* list) {
        WrappedTextField::DrawMarkup(list, text.c_str(), {span}, mOrigin, wrap, ImGui::GetTextLineHeight(), 2);
    });
    const std::vector<ImVec2> red = drawn.Of(IM_COL32(255, 0, 0, 255));
    ASSERT_FALSE(red.empty());
    // Two lines starting at y = 40 may reach down to 40 plus two line heights; the half pixel
    // allows for rounding.
    EXPECT_LE(MaxY(red), mOrigin.y + 2 * mLineHeight + 0.5f) << "more than two lines drawn";
    const std::vector<ImVec2> dots = drawn.Of(ImGui::GetColorU32(ImGuiCol_Text));
    ASSERT_EQ(dots.size(), 12u) << "three dots, four vertices each";
    // The dots must fit within the wrap width. That ends at x = 20 + 80 = 100, so their text has
    // to start at least its own width before 100.
    EXPECT_LE(MinX(dots) - mDotBearing, mOrigin.x + wrap - mDots + 0.01f);
    EXPECT_GE(MaxY(dots), mOrigin.y + mLineHeight) << "the dots sit on the second line";
}

TEST_F(MarkupDrawTest, AReferenceAcrossTwoLinesDrawsItsPillInTwoHalves)
{
    const std::string text = "Alpha Beta Gamma Delta";
    const Vertices drawn = DrawOnce([&](ImDrawList* list) {
        // The text is too wide for 110 pixels, so a single reference span has to continue on the
        // next line.
        WrappedTextField::DrawMarkup(list, text.c_str(), {Span(1, 0, int(text.size()))}, mOrigin, 110.0f,
                                     ImGui::GetTextLineHeight(), 3);
    });
    const ImU32 pill = ImGui::GetColorU32(KS::EditorColors::Get(61));
    const std::vector<ImVec2> points = drawn.Of(pill);
    // The bottom of the first half and the top of the second share this height. Points within half
    // a pixel of it could belong to either, so they go into neither list.
    const float split = mOrigin.y + mLineHeight;
    std::vector<ImVec2> first, second;
    for (const ImVec2& p : points) {
        if (p.y < split - 0.5f)
            first.push_back(p);
        else if (p.y > split + 0.5f)
            second.push_back(p);
    }
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // Tells whether a vertex lies on the given point, to within 0.01 pixel on both axes.
    const auto has = [&](ImVec2 at) {
        for (const ImVec2& p : points)
            if (std::fabs(p.x - at.x) < 0.01f && std::fabs(p.y - at.y) < 0.01f)
                return true;
        return false;
    };
    // How far each half reaches depends on the font's widths, so the right ends are read from the
    // vertices instead of being worked out.
    float firstRight = -1e9f, secondRight = -1e9f;
    for (const ImVec2& p : first)
        firstRight = std::max(firstRight, p.x);
    for (const ImVec2& p : second)
        secondRight = std::max(secondRight, p.x);
    // The first half starts with its 6-pixel lead at the line's start; the
    // second starts the next line with none.
    EXPECT_NEAR(MinX(first), mOrigin.x, 0.01f);
    EXPECT_NEAR(MinX(second), mOrigin.x, 0.01f);
    // A square corner keeps its exact vertex; a rounded one has none there.
    EXPECT_FALSE(has(mOrigin)) << "the first half is rounded on its left";
    // The first half is tested at its top corners and the second at its bottom ones, because the
    // other corners meet at the split, where a vertex could come from either half.
    EXPECT_TRUE(has(ImVec2(firstRight, mOrigin.y))) << "the first half is square on its right";
    EXPECT_TRUE(has(ImVec2(mOrigin.x, split + mLineHeight))) << "the second half is square on its left";
    EXPECT_FALSE(has(ImVec2(secondRight, split + mLineHeight))) << "the second half is rounded on its right";
}

TEST_F(MarkupDrawTest, SizesSnapAndMarkersShrink)
{
    const struct {
        float factor;
        // The sizes tried do not scale freely: 2 gives 1.3 and 0.5 gives 0.6, while zero and a
        // negative factor fall back to 1.
        float scale;
    } cases[] = {{2.0f, 1.3f}, {1.0f, 1.0f}, {0.5f, 0.6f}, {0.0f, 1.0f}, {-1.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(WrappedTextField::SnapScale(c.factor), c.scale) << c.factor;
    DrawOnce([&](ImDrawList*) {
        MarkupSpanRecord big = Span(0, 0, 1);
        big.size = 2.0f;
        // The snapped scale is used, so a size of 2 on a base of 10 gives 13, not 20. The kind 3
        // span below has size 1 and still shrinks, to three quarters of the base.
        EXPECT_FLOAT_EQ(WrappedTextField::StyleForSpan(big, 10.0f).fontSize, 13.0f);
        EXPECT_FLOAT_EQ(WrappedTextField::StyleForSpan(Span(3, 0, 1), 10.0f).fontSize, 7.5f);
        EXPECT_STREQ(WrappedTextField::MarkerIcon(5), "\xef\x80\x97");
        // A kind without an icon gives a null pointer, so callers have to test for it.
        EXPECT_EQ(WrappedTextField::MarkerIcon(1), nullptr);
        // Through the engine's scanner: a size tag makes the field's lines 1.3 times as tall.
        EXPECT_FLOAT_EQ(WrappedTextField::MarkupFor("big", "<size 2>Big</size>").lineScale, 1.3f);
        EXPECT_FLOAT_EQ(WrappedTextField::MarkupFor("plain", "Plain").lineScale, 1.0f);
    });
}

TEST_F(MarkupDrawTest, ItalicFragmentsLeanByTheirHeight)
{
    const char* text = "Lean";
    Vertices upright, italic;
    upright = DrawOnce([&](ImDrawList* list) {
        MarkupSpanRecord span = Span(0, 0, 4);
        WrappedTextField::DrawMarkup(list, text, {span}, mOrigin, 300.0f, ImGui::GetTextLineHeight(), 1);
    });
    italic = DrawOnce([&](ImDrawList* list) {
        MarkupSpanRecord span = Span(0, 0, 4);
        span.italic = 1;
        WrappedTextField::DrawMarkup(list, text, {span}, mOrigin, 300.0f, ImGui::GetTextLineHeight(), 1);
    });
    // Both runs must give the same number of vertices, since the loop pairs them by index.
    ASSERT_EQ(upright.all.size(), italic.all.size());
    const float bottom = mOrigin.y + mLineHeight;
    // The shift grows with the height above the line's bottom: a vertex 10 pixels up moves right
    // by 2.2, and one at the bottom stays in place.
    for (size_t i = 0; i < upright.all.size(); ++i)
        EXPECT_NEAR(italic.all[i].pos.x - upright.all[i].pos.x, 0.22f * (bottom - upright.all[i].pos.y), 0.01f);
}

TEST_F(MarkupDrawTest, AWordWiderThanTheFieldBreaksByCharactersOnlyAtALineStart)
{
    const std::string text = "ab Averyveryverylongword";
    const MarkupSpanRecord span = ColouredSpan(0, int(text.size()), 0.0f, 1.0f);
    const Vertices drawn = DrawOnce([&](ImDrawList* list) {
        WrappedTextField::DrawMarkup(list, text.c_str(), {span}, mOrigin, 60.0f, ImGui::GetTextLineHeight(), 10);
    });
    const std::vector<ImVec2> green = drawn.Of(IM_COL32(0, 255, 0, 255));
    // "ab" alone on the first line; the long word starts the second and is cut there.
    int onFirst = 0;
    for (const ImVec2& p : green)
        if (p.y < mOrigin.y + mLineHeight)
            ++onFirst;
    // Two letters with four vertices each make 8. Had the long word been started in the space left
    // after "ab", more would be found here.
    EXPECT_EQ(onFirst, 8);
    EXPECT_GT(MaxY(green), mOrigin.y + 2 * mLineHeight) << "the long word was not broken over lines";
}

TEST_F(MarkupDrawTest, SpansReachingPastTheTextAreCutToIt)
{
    const char* text = "abc";
    const Vertices drawn = DrawOnce([&](ImDrawList* list) {
        WrappedTextField::DrawMarkup(list, text, {Span(0, 1, 4000), Span(0, -5, 2)}, mOrigin, 300.0f,
                                     ImGui::GetTextLineHeight(), 1);
    });
    // On the three bytes of "abc", the first span is cut to 1 to 3, "bc", and the second to 0 to
    // 2, "ab". That is two letters each, four vertices a letter, 16 in all.
    EXPECT_EQ(drawn.all.size(), size_t(4 * (2 + 2)));
}

// A field in a window, with a drag source window beside it.
class FieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WrappedTextField::Reset();
        // Set once and run on each frame. It reads the fixture's members afresh, so a test changes
        // the payload, the drop style or the number of fields by setting a member before the next
        // frame.
        mDriver.SetUI([this] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(300, 120));
            ImGui::Begin("Source");
            ImGui::Button("Drag me");
            if (ImGui::BeginDragDropSource()) {
                KS::DragDrop::DragDropData row;
                row.text = mKey;
                row.id = mVariableId;
                KS::DragPayloads::Publish(mType, row.Encode());
                ImGui::EndDragDropSource();
            }
            ImGui::End();
            ImGui::SetNextWindowPos(ImVec2(0, 200));
            ImGui::SetNextWindowSize(ImVec2(400, 300));
            ImGui::Begin("Fields");
            std::string out;
            // A reported edit is written back to mValue, so the next frame draws the field with
            // the new text.
            if (WrappedTextField::ClickToEdit("Line", mValue.c_str(), mMode, 300.0f, 2, 4, out)) {
                mValue = out;
                ++mReports;
            }
            // ImGui remembers the rectangle of the last item only, so it is taken before anything
            // else is drawn.
            mFieldRect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            if (WrappedTextField::AcceptDrop("Line", mDropStyle, out)) {
                mValue = out;
                ++mDrops;
            }
            if (mSecond && WrappedTextField::ClickToEdit("Other", "other", mMode, 300.0f, 2, 4, out))
                ++mOtherReports;
            // This is the second field's rectangle only while mSecond is set; otherwise no second
            // field is drawn and it holds an earlier item's.
            mOtherRect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            ImGui::Button("Elsewhere");
            mElsewhere = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            ImGui::End();
        });
        mDriver.Frame();
    }

    // Drags the source button to the start of the field, holds it there and lets go. Holding
    // matters because a closed field first has to open under the drag before there is a caret to
    // drop at. The last frame lets the field see the release.
    void DropOnField(int holdFrames)
    {
        mDriver.PressAndMove(mDriver.WindowRect("Source").Min + ImVec2(30, 35), mFieldRect.Min + ImVec2(5, 5), 4);
        mDriver.Frames(holdFrames);
        mDriver.MouseUp();
        mDriver.Frame();
    }

    UITestDriver mDriver;
    std::string mValue = "Hello world";
    std::string mKey = "Greeting";
    const char* mType = KS::DragPayloads::kTextDatabaseRow;
    uint64_t mVariableId = 0;
    int mMode = WrappedTextField::kOnClose;
    int mDropStyle = WrappedTextField::kReferenceDrop;
    int mReports = 0;
    int mOtherReports = 0;
    int mDrops = 0;
    bool mSecond = false;
    ImRect mFieldRect, mOtherRect, mElsewhere;
};

TEST_F(FieldTest, ATextDatabaseKeyDropsAsAReferenceAtTheCaretOnAReferenceField)
{
    DropOnField(3);
    EXPECT_EQ(mDrops, 1);
    EXPECT_EQ(mValue, "<ref=\"text:Greeting\">Hello world") << "dropped at the caret before the first character";
}

TEST_F(FieldTest, OnAPlainFieldTheKeyDropsAsText)
{
    // The plain style keeps the "text:" prefix of the key but puts no tag around it.
    mDropStyle = WrappedTextField::kPlainDrop;
    DropOnField(3);
    EXPECT_EQ(mValue, "text:GreetingHello world");
}

TEST_F(FieldTest, AVariableDropsOnlyOnAReferenceField)
{
    mType = KS::DragPayloads::kVariableRow;
    mKey = "score";
    mVariableId = 42;
    mDropStyle = WrappedTextField::kPlainDrop;
    DropOnField(3);
    EXPECT_EQ(mDrops, 0);
    EXPECT_EQ(mValue, "Hello world");
    // Nothing but the style changes between the two drops, so the refusal above comes from the
    // style and not from the payload.
    mDropStyle = WrappedTextField::kReferenceDrop;
    DropOnField(3);
    EXPECT_EQ(mDrops, 1);
    EXPECT_EQ(mValue.find("<var=\"score\">"), 0u);
}

TEST_F(FieldTest, ADragOverAClosedFieldOpensItUntilTheDragEnds)
{
    mDriver.PressAndMove(mDriver.WindowRect("Source").Min + ImVec2(30, 35), mFieldRect.Min + ImVec2(5, 5), 2);
    mDriver.Frame();
    EXPECT_TRUE(WrappedTextField::IsEditing("Line"));
    // This point lies outside both windows, which end at x = 400 and y = 500, so the release drops
    // on nothing and the field has to close by itself.
    mDriver.MouseMove(ImVec2(900, 600));
    mDriver.MouseUp();
    mDriver.Frames(4);
    EXPECT_FALSE(WrappedTextField::IsEditing("Line"));
    EXPECT_EQ(mDrops, 0);
}

TEST_F(FieldTest, OnCloseReportsAnEditWhenAnotherFieldOpens)
{
    mSecond = true;
    // Draws the second field once, so that mOtherRect holds its real place before it is clicked.
    mDriver.Frame();
    mDriver.Click(mFieldRect.GetCenter());
    mDriver.Frame();
    mDriver.Text("!");
    mDriver.Frame();
    // The typed character is not reported while the field stays open. Opening the other field
    // closes this one, and that gives the single report.
    EXPECT_EQ(mReports, 0);
    mDriver.Click(mOtherRect.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(mReports, 1);
    // Where the character landed depends on the caret the click set, so only its presence is
    // checked.
    EXPECT_NE(mValue.find('!'), std::string::npos);
}

TEST(EdgeScrollTest, TenPixelsFromTheBottomScrollsAtTwoHundredPixelsASecond)
{
    UITestDriver driver;
    float before = 0.0f;
    float after = 0.0f;
    driver.SetUI([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        ImGui::Begin("Long");
        // A hundred lines are far taller than the window's 200 pixels, which leaves room to scroll
        // down.
        for (int i = 0; i < 100; ++i)
            ImGui::Text("Line %d", i);
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        // Set inside the frame, after the driver's own input, so EdgeScroll sees the pointer 10
        // pixels above the inner bottom edge.
        ImGui::GetIO().MousePos = ImVec2(100, window->InnerRect.Max.y - 10);
        // Replaced on each frame, so it ends as the scroll before the last EdgeScroll call. The
        // difference is one step, though three frames ran.
        before = window->Scroll.y;
        KS::WrappedTextField::EdgeScroll(window);
        ImGui::End();
    });
    driver.Frames(3);
    ImGuiWindow* window = ImGui::FindWindowByName("Long");
    // The new position is read from the scroll target, which ImGui applies when the window next
    // begins.
    after = window->ScrollTarget.y;
    // One frame lasts 1/60 s, so 200 pixels a second make a step of about 3.33 pixels.
    EXPECT_NEAR(after - before, 200.0f / 60.0f, 0.01f);
}

TEST(WrappedTextFieldEnterMode, OnlyASingleLineEditorReportsAndOnlyOnEnter)
{
    UITestDriver driver;
    WrappedTextField::Reset();
    int lines = 4;
    int reports = 0;
    bool openNow = false;
    ImRect field;
    driver.SetUI([&] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("Editor");
        if (openNow)
            WrappedTextField::Open("Line", "text");
        // Makes Open run on a single frame, inside the window that holds the editor; the rounds
        // below ask for it again by setting the flag.
        openNow = false;
        std::string out;
        if (WrappedTextField::DrawEditor("Line", WrappedTextField::kOnEnter, 300.0f, lines, 0.0f, out))
            ++reports;
        field = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        ImGui::Button("Elsewhere");
        ImGui::End();
    });
    for (int editorLines : {4, 1}) {
        lines = editorLines;
        reports = 0;
        openNow = true;
        // The first frame opens the editor and the second gives it time to take the keyboard
        // before text is sent.
        driver.Frames(2);
        driver.Text("x");
        driver.Frame();
        driver.KeyDown(ImGuiKey_Enter);
        driver.Frame();
        driver.KeyUp(ImGuiKey_Enter);
        driver.Frame();
        // With four lines, neither the "x" nor Enter may report. With one line the count must be
        // exactly 1, so a report for the "x" as well would show up as 2.
        EXPECT_EQ(reports, editorLines > 1 ? 0 : 1) << editorLines << " lines";
    }
}

} // namespace
