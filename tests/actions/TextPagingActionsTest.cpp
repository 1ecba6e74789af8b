#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "actions/ActionSequence.h"
#include "actions/PaginateTextAction.h"
#include "actions/WaitForText.h"
#include "components/TextBoxRoot.h"
#include "core/Archive.h"
#include "input/InputManager.h"

namespace {

using KS::Handle;
using KS::TextComponent;

// A text box typing one character a frame in a player root whose frames run
// through Scene::RunFrame, and a sequence run for an owner object of the scene.
class TextPagingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mRoot.Write("Text Database.txt", "greet=Hi there\n");
        mFont = mRoot.LatinFont();
        ASSERT_TRUE(mFont.Valid() && mFont->Loaded()) << "fonts-dejavu-core provides DejaVu Sans";
        mBox = mRoot.AddTextBox(mFont, 24, {400.0f, 300.0f}, &mTarget);
        mTarget->GetName()->Set("Caption");
        mOwner = mRoot.Make<KS::GameObject>();
        mRoot.Scene().AddObject(mOwner);
        mSequence = mRoot.Make<KS::ActionSequence>();
    }

    void Run() const { mRoot.Monitor().RunAction(mSequence, "", mOwner, KS::kDebugTagClick); }
    KS::InputManager& Input() const { return *mRoot.Root().Get<KS::InputManager>(); }
    // One frame; the input of the frame is gone after it, as a host ends its frames.
    void RunFrame() const
    {
        mRoot.Scene().RunFrame();
        Input().EndFrame();
    }

    TextBoxRoot mRoot;
    Handle<KS::FontAsset> mFont;
    Handle<KS::GameObject> mTarget;
    Handle<KS::GameObject> mOwner;
    Handle<TextComponent> mBox;
    Handle<KS::ActionSequence> mSequence;
};

class WaitForTextTest : public TextPagingTest {
protected:
    void SetUp() override
    {
        TextPagingTest::SetUp();
        mWait = KS::HandleCast<KS::WaitForText>(mSequence->AddAction('ATWX'));
        ASSERT_TRUE(mWait.Valid());
        mWait->GetTarget()->SetValue(mTarget->GetIdentifier());
    }

    // The frame (1, 2, ...) after which the sequence was idle; 0 when it never was in frames.
    int FramesUntilIdle(int frames) const
    {
        for (int frame = 1; frame <= frames; ++frame) {
            RunFrame();
            if (mSequence->IsIdle()) {
                return frame;
            }
        }
        return 0;
    }

    Handle<KS::WaitForText> mWait;
};

// The typewriter runs after the actions of a frame, so the wait ends in the
// frame after the last glyph appeared; with typing off, in the frame after the
// page was first drawn.
TEST_F(WaitForTextTest, EndsInTheFrameAfterThePageIsTypedOut)
{
    struct Case {
        const char* name;
        const char* text;
        bool typeOut;
        int idleAfter;
    };
    const Case cases[] = {
        {"two glyphs typed one a frame", "Hi", true, 3},
        {"the space comes with the glyph before it", "H i", true, 3},
        {"a page ending in a clearing break ends the wait before it turns", "Hi<c>more", true, 3},
        {"typing off completes the page when first drawn", "Hi there", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mBox->SetTypeOut(c.typeOut);
        mBox->SetTextDynamic(c.text);
        Run();
        EXPECT_FALSE(mSequence->IsIdle());
        EXPECT_EQ(FramesUntilIdle(6), c.idleAfter);
        EXPECT_EQ(mBox->GetCurrentPage(), 0);
    }
}

TEST_F(WaitForTextTest, ATargetWithoutATextBoxEndsAtOnce)
{
    mBox->SetTextDynamic("Hi there");
    for (uint64_t target : {mOwner->GetIdentifier(), uint64_t(0), uint64_t(0x1234567)}) {
        mWait->GetTarget()->SetValue(target);
        Run();
        EXPECT_TRUE(mSequence->IsIdle()) << target;
    }
    EXPECT_TRUE(mWait->Blocking());
}

TEST_F(WaitForTextTest, TheEntryKeepsTheTargetAndTheSummaryNamesIt)
{
    Handle<KS::Archive> archive = mRoot.Make<KS::Archive>();
    const int32_t entry = mWait->Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(archive->GetChildType(-1, 0), 'ATWX');
    EXPECT_EQ(archive->GetLength(entry), 1u);
    EXPECT_EQ(archive->GetChildType(entry, 0), 'TARG');
    Handle<KS::WaitForText> copy = KS::HandleCast<KS::WaitForText>(mRoot.Make<KS::ActionSequence>()->AddAction('ATWX'));
    ASSERT_TRUE(copy.Valid());
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetTarget()->GetValue(), mTarget->GetIdentifier());
    EXPECT_STREQ(copy->GetSummary()->CString(), "Wait for Caption to finish typing.");

    // A missing tag reads as no object.
    Handle<KS::Archive> bare = mRoot.Make<KS::Archive>();
    const int32_t empty = bare->AddMarker('ATWX', -1);
    copy->Deserialize(bare, empty);
    EXPECT_EQ(copy->GetTarget()->GetValue(), 0u);
}

