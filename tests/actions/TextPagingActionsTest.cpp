#include <gtest/gtest.h>

#include "actions/ActionSequence.h"
#include "actions/WaitForText.h"
#include "components/TextBoxRoot.h"
#include "core/Archive.h"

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
    void RunFrame() const { mRoot.Scene().RunFrame(); }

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

} // namespace
