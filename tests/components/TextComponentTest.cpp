/*
 * Checks a text box from the outside: what it holds when new, how it types its text out, when it
 * counts as changed, and how it is saved, loaded and edited through inspector cells. The fixture
 * builds a project with a two-key text database and one laid-out box, and the tests set a text on
 * a box and read the state back through its getters. Typing tests step with AdvanceCharacter or
 * jump with SnapToEndOfPage. Change stamps follow the frame count, so those tests move frames by
 * hand, and database changes reach a box only once the queued events are fired.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TextBoxRoot.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"
#include "data/TextKeyChangedEvent.h"

namespace {

using KS::Handle;
using KS::TextComponent;
using KS::Vector2;

class TextComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These two keys are the whole database: the key tests read them by name, and the
        // inspector test counts them as its two options.
        mRoot.Write("Text Database.txt", "greet=Hello there\nother=Other text\n");
        mFont = mRoot.LatinFont();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a box
        // without glyphs to measure.
        ASSERT_TRUE(mFont.Valid() && mFont->Loaded()) << "fonts-dejavu-core provides DejaVu Sans";
        mBox = mRoot.AddTextBox(mFont, 24, {400.0f, 300.0f}, &mObject);
    }

    Handle<KS::Archive> NewArchive() const { return mRoot.Make<KS::Archive>(); }
    // Moves the frame count but not the clock, so stamps change while no typing time passes.
    void AdvanceFrame() const { mRoot.Root().Get<KS::TimeManager>()->AdvanceFrameButNotTime(); }

    // Declared first so that it is destroyed last, after the handles below to objects it made.
    TextBoxRoot mRoot;
    Handle<KS::FontAsset> mFont;
    Handle<KS::GameObject> mObject;
    Handle<TextComponent> mBox;
};

TEST_F(TextComponentTest, ANewTextBoxHasItsDefaultsAndDrawsNothing)
{
    Handle<TextComponent> box = mRoot.Make<KS::GameObject>()->AddComponent<TextComponent>();
    EXPECT_EQ(box->GetFontSize(), 0);
    EXPECT_EQ(box->GetDefaultColor(), KS::Color::WHITE);
    EXPECT_TRUE(box->GetTypeOut());
    EXPECT_DOUBLE_EQ(box->GetKeystrokeDelay().Get(mRoot.Pool()), 0.1);
    EXPECT_DOUBLE_EQ(box->GetFadeTime().Get(mRoot.Pool()), 0.1);
    EXPECT_DOUBLE_EQ(box->GetKeySoundLevel().Get(mRoot.Pool()), 1.0);
    EXPECT_FLOAT_EQ(box->GetCursorBlinkDelay(), 0.4f);
    EXPECT_TRUE(box->ChangedSinceLastRender());
    // A font and a text are not enough: with the size still 0 nothing is laid out, so the box
    // counts as fully shown and there is no character to advance to.
    box->SetFont(mFont);
    box->SetTextDynamic("Hello");
    EXPECT_TRUE(box->GetCodePoints().empty());  // size 0
    EXPECT_TRUE(box->AllTextShown());
    EXPECT_TRUE(box->CurrentPageComplete());
    EXPECT_FALSE(box->AdvanceCharacter());
}

TEST_F(TextComponentTest, BoxSizeIsFlooredAndOnlyAMoveAboveTheToleranceReLaysOut)
{
    Handle<TextComponent> box = mRoot.AddTextBox(mFont, 24, {0.0f, 0.0f});
    struct Case {
        Vector2 requested;
        Vector2 stored;
        bool changed;
    };
    // The order matters, since each request is compared with the size stored by the case before.
    // The raw request is measured against the floored size: 100.2 by 50.1 against 100 by 50 gives
    // 0.04 + 0.01 = 0.05, which is ignored, while 100.4 gives 0.16 and counts as a change although
    // it floors to the same 100.
    const Case cases[] = {
        {{100.7f, 50.2f}, {100.0f, 50.0f}, true},
        {{100.2f, 50.1f}, {100.0f, 50.0f}, false},  // 0.05 squared
        {{100.4f, 50.0f}, {100.0f, 50.0f}, true},   // 0.16 squared
    };
    for (const Case& test : cases) {
        // A frame for each case keeps the change of one case from being taken for a change in the
        // next.
        AdvanceFrame();
        EXPECT_EQ(box->SetTextBoxSize(test.requested), test.changed) << test.requested.x;
        EXPECT_EQ(box->GetTextBoxSize(), test.stored);
        EXPECT_EQ(box->TextBoxChangedSinceLastRender(), test.changed) << test.requested.x;
        box->MarkAsRendered();
    }
}

TEST_F(TextComponentTest, TheTypewriterRevealsGlyphsWithTheWhitespaceAfterThem)
{
    mBox->SetTextDynamic("Hi there");
    std::vector<int32_t> positions;
    std::vector<int32_t> counts;
    while (mBox->AdvanceCharacter()) {
        positions.push_back(mBox->GetTypewriterPosition());
        counts.push_back(mBox->GetRevealedCount());
    }
    // The position counts stream entries and the revealed count only glyphs. The second step shows
    // "i" at index 1 and also passes the space at index 2, so the position goes from 1 to 3 while
    // the count goes from 1 to 2.
    EXPECT_EQ(positions, (std::vector<int32_t>{1, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(mBox->AllTextShown());
    EXPECT_TRUE(mBox->CurrentPageComplete());
}

TEST_F(TextComponentTest, WaitsAndDelaysSetTheTimerAndBoldGlyphsAreCounted)
{
    // The times below rest on this delay: after "a" the timer is 0.1 for the keystroke plus 0.5
    // for the wait.
    mBox->GetKeystrokeDelay() = KS::ValueReference(0.1);
    mBox->SetTextDynamic("a<wait 0.5>b<b><delay 0.25>cd</b>e");
    ASSERT_TRUE(mBox->AdvanceCharacter());  // a, then the wait's marker
    EXPECT_FLOAT_EQ(mBox->GetTypewriterTimer(), 0.6f);
    EXPECT_FLOAT_EQ(mBox->GetTypewriterStep(), 0.6f);
    ASSERT_TRUE(mBox->AdvanceCharacter());  // b, then the bold and delay markers
    // The new delay already holds for the pause before "c". The timer is replaced, not added to:
    // the 0.6 from the step before was never spent, yet 0.25 is left.
    EXPECT_FLOAT_EQ(mBox->GetTypewriterTimer(), 0.25f);
    EXPECT_EQ(mBox->GetRevealedBoldCount(), 0);
    ASSERT_TRUE(mBox->AdvanceCharacter());  // c
    ASSERT_TRUE(mBox->AdvanceCharacter());  // d, then </b>
    EXPECT_EQ(mBox->GetRevealedBoldCount(), 2);
    // The closing bold tag leaves the delay at 0.25, so 0.05 still leaves 0.2 to wait, and the
    // next 0.5 runs past the end.
    EXPECT_FALSE(mBox->AdvanceTypewriterTime(0.05f));
    EXPECT_TRUE(mBox->AdvanceTypewriterTime(0.5f));
    ASSERT_TRUE(mBox->AdvanceCharacter());  // e
    EXPECT_EQ(mBox->GetRevealedCount(), 5);
    EXPECT_EQ(mBox->GetRevealedBoldCount(), 2);
    EXPECT_FALSE(mBox->AdvanceCharacter());
}

TEST_F(TextComponentTest, PagesAreTypedOneAtATime)
{
    mBox->SetTextDynamic("ab<p>cd<c>ef");
    ASSERT_EQ(mBox->GetPageCount(), 3);
    mBox->SnapToEndOfPage();
    EXPECT_TRUE(mBox->CurrentPageComplete());
    EXPECT_FALSE(mBox->AllTextShown());
    // This page ended at a "p" tag, which does not ask for the next page by itself.
    EXPECT_FALSE(mBox->ShouldSkipToNextPage());
    EXPECT_EQ(mBox->GetRevealedCount(), 2);
    EXPECT_FALSE(mBox->AdvanceCharacter());  // nothing more on this page

    const int32_t position = mBox->GetTypewriterPosition();
    mBox->SetPage(1);
    // The position runs through the whole stream and stays where the first page ended, while the
    // revealed count starts again for each page.
    EXPECT_EQ(mBox->GetTypewriterPosition(), position);
    EXPECT_EQ(mBox->GetRevealedCount(), 0);
    mBox->SnapToEndOfPage();
    EXPECT_TRUE(mBox->ShouldSkipToNextPage());  // ended at a "c" tag
    mBox->SetPage(2);
    mBox->SnapToEndOfPage();
    EXPECT_TRUE(mBox->AllTextShown());

    mBox->ResetTypewriter();
    EXPECT_EQ(mBox->GetCurrentPage(), 0);
    EXPECT_EQ(mBox->GetTypewriterPosition(), 0);
}

TEST_F(TextComponentTest, ChangeStampsFollowEditsAndRenders)
{
    // The render has to fall in a later frame than the changes made in SetUp, or the box would
    // still count as changed. The stamp of 3 expected below also depends on how many frames are
    // advanced here.
    AdvanceFrame();
    AdvanceFrame();
    mBox->MarkAsRendered();
    EXPECT_FALSE(mBox->ChangedSinceLastRender());
    mBox->SetDefaultColor(KS::Color::WHITE);  // the same colour
    EXPECT_FALSE(mBox->ChangedSinceLastRender());
    mBox->SetDefaultColor(KS::Color::BLACK);
    EXPECT_TRUE(mBox->ChangedSinceLastRender());  // in the same frame as the render
    EXPECT_EQ(mBox->GetChangedStamp(), 3);
    // Rendered in the frame of the change: still changed until a later frame's render.
    mBox->MarkAsRendered();
    EXPECT_TRUE(mBox->ChangedSinceLastRender());
    AdvanceFrame();
    mBox->MarkAsRendered();
    // Page 0 is already the current page, so setting it again leaves no change.
    mBox->SetPage(0);
    EXPECT_FALSE(mBox->ChangedSinceLastRender());
}

TEST_F(TextComponentTest, KeysAreReadAgainWhenTheirDatabaseChanges)
{
    mBox->SetTextKey("greet");
    EXPECT_EQ(mBox->GetText(), "Hello there");
    // Fired before the snap, because an event still in the queue would read the key again later
    // and could undo the reveal checked below.
    mRoot.FireEvents();  // the database's load
    mBox->SnapToEndOfPage();

    mRoot.Database().SetText("other", "Changed");
    KS::TextKeyChangedEvent::Queue(mRoot.Pool(), "other");
    mRoot.FireEvents();
    EXPECT_EQ(mBox->GetText(), "Hello there");  // another key changed
    // Still fully shown, so the event for the other key did not restart the typewriter.
    EXPECT_TRUE(mBox->AllTextShown());

    mRoot.Database().SetText("greet", "Bonjour");
    // A null key stands for a change to the whole database, so the box reads "greet" again and
    // types it from the start.
    KS::TextKeyChangedEvent::Queue(mRoot.Pool(), nullptr);
    mRoot.FireEvents();
    EXPECT_EQ(mBox->GetText(), "Bonjour");
    EXPECT_EQ(mBox->GetTypewriterPosition(), 0);

    // A literal text has no key to read: a database change leaves it shown.
    mBox->SetTextDynamic("Typed by the player");
    KS::TextKeyChangedEvent::Queue(mRoot.Pool(), nullptr);
    mRoot.FireEvents();
    EXPECT_EQ(mBox->GetText(), "Typed by the player");
    EXPECT_EQ(mBox->GetTextKey(), "");
    // A key that is not in the database gives an empty text, unlike a "ref" tag, which shows the
    // unknown name itself.
    mBox->SetTextKey("missing");
    EXPECT_EQ(mBox->GetText(), "");
}

TEST_F(TextComponentTest, TheTaggedEntryKeepsEverySetting)
{
    mBox->SetJustification(TextComponent::kRight);
    mBox->SetVerticalAlignment(TextComponent::kBottom);
    mBox->SetPadding(3.5f);
    mBox->SetShrinkToFit(true);
    mBox->SetMinimumFontSize(9);
    mBox->SetDefaultColor(KS::Color{0.25f, 0.5f, 0.75f, 1.0f});
    // The new value differs from the default of 0.1, so a delay lost on the way would show in the
    // copy.
    mBox->GetKeystrokeDelay() = KS::ValueReference(0.03);
    mBox->GetLegacyOutline().outline = true;
    mBox->GetLegacyOutline().outlineWidth = 4.0f;
    mBox->SetTextKey("greet");

    Handle<KS::Archive> archive = NewArchive();
    const int32_t entry = mBox->Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(archive->FindChildIDByType('SHDW', entry), -1);  // written only when set
    Handle<TextComponent> copy = mRoot.Make<KS::GameObject>()->AddComponent<TextComponent>();
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetFontSize(), 24);
    EXPECT_EQ(copy->GetTextBoxSize(), (Vector2{400.0f, 300.0f}));
    EXPECT_EQ(copy->GetJustification(), TextComponent::kRight);
    EXPECT_EQ(copy->GetVerticalAlignment(), TextComponent::kBottom);
    EXPECT_FLOAT_EQ(copy->GetPadding(), 3.5f);
    EXPECT_TRUE(copy->GetShrinkToFit());
    EXPECT_EQ(copy->GetMinimumFontSize(), 9);
    EXPECT_EQ(copy->GetDefaultColor(), (KS::Color{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_DOUBLE_EQ(copy->GetKeystrokeDelay().Get(mRoot.Pool()), 0.03);
    EXPECT_TRUE(copy->GetLegacyOutline().outline);
    EXPECT_FLOAT_EQ(copy->GetLegacyOutline().outlineWidth, 4.0f);
    EXPECT_FALSE(copy->GetLegacyOutline().shadow);
    EXPECT_TRUE(copy->GetFont().Equal(mFont));
    EXPECT_EQ(copy->GetTextKey(), "greet");
    EXPECT_EQ(copy->GetText(), "Hello there");
    // Equal code points show that Deserialize also laid the text out, not just restored the
    // fields.
    EXPECT_EQ(copy->GetCodePoints(), mBox->GetCodePoints());
}

// A field at the value its missing child reads as writes none: a new box
// says its size, box, that it types out and how fast, its colour, its fade
// time, font, key and key sound, and nothing of what it leaves at zero.
TEST_F(TextComponentTest, ANewTextBoxWritesOnlyTheFieldsWhoseMissingEntriesReadOtherwise)
{
    Handle<KS::Archive> archive = NewArchive();
    const int32_t entry = mBox->Serialize(archive, -1, false);
    std::vector<int32_t> tags;
    for (const int32_t child : archive->GetChildren(entry)) {
        tags.push_back(archive->GetType(child));
    }
    // The vectors are compared in order, so this also fixes the order in which Serialize writes
    // the children.
    EXPECT_EQ(tags, (std::vector<int32_t>{'SIZE', 'TBOX', 'ANIM', 'SPED', 'COLR', 'FSPD', 'TXFP', 'TXST', 'TXKS'}));
}

TEST_F(TextComponentTest, OlderEntriesKeepTheirSettingsInAnEightyEightByteRecord)
{
    // Bytes not set below stay zero, so the shadow of an unset field never depends on what was in
    // memory.
    uint8_t record[88] = {};
    const int32_t size = 30;
    const float box[2] = {200.0f, 100.0f};
    const KS::ValueReference::Info delay = KS::ValueReference::Info::Constant(0.2);
    const KS::Color colour{1.0f, 0.0f, 0.5f, 1.0f};
    const KS::ValueReference::Info fade = KS::ValueReference::Info::Constant(0.7);
    std::memcpy(record, &size, 4);
    std::memcpy(record + 4, box, 8);
    record[16] = 0;  // type out off
    std::memcpy(record + 32, &delay, 16);
    std::memcpy(record + 48, &colour, 16);
    record[64] = 1;
    // The last field: 72 + 16 = 88, so a record of 87 bytes cuts off its final byte.
    std::memcpy(record + 72, &fade, 16);
    struct Case {
        size_t length;
        bool applied;
    };
    // A short record is refused as a whole. The size in bytes 0 to 3 is there at both lengths, yet
    // at 87 it stays 0 and every setting keeps its default.
    for (const Case& test : {Case{88, true}, Case{87, false}}) {
        Handle<KS::Archive> archive = NewArchive();
        const int32_t entry = archive->Add('TEXT', -1, record, test.length, true);
        // The key is a child of its own and is read whatever the record's length. Its 6 bytes are
        // five letters and the closing zero.
        archive->Add('TXST', entry, "greet", 6, true);
        Handle<TextComponent> box = mRoot.Make<KS::GameObject>()->AddComponent<TextComponent>();
        box->Deserialize(archive, entry);
        EXPECT_EQ(box->GetFontSize(), test.applied ? 30 : 0) << test.length;
        EXPECT_EQ(box->GetTextBoxSize(), test.applied ? (Vector2{200.0f, 100.0f}) : Vector2{}) << test.length;
        EXPECT_EQ(box->GetTypeOut(), !test.applied) << test.length;
        EXPECT_DOUBLE_EQ(box->GetKeystrokeDelay().Get(mRoot.Pool()), test.applied ? 0.2 : 0.1) << test.length;
        EXPECT_EQ(box->GetDefaultColor(), test.applied ? colour : KS::Color::WHITE) << test.length;
        EXPECT_EQ(box->GetFadeIn(), test.applied) << test.length;
        EXPECT_DOUBLE_EQ(box->GetFadeTime().Get(mRoot.Pool()), test.applied ? 0.7 : 0.1) << test.length;
        EXPECT_EQ(box->GetTextKey(), "greet");
    }
}

TEST_F(TextComponentTest, InspectorCellsEditTheBoxAndTheDatabaseEntry)
{
    mBox->SetTextKey("greet");
    KS::FieldInstance* cells = mBox->GetInfo(false);
    ASSERT_NE(cells, nullptr);
    const KS::StructDescription* description = mBox->Describe();
    // The cells are reached by fixed index, so a field added or moved in the description means
    // changing the numbers used here.
    ASSERT_EQ(description->fieldCount, 21);
    const int32_t keyCell = 19;
    ASSERT_EQ(description->fields[keyCell].optionCount, 2);
    // The key cell holds an index into the options, not the key's text.
    EXPECT_STREQ(description->fields[keyCell].options[cells[keyCell].value.intValue], "greet");
    EXPECT_STREQ(cells[20].value.text, "Hello there");
    EXPECT_STREQ(cells[0].value.text, "Fonts/DejaVuSans.ttf");
    EXPECT_EQ(cells[10].pickerKind, 2u);

    // Editing the text of the shown key rewrites the entry.
    cells[20].value.text = "Hi again";
    cells[1].value.intValue = 30;
    mBox->UpdateInfo(cells);
    EXPECT_STREQ(mRoot.Database().GetText("greet"), "Hi again");
    EXPECT_EQ(mBox->GetText(), "Hi again");
    EXPECT_EQ(mBox->GetFontSize(), 30);

    // Choosing another key with a text stores only the key.
    cells = mBox->GetInfo(false);
    cells[19].value.intValue = 1;
    // This text was shown for the previous key, so it is dropped when the key changes, and "other"
    // keeps its own entry.
    cells[20].value.text = "ignored";
    mBox->UpdateInfo(cells);
    EXPECT_EQ(mBox->GetTextKey(), "other");
    EXPECT_EQ(mBox->GetText(), "Other text");
}

} // namespace