// How the player asks a waiting text box to go on.
enum class Ask { kClick, kSpace, kReturn };

class PaginateTextTest : public TextPagingTest {
protected:
    void SetUp() override
    {
        TextPagingTest::SetUp();
        mNext = mRoot.Make<KS::GameObject>();
        mRoot.Scene().AddObject(mNext);
        mPager = KS::HandleCast<KS::PaginateTextAction>(mSequence->AddAction('ATPG'));
        ASSERT_TRUE(mPager.Valid());
        mPager->ManualSetup(mTarget, mNext, true, false);
    }

    // Key and button events, as a host feeds them.
    void Feed(Ask ask, bool down) const
    {
        const uint64_t key = uint64_t(1) << (ask == Ask::kSpace ? KS::kKeySpace : KS::kKeyReturn);
        if (ask == Ask::kClick) {
            down ? Input().MouseDownEvent(0.0f, 0.0f, KS::kMouseLeft)
                 : Input().MouseUpEvent(0.0f, 0.0f, false, KS::kMouseLeft);
        } else {
            down ? Input().KeyDownEvent(key) : Input().KeyUpEvent(key);
        }
    }
    // A press in one frame, the release in the next.
    void AskAndFrame(Ask ask) const
    {
        Feed(ask, true);
        RunFrame();
        Feed(ask, false);
        RunFrame();
    }
    void RunFrames(int count) const
    {
        for (int i = 0; i < count; ++i) {
            RunFrame();
        }
    }
    bool NextShown() const { return mNext->GetEnabledFlag(); }

    Handle<KS::GameObject> mNext;
    Handle<KS::PaginateTextAction> mPager;
};

// Asking while the page types shows the rest and the click-to-continue
// object; asking again turns the page; asking after the last page ends.
TEST_F(PaginateTextTest, EachAskFinishesThePageTurnsItOrEnds)
{
    for (Ask ask : {Ask::kClick, Ask::kSpace, Ask::kReturn}) {
        SCOPED_TRACE(int(ask));
        mBox->SetTextDynamic("Hello<p>Go");
        Run();
        EXPECT_FALSE(NextShown());
        RunFrame();
        EXPECT_EQ(mBox->GetRevealedCount(), 1);
        AskAndFrame(ask);
        EXPECT_TRUE(mBox->CurrentPageComplete());
        EXPECT_EQ(mBox->GetRevealedCount(), 5);
        EXPECT_TRUE(NextShown());
        AskAndFrame(ask);
        EXPECT_EQ(mBox->GetCurrentPage(), 1);
        EXPECT_FALSE(NextShown());
        RunFrames(3);
        EXPECT_TRUE(mBox->AllTextShown());
        EXPECT_TRUE(NextShown());  // waiting at the last page
        EXPECT_FALSE(mSequence->IsIdle());
        AskAndFrame(ask);
        EXPECT_TRUE(mSequence->IsIdle());
    }
}

// The release that started the action does not count, and a page ending in a
// clearing break turns by itself once typed.
TEST_F(PaginateTextTest, TheStartingClickIsIgnoredAndClearingBreaksTurnByThemselves)
{
    mBox->SetTextDynamic("ab<c>cd");
    Feed(Ask::kClick, true);
    RunFrame();  // a
    Feed(Ask::kClick, false);
    Run();
    mPager->Update();  // still the frame of Run
    EXPECT_EQ(mBox->GetRevealedCount(), 1);
    EXPECT_FALSE(mBox->CurrentPageComplete());
    Input().EndFrame();
    RunFrame();  // b: typed out
    EXPECT_EQ(mBox->GetCurrentPage(), 0);
    RunFrame();  // the action sees the complete page and turns it
    EXPECT_EQ(mBox->GetCurrentPage(), 1);
    EXPECT_FALSE(NextShown());
}

