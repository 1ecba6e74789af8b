/*
 * Builds action sequences in a test scene, writes them into archives and reads them back,
 * comparing entry types, payload bytes and counts. The helpers flatten an entry's children into
 * type and byte pairs, so a whole layout compares in one expectation. Some tests begin with
 * actions and check the bytes written, while others assemble entries by hand to reach short
 * counts, unknown types or very deep nesting. The scene supplies the sequences, archives, pool and
 * monitor that a test works with, and the last test calls the setting readers and writers
 * directly, without a sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/ActionArchive.h"
#include "actions/ActionTestSupport.h"
#include "actions/NotesAction.h"
#include "actions/WaitAction.h"
#include "core/ByteOrder.h"
#include "data/ListReference.h"
#include "online/PackageBuilder.h"

// The 'ATSQ' form of sequences and the entries of the actions built so far.
namespace {

using ActionTest::ActionScene;
using ActionTest::BranchAction;
using KS::ActionSequence;
using KS::Archive;
using KS::Handle;

// An entry without a payload gives an empty vector, so it compares equal to {} and no pointer
// range is formed from null.
std::vector<uint8_t> PayloadOf(const Archive& archive, int32_t entry)
{
    const auto* bytes = static_cast<const uint8_t*>(archive.Get(entry));
    return bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + archive.GetLength(entry)) : std::vector<uint8_t>();
}

// Takes the highest byte first, with shifts of 24, 16, 8 and 0, so the constant 'ATWT' comes back
// as the text "ATWT" and a failed comparison prints readable names.
std::string TypeName(int32_t type)
{
    std::string name(4, ' ');
    for (int i = 0; i < 4; ++i) {
        name[size_t(i)] = char(uint32_t(type) >> (24 - 8 * i));
    }
    return name;
}

// Each child of entry as its type and payload bytes.
std::vector<std::pair<std::string, std::vector<uint8_t>>> ChildrenOf(const Archive& archive, int32_t entry)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> children;
    // Covers direct children only, in archive order; a grandchild such as 'NTID' needs a second
    // call with its parent's entry.
    for (int32_t i = 0; i < archive.GetChildCount(entry); ++i) {
        children.emplace_back(TypeName(archive.GetChildType(entry, i)), PayloadOf(archive, archive.GetChildID(entry, i)));
    }
    return children;
}

// The + 1 takes in the terminating zero, which text payloads store too: "hi" is three bytes.
std::vector<uint8_t> Bytes(const char* text)
{
    return std::vector<uint8_t>(text, text + std::strlen(text) + 1);
}

TEST(ActionArchiveTest, ASequenceIsItsCountThenEachActionThenOneEnabledBytePerRecord)
{
    ActionScene scene;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    KS::HandleCast<KS::WaitAction>(sequence->AddAction('ATWT'))->SetSeconds(KS::ValueReference(2.0));
    KS::HandleCast<KS::NotesAction>(sequence->AddAction('NTSA'))->UpdateNotes("hi");
    sequence->AddAction('SACH');
    sequence->AddAction('DBBK');
    // Indices count from 0, so this switches off the notes action, and the second 'ACID' byte
    // below is the one that is 0.
    sequence->SetEnabled(1, false);
    Handle<Archive> archive = scene.Make<Archive>();
    // A parent of -1 places the entry at the top level of the archive, which is why -1 is then
    // seen to have one child.
    const int32_t entry = sequence->Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(archive->GetChildCount(-1), 1);
    // The payload is the number of records as a 32-bit little-endian integer, here 4.
    EXPECT_EQ(PayloadOf(*archive, entry), (std::vector<uint8_t>{4, 0, 0, 0}));

    // A constant number takes 16 bytes: the first eight stay zero here and the double sits at
    // offset 8. For 2.0 the exponent field is 1024, one above the bias of 1023, and the fraction
    // is zero, giving the bits 0x4000000000000000.
    std::vector<uint8_t> wait(16, 0);
    KS::StoreLittleEndian64(wait.data() + 8, 0x4000000000000000ull);  // 2.0
    // Flags are not stored beside their actions. All four actions come first and the flags follow
    // in the same order, so the flag of the action at child i is at child 4 + i.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> expected = {
        {"ATWT", wait}, {"NTSA", {0}}, {"SACH", {0}}, {"DBBK", {0}},
        {"ACID", {1}},  {"ACID", {0}}, {"ACID", {1}}, {"ACID", {1}},
    };
    EXPECT_EQ(ChildrenOf(*archive, entry), expected);
    // The 'NTSA' entry itself holds just one zero byte; its text lies one level deeper, in a child
    // of its own.
    EXPECT_EQ(ChildrenOf(*archive, archive->GetChildID(entry, 1)),
              (std::vector<std::pair<std::string, std::vector<uint8_t>>>{{"NTID", Bytes("hi")}}));

    // Read back from the encoded file: the same records, and written again the same bytes.
    Handle<Archive> file = scene.Make<Archive>();
    // The sequence is looked up by type from the top level, because entry is an ID handed out by
    // the first archive, not by this decoded one.
    ASSERT_TRUE(file->DecodeBuffer(archive->Encode()));
    Handle<ActionSequence> loaded = scene.MakeSequence();
    loaded->Deserialize(file, file->FindChildIDByType('ATSQ', -1));
    ASSERT_EQ(loaded->GetActionCount(), 4);
    EXPECT_FALSE(loaded->GetRecord(1)->enabled);
    EXPECT_STREQ(loaded->GetAction(0)->GetSummary()->CString(), "Wait 2 seconds");
    EXPECT_STREQ(loaded->GetAction(1)->GetSummary()->CString(), "hi");
    Handle<Archive> again = scene.Make<Archive>();
    loaded->Serialize(again, -1, false);
    const KS::ByteBuffer first = archive->Encode();
    const KS::ByteBuffer second = again->Encode();
    // The sizes must match before memcmp, which reads first.Size() bytes from both buffers.
    ASSERT_EQ(first.Size(), second.Size());
    EXPECT_EQ(std::memcmp(first.Data(), second.Data(), first.Size()), 0);
}

// Hand-made 'ATSQ' entries as older or damaged files hold them.
TEST(ActionArchiveTest, ReadingTakesOnlyWhatTheEntryHolds)
{
    struct Child {
        int32_t type;
        std::vector<uint8_t> payload;
    };
    // The count is kept as raw bytes, not as a number, so a case can leave it out, cut it short or
    // make it negative. The last two fields are what the sequence must hold after reading.
    struct Case {
        const char* name;
        std::vector<uint8_t> count;
        std::vector<Child> children;
        std::vector<int32_t> types;
        std::vector<bool> enabled;
    };
    const std::vector<uint8_t> marker = {0};
    // In the unknown type case the count of 3 covers 'ATCO', 'ZZZZ' and 'SACH', but only two
    // records are made. The flags 0, 1, 0 are then dealt out to those records, so 'SACH' takes the
    // second flag and the third finds no record. Where flags are absent or empty, a record stays
    // enabled. Four 0xFF bytes read as -1 and give no actions.
    const Case cases[] = {
        {"two records, the first disabled", {2, 0, 0, 0},
         {{'SACH', marker}, {'DBBK', marker}, {'ACID', {0}}, {'ACID', {1}}},
         {'SACH', 'DBBK'}, {false, true}},
        {"no payload: empty", {}, {{'SACH', marker}, {'ACID', {0}}}, {}, {}},
        {"a short count: empty", {1, 0}, {{'SACH', marker}}, {}, {}},
        {"an unknown type is skipped; flags go by position among the records made", {3, 0, 0, 0},
         {{'ATCO', marker}, {'ZZZZ', marker}, {'SACH', marker}, {'ACID', {0}}, {'ACID', {1}}, {'ACID', {0}}},
         {'ATCO', 'SACH'}, {false, true}},
        {"a component under an action's place is no action", {2, 0, 0, 0},
         {{'TAGS', marker}, {'NTSA', marker}, {'ACID', {1}}, {'ACID', {0}}},
         {'NTSA'}, {true}},
        {"a count past the children", {9, 0, 0, 0}, {{'SACH', marker}, {'DBBK', marker}}, {'SACH', 'DBBK'},
         {true, true}},
        {"a negative count", {0xFF, 0xFF, 0xFF, 0xFF}, {{'SACH', marker}, {'ACID', {0}}}, {}, {}},
        {"an empty enabled byte is ignored", {1, 0, 0, 0}, {{'SACH', marker}, {'ACID', {}}}, {'SACH'}, {true}},
    };
    for (const Case& c : cases) {
        ActionScene scene;
        Handle<Archive> archive = scene.Make<Archive>();
        const int32_t entry =
            archive->Add('ATSQ', -1, c.count.empty() ? nullptr : c.count.data(), c.count.size(), true);
        for (const Child& child : c.children) {
            archive->Add(child.type, entry, child.payload.empty() ? nullptr : child.payload.data(),
                         child.payload.size(), true);
        }
        Handle<ActionSequence> sequence = scene.MakeSequence();
        // The sequence starts with a record of its own, so the cases that expect an empty result
        // also prove that reading discards what was there before.
        sequence->AddAction('DBBK');
        sequence->Deserialize(archive, entry);
        std::vector<int32_t> types;
        std::vector<bool> enabled;
        for (int32_t i = 0; i < sequence->GetActionCount(); ++i) {
            types.push_back(sequence->GetAction(i)->GetTypeIdentifier());
            enabled.push_back(sequence->GetRecord(i)->enabled);
        }
        EXPECT_EQ(types, c.types) << c.name;
        EXPECT_EQ(enabled, c.enabled) << c.name;
        EXPECT_TRUE(sequence->IsIdle()) << c.name;
    }
}

// A file can nest sequences in actions as deep as it likes; the reader stops at its bound.
TEST(ActionArchiveTest, SequencesNestedTooDeepInAFileAreNotRead)
{
    ActionScene scene;
    Handle<Archive> archive = scene.Make<Archive>();
    const uint8_t one[4] = {1, 0, 0, 0};
    const int32_t top = archive->Add('ATSQ', -1, one, sizeof(one), true);
    int32_t parent = top;
    // Each turn adds three entries: a branch action in the current sequence, a branch tag in that
    // action, and in the tag another sequence that claims one action. The innermost sequence
    // claims one too but has no child for it.
    for (int depth = 0; depth < 1000; ++depth) {
        const int32_t branch = archive->AddMarker(BranchAction::kType, parent);
        parent = archive->Add('ATSQ', archive->AddMarker(BranchAction::kBranchTag, branch), one, sizeof(one), true);
    }
    Handle<ActionSequence> sequence = scene.MakeSequence();
    sequence->Deserialize(archive, top);
    int depth = 0;
    // Counts the sequences that still hold an action, going down through the branch of each. The
    // walk ends at the first one left empty, which is where the reader stopped, so the depth comes
    // out as the bound and not as 1000.
    for (Handle<ActionSequence> level = sequence; level->GetActionCount() == 1; ++depth) {
        level = KS::HandleCast<BranchAction>(level->GetAction(0))->mBranch;
    }
    EXPECT_EQ(depth, ActionSequence::kMaxFileNesting);
}

// Saving in the editor keeps the note; an export keeps the action without its text.
TEST(ActionArchiveTest, NotesLeaveTheirTextOutOfExports)
{
    struct Case {
        const char* name;
        bool exportFlag;
        bool builderExporting;
        bool keepsText;
    };
    // The two export signals are set one at a time, which shows that either is enough to drop the
    // text: the flag passed to Serialize, or the state of the builder registered in the scene's
    // root.
    const Case cases[] = {
        {"editor save", false, false, true},
        {"export flag", true, false, false},
        {"package export running", false, true, false},
    };
    for (const Case& c : cases) {
        ActionScene scene;
        scene.Root().Set<KS::PackageBuilder>(scene.Make<KS::PackageBuilder>());
        scene.Root().Get<KS::PackageBuilder>()->SetExportInProgress(c.builderExporting);
        Handle<ActionSequence> sequence = scene.MakeSequence();
        KS::HandleCast<KS::NotesAction>(sequence->AddAction('NTSA'))->UpdateNotes("line 1\nline 2");
        Handle<Archive> archive = scene.Make<Archive>();
        const int32_t entry = sequence->Serialize(archive, -1, c.exportFlag);
        Handle<ActionSequence> loaded = scene.MakeSequence();
        loaded->Deserialize(archive, entry);
        ASSERT_EQ(loaded->GetActionCount(), 1) << c.name;
        const Handle<KS::StringObject>& note = KS::HandleCast<KS::NotesAction>(loaded->GetAction(0))->GetNotes();
        // A note left out of the archive loads as an invalid handle, not as an empty string, so
        // the text may be read only in the case that keeps it.
        EXPECT_EQ(note.Valid(), c.keepsText) << c.name;
        if (c.keepsText) {
            EXPECT_STREQ(note->CString(), "line 1\nline 2") << c.name;
        }
    }
}

// A notes action runs straight through; clearing its cell keeps the old note.
TEST(ActionArchiveTest, ANotesActionIsACommentLine)
{
    ActionScene scene;
    std::vector<std::string> log;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    Handle<KS::NotesAction> notes = KS::HandleCast<KS::NotesAction>(sequence->AddAction('NTSA'));
    // This second action writes to the log when it runs. Its single line at the end shows that the
    // notes action handed control on within the same RunAction call.
    scene.AddCounting(sequence, "After", 0, false, &log);
    EXPECT_STREQ(notes->GetSummary()->CString(), "");
    notes->UpdateNotes("Remember the door");
    KS::FieldInstance* cells = notes->GetInfo(false);
    ASSERT_NE(cells, nullptr);
    EXPECT_STREQ(cells[0].value.text, "Remember the door");
    cells[0].value.text = "";
    notes->UpdateInfo(cells);
    EXPECT_STREQ(notes->GetSummary()->CString(), "Remember the door");
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    EXPECT_EQ(log, std::vector<std::string>{"Run After"});
    EXPECT_TRUE(sequence->IsIdle());
}

// Each kind of setting written as a child and read back; a missing child
// gives a number the constant 0 and leaves every other setting as it was.
TEST(ActionArchiveTest, SettingsAreChildrenReadOnlyAsFarAsTheyHold)
{
    ActionScene scene;
    const int32_t pool = scene.Pool();
    Handle<Archive> archive = scene.Make<Archive>();
    // A fresh entry carries one zero byte as its payload; the settings written below become its
    // children, each under its own tag.
    const int32_t entry = KS::ActionArchive::AddEntry(archive, 'TEST', -1);
    EXPECT_EQ(PayloadOf(*archive, entry), std::vector<uint8_t>{0});

    KS::ValueReference bound;
    bound.LinkToVariable(0x1234, Handle<KS::GameObjectReference>());
    KS::ActionArchive::WriteNumber(*archive, 'NUMB', entry, KS::ValueReference(2.5));
    KS::ActionArchive::WriteNumber(*archive, 'BOND', entry, bound);
    KS::ActionArchive::WriteFlag(*archive, 'FLAG', entry, true);
    KS::ActionArchive::WriteChoice(*archive, 'CHOI', entry, 3);
    KS::ActionArchive::WriteObject(*archive, 'OBJR', entry, KS::GameObjectReference::CreateMonitoredReference(5, pool));
    KS::ActionArchive::WriteList(*archive, 'LIST', entry, KS::ListReference(77, KS::ListReference::kProjectLists,
                                                                            Handle<KS::GameObjectReference>()));
    KS::ActionArchive::WriteText(*archive, 'TEXT', entry, "hello");
    // A short number record, as a damaged file may hold.
    const uint8_t shortNumber[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Eight bytes are half of the 16 that a number record takes, so the reader must not use them
    // and gives the constant 0.
    archive->Add('SHRT', entry, shortNumber, sizeof(shortNumber), true);

    struct Size {
        const char* tag;
        size_t bytes;
    };
    // Text is stored with its terminating zero, so "hello" takes 6 bytes.
    for (const Size& size : {Size{"NUMB", 16}, Size{"FLAG", 1}, Size{"CHOI", 4}, Size{"OBJR", 8}, Size{"LIST", 24},
                             Size{"TEXT", 6}}) {
        const int32_t tag = int32_t(KS::StringToFieldID(size.tag));
        EXPECT_EQ(archive->GetLength(archive->FindChildIDByType(tag, entry)), size.bytes) << size.tag;
    }

    // The second pass reads from a new entry with no children, so every tag is missing there.
    for (bool present : {true, false}) {
        const int32_t from = present ? entry : KS::ActionArchive::AddEntry(archive, 'TEST', -1);
        // The numbers start at 9.0, which is neither the stored 2.5 nor the 0 given for a missing
        // child, so a reader that left them alone would be noticed. The text starts as "kept" for
        // the opposite reason: it must survive.
        KS::ValueReference number(9.0);
        KS::ValueReference link(9.0);
        KS::ValueReference damaged(9.0);
        Handle<KS::GameObjectReference> object;
        KS::ListReference list;
        std::string text = "kept";
        KS::ActionArchive::ReadNumber(*archive, 'NUMB', from, pool, number);
        KS::ActionArchive::ReadNumber(*archive, 'BOND', from, pool, link);
        KS::ActionArchive::ReadNumber(*archive, 'SHRT', from, pool, damaged);
        KS::ActionArchive::ReadObject(*archive, 'OBJR', from, pool, object);
        KS::ActionArchive::ReadList(*archive, 'LIST', from, pool, list);
        const bool hadText = KS::ActionArchive::ReadText(*archive, 'TEXT', from, text);
        EXPECT_EQ(number.Get(pool), present ? 2.5 : 0.0);
        EXPECT_EQ(link.GetVariableIdentifier(), present ? 0x1234u : 0u);
        EXPECT_EQ(damaged.Get(pool), 0.0);
        // The last argument of ReadFlag and ReadChoice is what they return when the child is
        // missing, so the empty entry gives false and -1.
        EXPECT_EQ(KS::ActionArchive::ReadFlag(*archive, 'FLAG', from, false), present);
        EXPECT_EQ(KS::ActionArchive::ReadChoice(*archive, 'CHOI', from, -1), present ? 3 : -1);
        EXPECT_EQ(object.Valid() ? object->GetValue() : 0u, present ? 5u : 0u);
        EXPECT_EQ(list.GetListID(), present ? 77u : 0u);
        EXPECT_EQ(hadText, present);
        EXPECT_EQ(text, present ? "hello" : "kept");
    }
}

} // namespace
