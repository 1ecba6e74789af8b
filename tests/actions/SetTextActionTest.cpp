/*
 * Checks two actions that change the text a player sees: one shows a database key's text in a
 * target's text box, the other switches the current text database. Each fixture writes its
 * database files before it makes its action; the tests then set the action's fields, run it and
 * read the box or the current database. The first action runs through a sequence and the monitor,
 * the second by a direct call to Run. Inspector edits follow a fixed path: GetInfo fills cells,
 * the test changes them, and UpdateInfo applies them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "actions/ActionSequence.h"
#include "actions/SetTextAction.h"
#include "actions/SetTextDatabaseAction.h"
#include "assets/SoundAsset.h"
#include "components/TextBoxRoot.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"

namespace {

using KS::Handle;
using KS::SetTextAction;
using KS::SetTextDatabaseAction;
using KS::TextComponent;

// Holds one action aimed at mTarget, which carries the text box, while mOwner is the object the
// sequence runs on. Keeping the two apart shows that the text goes to the action's target and not
// to the object that runs it.
class SetTextActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mRoot.Write("Text Database.txt", "greet=Hello there\npointer=greet\nvoiced=<p vo=Voice/hi.wav>Hi\n");
        // The bytes need not be playable, because the test that uses this file checks only the
        // path of the preloaded asset.
        mRoot.Write("Voice/hi.wav", "not really a sound");
        mFont = mRoot.LatinFont();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with an
        // invalid font.
        ASSERT_TRUE(mFont.Valid() && mFont->Loaded()) << "fonts-dejavu-core provides DejaVu Sans";
        mBox = mRoot.AddTextBox(mFont, 24, {400.0f, 300.0f}, &mTarget);
        mOwner = mRoot.Make<KS::GameObject>();
        mRoot.Scene().AddObject(mOwner);
        mSequence = mRoot.Make<KS::ActionSequence>();
        mAction = KS::HandleCast<SetTextAction>(mSequence->AddAction('ATST'));
        ASSERT_TRUE(mAction.Valid());
        mAction->GetTarget()->SetValue(mTarget->GetIdentifier());
        mTarget->GetName()->Set("Caption");
    }

    void Run() const { mRoot.Monitor().RunAction(mSequence, "", mOwner, KS::kDebugTagClick); }

    TextBoxRoot mRoot;
    Handle<KS::FontAsset> mFont;
    Handle<KS::GameObject> mTarget;
    Handle<KS::GameObject> mOwner;
    Handle<TextComponent> mBox;
    Handle<KS::ActionSequence> mSequence;
    Handle<SetTextAction> mAction;
};

TEST_F(SetTextActionTest, ShowsTheKeysTextFromItsFirstPage)
{
    struct Case {
        const char* key;
        const char* shown;
    };
    // "text:pointer" takes two lookups: pointer holds "greet", and greet holds "Hello there". A
    // missing key must blank the box, not leave the old text.
    const Case cases[] = {
        {"greet", "Hello there"},
        {"text:pointer", "Hello there"},  // the entry names the key to show
        {"missing", ""},
    };
    for (const Case& test : cases) {
        // Each round starts from other text, typed to its end. Otherwise the second case would
        // pass on the "Hello there" left by the first, and position 0 would not show that typing
        // restarted.
        mBox->SetTextDynamic("something else");
        mBox->SnapToEndOfPage();
        mAction->SetKey(test.key);
        Run();
        EXPECT_EQ(mBox->GetText(), test.shown) << test.key;
        EXPECT_EQ(mBox->GetTypewriterPosition(), 0) << test.key;
    }
    // The key is still the loop's last one, "missing", so reordering the cases changes this
    // string. The summary ends with a space.
    EXPECT_STREQ(mAction->GetSummary()->CString(), "Set Caption text to missing ");
}

TEST_F(SetTextActionTest, WaitingLastsUntilTheBoxHasTypedEverything)
{
    mAction->SetKey("greet");
    mAction->SetWait(true);
    Run();
    EXPECT_TRUE(mAction->Blocking());
    EXPECT_FALSE(mAction->Complete());
    // The test plays no frames, so snapping is what brings the typing to its end.
    mBox->SnapToEndOfPage();
    EXPECT_TRUE(mAction->Complete());

    // A target without a text box completes at once.
    mAction->GetTarget()->SetValue(mOwner->GetIdentifier());
    EXPECT_TRUE(mAction->Complete());
}

TEST_F(SetTextActionTest, TheEntryIsAPackedRecordWithTheKeyAndPreloadsWhatTheTextNames)
{
    mAction->SetKey("voiced");
    mAction->SetWait(true);
    Handle<KS::Archive> archive = mRoot.Make<KS::Archive>();
    const int32_t entry = mAction->Serialize(archive, -1, false);
    // The record holds the target's identifier in bytes 0 to 7 and the wait flag in byte 8. The
    // key is not in it but in a child entry of type 'STTI'.
    ASSERT_EQ(archive->GetLength(entry), 16u);
    const auto* record = static_cast<const uint8_t*>(archive->Get(entry));
    uint64_t target = 0;
    // Copying the bytes avoids reading a uint64_t through a pointer that may not be aligned for
    // it.
    std::memcpy(&target, record, 8);
    EXPECT_EQ(target, mTarget->GetIdentifier());
    EXPECT_EQ(record[8], 1);
    EXPECT_STREQ(static_cast<const char*>(archive->Get(archive->FindChildIDByType('STTI', entry))), "voiced");

    Handle<SetTextAction> copy = mRoot.Make<SetTextAction>();
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetKey(), "voiced");
    EXPECT_TRUE(copy->Blocking());
    EXPECT_EQ(copy->GetTarget()->GetValue(), mTarget->GetIdentifier());
    // The copy was never run, so reading the entry is enough to find the sound named in the text
    // of "voiced".
    ASSERT_EQ(copy->GetPreloadedAssets().size(), 1u);
    EXPECT_STREQ(copy->GetPreloadedAssets()[0]->GetPath(), "Voice/hi.wav");

    // An empty key writes no child; an eight-byte record gives the target alone.
    Handle<KS::Archive> older = mRoot.Make<KS::Archive>();
    // Reuses the first eight bytes of the full record, which cuts it off just before the wait
    // flag. The flag must then read as false.
    const int32_t shortEntry = older->Add('ATST', -1, record, 8, true);
    Handle<SetTextAction> fromShort = mRoot.Make<SetTextAction>();
    fromShort->Deserialize(older, shortEntry);
    EXPECT_EQ(fromShort->GetTarget()->GetValue(), mTarget->GetIdentifier());
    EXPECT_FALSE(fromShort->Blocking());
    EXPECT_EQ(fromShort->GetKey(), "");
    EXPECT_EQ(older->FindChildIDByType('STTI', fromShort->Serialize(older, -1, false)), -1);
}

TEST_F(SetTextActionTest, EditingTheTextFieldRewritesTheDatabaseEntry)
{
    mAction->SetKey("greet");
    KS::FieldInstance* cells = mAction->GetInfo(false);
    ASSERT_NE(cells, nullptr);
    EXPECT_STREQ(cells[3].value.text, "Hello there");
    // The database has three keys, greet, pointer and voiced, so the key field offers at least
    // three options.
    EXPECT_GE(mAction->Describe()->fields[2].optionCount, 3);
    cells[3].value.text = "Good morning";
    mAction->UpdateInfo(cells);
    EXPECT_STREQ(mRoot.Database().GetText("greet"), "Good morning");

    // A new key and a text in one edit store only the key.
    cells = mAction->GetInfo(false);
    cells[2].value.text = "pointer";
    cells[3].value.text = "ignored";
    mAction->UpdateInfo(cells);
    EXPECT_EQ(mAction->GetKey(), "pointer");
    // The entry keeps its raw value "greet". If the text were stored too, choosing another key
    // would overwrite that key's entry with text typed for the old one.
    EXPECT_STREQ(mRoot.Database().GetText("pointer"), "greet");
}

class SetTextDatabaseActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The keys are spread so that a lookup tells which databases are stacked: greet is in
        // Default and French, base in Default alone, pirate in Pirate alone.
        mRoot.Write("Text Database.txt", "greet=Hello\nbase=from Default\n");
        mRoot.Write("Text Database (French).txt", "greet=Bonjour\nfrench=from French\n");
        mRoot.Write("Text Database (Pirate).txt", "pirate=from Pirate\n");
        mAction = mRoot.Make<SetTextDatabaseAction>();
    }

    // Asks for the current database on each call, so it follows every switch. The std::string
    // makes EXPECT_EQ compare characters, not pointers.
    std::string Text(const char* key) const { return mRoot.Texts().GetCurrentTextDatabase()->GetText(key); }
    void RunWith(const char* name, int32_t type) const
    {
        mAction->SetDatabaseName(name);
        mAction->SetSetType(type);
        mAction->Run();
        EXPECT_TRUE(mAction->Complete());
    }

    TextBoxRoot mRoot;
    Handle<SetTextDatabaseAction> mAction;
};

TEST_F(SetTextDatabaseActionTest, PushedDatabasesStackWithTheirFallbacks)
{
    RunWith("French", SetTextDatabaseAction::kPush);
    RunWith("Pirate", SetTextDatabaseAction::kPush);
    EXPECT_STREQ(mRoot.Texts().GetCurrentTextDatabaseName(), "Pirate");
    // The stack is now Pirate over French over Default. "greet" is not in Pirate, so French
    // answers before Default's "Hello" is reached; "base" falls through both.
    EXPECT_EQ(Text("pirate"), "from Pirate");
    EXPECT_EQ(Text("greet"), "Bonjour");  // from French, under it
    EXPECT_EQ(Text("base"), "from Default");

    // Setting goes back to "Default" first: French no longer lies below.
    RunWith("Pirate", SetTextDatabaseAction::kSet);
    EXPECT_EQ(Text("greet"), "Hello");
    RunWith("Default", SetTextDatabaseAction::kSet);
    EXPECT_STREQ(mRoot.Texts().GetCurrentTextDatabaseName(), "Default");
    // The action must still complete, which RunWith checks, or a sequence holding such a value
    // would stall.
    RunWith("French", 7);  // an unknown set type does nothing
    EXPECT_STREQ(mRoot.Texts().GetCurrentTextDatabaseName(), "Default");
    EXPECT_STREQ(mAction->GetSummary()->CString(), "Set text database to 'French', using action 7");
}

TEST_F(SetTextDatabaseActionTest, ShownTextBoxesFollowTheSwitch)
{
    Handle<TextComponent> box = mRoot.AddTextBox(mRoot.LatinFont(), 24, {400.0f, 300.0f});
    // The box is given a key, not fixed text, so it can show another database's entry after a
    // switch.
    box->SetTextKey("greet");
    mRoot.FireEvents();
    RunWith("French", SetTextDatabaseAction::kSet);
    mRoot.FireEvents();
    EXPECT_EQ(box->GetText(), "Bonjour");
}

TEST_F(SetTextDatabaseActionTest, TheInspectorChoosesALoadedDatabaseByIndex)
{
    mRoot.Texts().LoadTextDatabase("French");
    mAction->SetDatabaseName("Pirate");  // not loaded: no selection, still set by name
    KS::FieldInstance* cells = mAction->GetInfo(false);
    EXPECT_EQ(cells[0].value.intValue, -1);
    ASSERT_EQ(mAction->Describe()->fields[0].optionCount, 2);
    EXPECT_STREQ(mAction->Describe()->fields[0].options[1], "French");
    RunWith("Pirate", SetTextDatabaseAction::kSet);
    EXPECT_STREQ(mRoot.Texts().GetCurrentTextDatabaseName(), "Pirate");

    struct Case {
        int32_t index;
        const char* name;
    };
    // Index 1 is French. Index 9 lies past the options and -2 below the "no selection" value -1;
    // both fall back to "Default".
    for (const Case& test : {Case{1, "French"}, Case{9, "Default"}, Case{-2, "Default"}}) {
        cells = mAction->GetInfo(false);
        cells[0].value.intValue = test.index;
        cells[1].value.intValue = SetTextDatabaseAction::kPush;
        mAction->UpdateInfo(cells);
        EXPECT_EQ(mAction->GetDatabaseName(), test.name) << test.index;
        EXPECT_EQ(mAction->GetSetType(), SetTextDatabaseAction::kPush);
    }

    // Stored and read back; a bare entry reads as setting "Default".
    Handle<KS::Archive> archive = mRoot.Make<KS::Archive>();
    mAction->SetDatabaseName("French");
    const int32_t entry = mAction->Serialize(archive, -1, false);
    Handle<SetTextDatabaseAction> copy = mRoot.Make<SetTextDatabaseAction>();
    copy->SetDatabaseName("x");
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetDatabaseName(), "French");
    EXPECT_EQ(copy->GetSetType(), SetTextDatabaseAction::kPush);
    // The copy still holds "French" and kPush from the previous read, so the checks below show
    // that Deserialize resets both values when the entry lacks them.
    const int32_t bare = archive->Add('ATDB', -1, "", 1, true);
    copy->Deserialize(archive, bare);
    EXPECT_EQ(copy->GetDatabaseName(), "Default");
    EXPECT_EQ(copy->GetSetType(), SetTextDatabaseAction::kSet);
}

} // namespace