// With block clicks the target is the only mouse receiver while the action
// runs; the listing goes when the action ends, when its target goes and
// when its sequence goes, so no click stays blocked.
TEST_F(PaginateTextTest, BlockedClicksComeBackHoweverTheActionEnds)
{
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"the last page clicked away",
         [this] {
             AskAndFrame(Ask::kClick);
             EXPECT_TRUE(mSequence->IsIdle());
         }},
        {"the target destroyed",
         [this] {
             mRoot.Scene().RemoveObject(mTarget);
             RunFrame();
         }},
        {"the sequence destroyed",
         [this] {
             mPager.Clear();
             mSequence.Clear();
             RunFrame();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        mPager->ManualSetup(mTarget, mNext, true, true);
        mBox->SetTextDynamic("Hi");
        Run();
        RunFrame();
        Feed(Ask::kClick, true);
        RunFrame();
        Feed(Ask::kClick, false);
        EXPECT_FALSE(Input().GetMouseButtonUp(0)) << "others see no release while it pages";
        EXPECT_TRUE(Input().GetMouseButtonUp(mTarget->GetIdentifier()));
        Input().EndFrame();
        c.end();
        Feed(Ask::kClick, true);
        RunFrame();
        Feed(Ask::kClick, false);
        EXPECT_TRUE(Input().GetMouseButtonUp(0));
        Input().EndFrame();
    }
}

// An action without a target lists nothing, so it cannot block clicks for good.
TEST_F(PaginateTextTest, WithoutATargetNoClickIsBlocked)
{
    mPager->ManualSetup(Handle<KS::GameObject>(), mNext, true, true);
    Run();
    Feed(Ask::kClick, true);
    RunFrame();
    Feed(Ask::kClick, false);
    EXPECT_TRUE(Input().GetMouseButtonUp(mOwner->GetIdentifier())) << "another object still sees the release";
    Input().EndFrame();
    EXPECT_TRUE(mSequence->IsIdle());
}

TEST_F(PaginateTextTest, TheEntryKeepsEverySettingAndOlderRecordsStillLoad)
{
    mPager->ManualSetup(mTarget, mNext, false, true);
    mPager->SetSetText(true);
    mPager->SetKey("greet");
    Handle<KS::Archive> archive = mRoot.Make<KS::Archive>();
    const int32_t entry = mPager->Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);
    std::vector<int32_t> tags;
    for (int32_t i = 0; i < archive->GetChildCount(entry); ++i) {
        tags.push_back(archive->GetChildType(entry, i));
    }
    EXPECT_EQ(tags, (std::vector<int32_t>{'WAIT', 'PTTB', 'PTST', 'PTTK', 'PTCC', 'PTMC'}));
    Handle<KS::PaginateTextAction> copy =
        KS::HandleCast<KS::PaginateTextAction>(mRoot.Make<KS::ActionSequence>()->AddAction('ATPG'));
    ASSERT_TRUE(copy.Valid());
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetTarget()->GetValue(), mTarget->GetIdentifier());
    EXPECT_EQ(copy->GetClickToContinue()->GetValue(), mNext->GetIdentifier());
    EXPECT_FALSE(copy->GetWait());
    EXPECT_TRUE(copy->GetBlockClicks());
    EXPECT_TRUE(copy->GetSetText());
    EXPECT_EQ(copy->GetKey(), "greet");
    EXPECT_STREQ(copy->GetSummary()->CString(), "Set Caption text to greet, and paginate");

    // Older files: a 32-byte record, "Set text" off and no key.
    uint8_t record[32] = {};
    const uint64_t target = mTarget->GetIdentifier();
    const uint64_t next = mNext->GetIdentifier();
    std::memcpy(record, &target, 8);
    record[8] = 1;
    std::memcpy(record + 16, &next, 8);
    record[24] = 0;
    Handle<KS::Archive> old = mRoot.Make<KS::Archive>();
    const int32_t oldEntry = old->Add('ATPG', -1, record, sizeof(record), true);
    copy->Deserialize(old, oldEntry);
    EXPECT_EQ(copy->GetTarget()->GetValue(), target);
    EXPECT_EQ(copy->GetClickToContinue()->GetValue(), next);
    EXPECT_TRUE(copy->GetWait());
    EXPECT_FALSE(copy->GetBlockClicks());
    EXPECT_FALSE(copy->GetSetText());
    EXPECT_TRUE(copy->GetKey().empty());
    EXPECT_STREQ(copy->GetSummary()->CString(), "Paginate Caption");
}

} // namespace
