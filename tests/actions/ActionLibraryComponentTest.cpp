/*
 * Exercises a library of rows that pair a name with an action sequence: finding rows by name or
 * index, saving and loading them, and editing them through cells. An edit follows a fixed path:
 * GetInfo hands out the cells, the test changes them and marks them modified, UpdateInfo rebuilds
 * the rows, and DestroyFields releases the cells. The first cell lists the names and the second
 * the unique ids of the sequences, so the same position in both describes one row. Ids are also
 * how the tests tell that a sequence object was kept and not replaced.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "actions/TriggerTestSupport.h"
#include "core/FieldInstance.h"

// Named commands: lookups, their stored form and editing through the cells.
namespace {

using ActionTest::ActionScene;
using KS::ActionLibraryComponent;
using KS::ActionSequence;
using KS::Archive;
using KS::Handle;

// Rows follow the order of the names and repeats are not merged, so an index in a test is simply
// the position in its list.
Handle<ActionLibraryComponent> MakeLibrary(ActionScene& scene, std::initializer_list<const char*> names)
{
    Handle<ActionLibraryComponent> library = scene.Make<ActionLibraryComponent>();
    for (const char* name : names) {
        library->AddAction(name);
    }
    return library;
}

TEST(ActionLibraryComponentTest, LookupsIgnoreCaseAndTakeTheFirstRow)
{
    ActionScene scene;
    Handle<ActionLibraryComponent> library = MakeLibrary(scene, {"Close", "Open", "open"});
    struct Case {
        const char* name;
        int32_t index;
    };
    // "open" gives 1 although row 2 has exactly that spelling, because the first match in any case
    // wins. A longer name such as "Opens" does not match by its beginning, and neither an empty
    // nor a null name finds a row.
    const Case cases[] = {{"OPEN", 1}, {"open", 1}, {"close", 0}, {"Opens", -1}, {"", -1}, {nullptr, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(library->GetActionIndexByName(c.name), c.index) << (c.name != nullptr ? c.name : "null");
        // Both ways to a sequence must agree; for a name that is absent, index -1 gives null on
        // the other side as well.
        EXPECT_EQ(library->GetAction(c.name).Get(), library->GetActionByIndex(c.index).Get());
    }
    // Needed because the comparison in the loop would also hold if both sides were null.
    EXPECT_TRUE(library->GetActionByIndex(1).Valid());
    EXPECT_NE(library->GetActionByIndex(1).Get(), library->GetActionByIndex(2).Get());
    EXPECT_FALSE(library->GetActionByIndex(-1).Valid());
    EXPECT_FALSE(library->GetActionByIndex(3).Valid());
}

// "Door 77" and "Door 232" shared the key of an earlier lookup: only the names decide.
TEST(ActionLibraryComponentTest, NamesWithTheSameKeyStayApart)
{
    ActionScene scene;
    Handle<ActionLibraryComponent> library = MakeLibrary(scene, {"Door 77", "Door 232"});
    EXPECT_EQ(library->GetActionIndexByName("door 232"), 1);
    EXPECT_EQ(library->GetActionIndexByName("DOOR 77"), 0);
    // With just one of the two names present, a lookup that stopped at the key would answer 0
    // here.
    Handle<ActionLibraryComponent> other = MakeLibrary(scene, {"Door 77"});
    EXPECT_EQ(other->GetActionIndexByName("Door 232"), -1);
}

// A full library, grown row by row: every name, short or long, is found at
// its first row in any case, through every growth of the lookup, and absent names are not.
TEST(ActionLibraryComponentTest, EveryRowOfALargeLibraryIsFoundByName)
{
    ActionScene scene;
    Handle<ActionLibraryComponent> library = scene.Make<ActionLibraryComponent>();
    const std::string longName = "A command name longer than any short copy, number ";
    // Every fifth row gets the long name, so short and long names are mixed throughout the lookup.
    auto plain = [&](int32_t row) { return (row % 5 == 0 ? longName : std::string("Row ")) + std::to_string(row); };
    auto nameOf = [&](int32_t row) {
        // Every seventh row repeats the name of the row three above it, in capitals.
        if (row % 7 != 6) {
            return plain(row);
        }
        // Row 6 becomes "ROW 3" and row 13 repeats the long name of row 10. The row copied has
        // remainder 3 when divided by 7, so it is not itself a repeat.
        std::string name = plain(row - 3);
        for (char& c : name) {
            c = char(std::toupper(static_cast<unsigned char>(c)));
        }
        return name;
    };
    for (int32_t row = 0; row < ActionLibraryComponent::kMaxShownCommands + 44; ++row) {
        ASSERT_TRUE(library->AddAction(nameOf(row).c_str()));
        // After each added row all names so far are looked up again, so a growth that loses an
        // entry fails at the row that set it off. The work grows with the square of the row count.
        for (int32_t earlier = 0; earlier <= row; ++earlier) {
            // A repeated name must lead to the earlier row: looking up the name of row 6 gives 3.
            const int32_t first = earlier % 7 == 6 ? earlier - 3 : earlier;
            ASSERT_EQ(library->GetActionIndexByName(nameOf(earlier).c_str()), first) << row << " " << earlier;
        }
        ASSERT_EQ(library->GetActionIndexByName(("row " + std::to_string(row + 1000)).c_str()), -1);
    }
    EXPECT_EQ(library->GetActionIndexByName("ROW 254"), 254);
    EXPECT_EQ(library->GetActionIndexByName("Row 26"), 26);
    // "Row 2" is also the beginning of "Row 26" and "Row 254", yet only the full name counts. The
    // same goes for the long name with "2", which is absent although row 25 begins with it.
    EXPECT_EQ(library->GetActionIndexByName("Row 2"), 2);
    EXPECT_EQ(library->GetActionIndexByName("Row"), -1);
    EXPECT_EQ(library->GetActionIndexByName("Row 26 "), -1);
    EXPECT_EQ(library->GetActionIndexByName((longName + "2").c_str()), -1);
    EXPECT_EQ(library->GetActionIndexByName((longName + "25").c_str()), 25);
}

// A row keeps a folded copy of a short name beside its sequence: names just
// under, at and just over the copy's length are told apart by every byte,
// the last one too, and found in any case.
TEST(ActionLibraryComponentTest, NamesAroundTheShortCopysLengthStayApart)
{
    ActionScene scene;
    Handle<ActionLibraryComponent> library = scene.Make<ActionLibraryComponent>();
    std::vector<std::string> names;
    // Each length gives four names that differ from one another only in their first or last
    // character, which makes 24 rows over the six lengths.
    for (size_t length = 29; length <= 34; ++length) {
        const std::string stem(length - 1, 'k');
        for (const char last : {'A', 'b'}) {
            names.push_back(stem + last);
            names.push_back(last + stem);
        }
    }
    for (const std::string& name : names) {
        ASSERT_TRUE(library->AddAction(name.c_str()));
    }
    for (size_t row = 0; row < names.size(); ++row) {
        std::string upper = names[row];
        std::string lower = names[row];
        for (size_t i = 0; i < upper.size(); ++i) {
            upper[i] = char(std::toupper(static_cast<unsigned char>(upper[i])));
            lower[i] = char(std::tolower(static_cast<unsigned char>(lower[i])));
        }
        EXPECT_EQ(library->GetActionIndexByName(upper.c_str()), int32_t(row)) << upper;
        EXPECT_EQ(library->GetActionIndexByName(lower.c_str()), int32_t(row)) << lower;
        const std::string& name = names[row];
        // Tries a name one character longer, one with its first character changed and one with its
        // last changed. No row contains an x, so each must miss.
        for (const std::string& other : {name + "x", "x" + name.substr(1), name.substr(0, name.size() - 1) + "x"}) {
            EXPECT_EQ(library->GetActionIndexByName(other.c_str()), -1) << other;
        }
        // The stored name keeps its own spelling; folding serves the lookup only.
        EXPECT_STREQ(library->GetActionName(int32_t(row)), names[row].c_str());
    }
}

TEST(ActionLibraryComponentTest, RowsAndTheirSequencesSurviveSavingAndLoading)
{
    ActionScene scene;
    Handle<ActionLibraryComponent> empty = MakeLibrary(scene, {});
    Handle<Archive> archive = scene.Make<Archive>();
    const int32_t emptyEntry = empty->Serialize(archive, -1, false);
    // An empty library still writes its entry, with one payload byte and no rows beneath it.
    EXPECT_EQ(archive->GetChildCount(emptyEntry), 0);
    EXPECT_EQ(archive->GetLength(emptyEntry), 1u);

    Handle<ActionLibraryComponent> library = MakeLibrary(scene, {"Open", "Shut"});
    // Giving the second row an action tells the two sequences apart after loading: the first must
    // hold 0 actions and the second 1.
    library->GetActionByIndex(1)->AddAction('ATWT');
    const int32_t entry = library->Serialize(archive, -1, false);
    ASSERT_EQ(archive->GetChildCount(entry), 2);
    for (int32_t row = 0; row < 2; ++row) {
        EXPECT_EQ(archive->GetChildType(entry, row), ActionLibraryComponent::kRowTag);
        EXPECT_EQ(archive->GetChildType(archive->GetChildID(entry, row), 0), ActionSequence::kTypeIdentifier);
    }
    // Loading replaces the rows instead of adding to them, so "Stale" must be gone and the count
    // must be 2, not 3.
    Handle<ActionLibraryComponent> loaded = MakeLibrary(scene, {"Stale"});
    loaded->Deserialize(archive, entry);
    ASSERT_EQ(loaded->GetActionCount(), 2);
    EXPECT_STREQ(loaded->GetActionName(0), "Open");
    EXPECT_EQ(loaded->GetActionByIndex(0)->GetActionCount(), 0);
    EXPECT_EQ(loaded->GetActionByIndex(1)->GetActionCount(), 1);
    loaded->Deserialize(archive, emptyEntry);
    EXPECT_EQ(loaded->GetActionCount(), 0);
}

// Rows without a payload or without a first child are dropped; rows past
// what the cells can show are read, kept through an edit of the cells and saved.
TEST(ActionLibraryComponentTest, DamagedRowsAreDroppedAndRowsPastTheCellsKept)
{
    ActionScene scene;
    Handle<Archive> archive = scene.Make<Archive>();
    const int32_t entry = archive->AddMarker('ACTL', -1);
    archive->Add(ActionLibraryComponent::kRowTag, entry, nullptr, 0, true);  // no name
    // This row has a name but no child to read a sequence from.
    KS::CopyStringToArchive(archive, ActionLibraryComponent::kRowTag, "Childless", entry);
    const int32_t kept = KS::CopyStringToArchive(archive, ActionLibraryComponent::kRowTag, "Kept", entry);
    archive->Add('XXXX', kept, nullptr, 0, true);  // any first child is read as the sequence
    Handle<ActionLibraryComponent> library = MakeLibrary(scene, {});
    library->Deserialize(archive, entry);
    ASSERT_EQ(library->GetActionCount(), 1);
    EXPECT_STREQ(library->GetActionName(0), "Kept");

    Handle<Archive> big = scene.Make<Archive>();
    const int32_t bigEntry = big->AddMarker('ACTL', -1);
    // All 300 rows share one name, so the count after loading also shows that repeats are kept as
    // rows of their own.
    for (int i = 0; i < 300; ++i) {
        const int32_t row = KS::CopyStringToArchive(big, ActionLibraryComponent::kRowTag, "Row", bigEntry);
        scene.MakeSequence()->Serialize(big, row, false);
    }
    library->Deserialize(big, bigEntry);
    ASSERT_EQ(library->GetActionCount(), 300);
    EXPECT_TRUE(library->AddAction("One more"));
    // Index 300 is the row just added, the 301st. Its id is kept to check that the edit below
    // leaves the same sequence there.
    const uint64_t last = library->GetActionByIndex(300)->GetUniqueID();

    KS::FieldInstance* cells = library->GetInfo(true);
    // The cells stop at the shown maximum although the library holds 301 rows, so UpdateInfo has
    // to carry the remaining rows over by itself.
    ASSERT_EQ(cells[0].elementCount, ActionLibraryComponent::kMaxShownCommands);
    cells[0].value.elements[0].value.text = "First";
    cells[0].modified = 1;
    library->UpdateInfo(cells);
    KS::DestroyFields(cells, library->Describe());
    ASSERT_EQ(library->GetActionCount(), 301);
    EXPECT_STREQ(library->GetActionName(0), "First");
    EXPECT_EQ(library->GetActionIndexByName("One more"), 300);
    EXPECT_EQ(library->GetActionByIndex(300)->GetUniqueID(), last);

    Handle<Archive> saved = scene.Make<Archive>();
    const int32_t savedEntry = library->Serialize(saved, -1, false);
    Handle<ActionLibraryComponent> loaded = MakeLibrary(scene, {});
    loaded->Deserialize(saved, savedEntry);
    EXPECT_EQ(loaded->GetActionCount(), 301);
    EXPECT_STREQ(loaded->GetActionName(300), "One more");
}

// Renaming a row rebuilds the rows around the same sequence objects; a new
// element gets a new sequence, an id that names nothing a null one.
TEST(ActionLibraryComponentTest, EditingTheCellsKeepsTheSequencesTheyName)
{
    ActionScene scene;
    Handle<ActionLibraryComponent> library = MakeLibrary(scene, {"Open", "Shut"});
    const uint64_t first = library->GetActionByIndex(0)->GetUniqueID();
    const uint64_t second = library->GetActionByIndex(1)->GetUniqueID();
    KS::FieldInstance* cells = library->GetInfo(true);
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(cells[0].elementCount, 2);
    EXPECT_EQ(cells[1].value.elements[1].value.id, second);

    cells[0].value.elements[0].value.text = "Opened";
    // Raising both counts adds two rows to the edit. Writing elements 2 and 3 relies on the arrays
    // having room beyond the 2 elements in use.
    cells[0].elementCount = 4;
    cells[1].elementCount = 4;
    // A null text becomes an empty name, and an id of 0 asks for a new sequence.
    cells[0].value.elements[2].value.text = nullptr;
    cells[1].value.elements[2].value.id = 0;
    cells[0].value.elements[3].value.text = "Gone";
    cells[1].value.elements[3].value.id = 0xFFFFFFFF00000001ull;
    // Marking the names is enough: the ids in the second cell are read along with them, as the new
    // rows show.
    cells[0].modified = 1;
    library->UpdateInfo(cells);
    KS::DestroyFields(cells, library->Describe());

    ASSERT_EQ(library->GetActionCount(), 4);
    EXPECT_STREQ(library->GetActionName(0), "Opened");
    EXPECT_EQ(library->GetActionByIndex(0)->GetUniqueID(), first);
    EXPECT_EQ(library->GetActionByIndex(1)->GetUniqueID(), second);
    EXPECT_STREQ(library->GetActionName(2), "");
    EXPECT_TRUE(library->GetActionByIndex(2).Valid());
    EXPECT_FALSE(library->GetActionByIndex(3).Valid());
    // The row is there, since the count is 4, so the null comes from its missing sequence and not
    // from a failed search.
    EXPECT_EQ(library->GetAction("Gone").Get(), nullptr);
}

// Unedited cells change nothing.
TEST(ActionLibraryComponentTest, CellsWithoutEditsLeaveTheRows)
{
    ActionScene scene;
    Handle<ActionLibraryComponent> library = MakeLibrary(scene, {"Open"});
    KS::FieldInstance* cells = library->GetInfo(true);
    // Had this been taken as an edit it would remove the only row. The cell is not marked
    // modified, so the row must stay.
    cells[0].elementCount = 0;
    library->UpdateInfo(cells);
    KS::DestroyFields(cells, library->Describe());
    EXPECT_EQ(library->GetActionCount(), 1);
}

} // namespace
