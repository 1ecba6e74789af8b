/*
 * Checks VariableDatabase through its public calls: key derivation, lookup, display order,
 * notifications, custom accessors, copying and the archive form. The fixture hands a test a fresh
 * database with a RecordingObserver attached; reading its log with Take() also empties it, so
 * tests call Take() after their setup to drop events they don't mean to check. Small helpers
 * flatten records into strings, which lets one comparison cover content and order. The archive
 * tests go through Serialize and Deserialize, or feed Deserialize blocks laid out by
 * HandBuiltArchive. The host callback, the accessor log and the setter's database pointer are
 * shared by the whole program, so they have to be reset around the tests that use them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "core/HostCallbacks.h"
#include "core/Archive.h"
#include "core/ArchiveTestSupport.h"
#include "core/ByteOrder.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "core/StringObject.h"
#include "data/VariableDatabase.h"
#include "data/VariableTestSupport.h"
#include "data/GameObjectReference.h"

namespace {

using KS::Archive;
using KS::Handle;
using KS::StringObject;
using KS::VariableDatabase;
using VariableTest::RecordingObserver;
using KS::VariableRecord;

// Pool 0 serves tests that don't care about pools. The accessor and duplication tests create a
// pool of their own, so they can check that its number is carried through.
Handle<VariableDatabase> MakeDatabase(int32_t pool = 0)
{
    return Handle<VariableDatabase>(KS::ObjectTracker::GetInstance()->CreateObject<VariableDatabase>(pool));
}

// Display names and folders in display order, folders marked with a trailing "/".
std::vector<std::string> Listing(const Handle<VariableDatabase>& database)
{
    std::vector<VariableRecord> records;
    database->GetNamesAndEmptyFolders(records);
    std::vector<std::string> names;
    for (const VariableRecord& record : records) {
        // Id 0 in the order means a folder, since no variable can be stored under it (see
        // IdZeroIsNeverAVariable). The trailing "/" keeps a folder "Items" apart from a variable
        // "Items" in the expected lists.
        names.push_back(std::string(record.name) + (record.id == 0 ? "/" : ""));
    }
    return names;
}

std::vector<std::string> ExpressionNames(const Handle<VariableDatabase>& database)
{
    // The order of the entries is kept, so expected lists depend on it: path keys come first,
    // sorted, followed by canonical names that aren't already present as paths.
    std::vector<KS::ExpressionVariable> entries;
    database->AppendExpressionMap(entries);
    std::vector<std::string> names;
    for (const KS::ExpressionVariable& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

// Gives the derived tests a database in pool 0 that is being observed from the start, so even the
// first creation is in the log.
class VariableDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDatabase = MakeDatabase();
        mDatabase->AddChangeObserver(&mObserver);
    }
    void TearDown() override
    {
        // The database holds a plain pointer to the observer, and mObserver, declared last, is
        // destroyed before mDatabase. Unregistering here keeps that pointer from outliving its
        // target.
        mDatabase->RemoveChangeObserver(&mObserver);
        // The callback slot is static and outlives the fixture. Clearing it stops a callback
        // installed by one test from being called during the next.
        KS::HostCallbacks::Set(&KS::HostCallbacks::updateVariable, nullptr);
    }

    Handle<VariableDatabase> mDatabase;
    RecordingObserver mObserver;
};

struct CanonicalCase {
    const char* name;
    const char* path;       // canonical path
    const char* canonical;  // canonical name
};

TEST(VariableDatabaseCanonicalTest, DerivesBothKeysFromTheName)
{
    // Take "Deep / Er/Name_X": blanks are dropped and letters lowered, "_" is doubled and "/"
    // becomes "_", giving the path "deep_er_name__x". The canonical name is the same treatment of
    // the part after the last "/", "name__x". Doubling is what gives "A_B" and "A/B" different
    // paths. The literal with the two escaped bytes is split before "BC" because B and C are hex
    // digits and would otherwise be read as part of the escape.
    const CanonicalCase cases[] = {
        {"Enemies/Boss HP", "enemies_bosshp", "bosshp"},
        {"A_B", "a__b", "a__b"},
        {"A/B", "a_b", "b"},
        {" Tab\tLine\nEnd\r", "tablineend", "tablineend"},
        {"Deep / Er/Name_X", "deep_er_name__x", "name__x"},
        {"\xC3\x84" "BC", "\xC3\x84" "bc", "\xC3\x84" "bc"},  // only ASCII letters fold
        {"Folder/", "folder_", ""},
        {"", "", ""},
    };
    for (const CanonicalCase& test : cases) {
        SCOPED_TRACE(test.name);
        Handle<StringObject> name = StringObject::CreateFromCString(test.name, 0);
        EXPECT_STREQ(VariableDatabase::CreateCanonicalPath(name)->CString(), test.path);
        EXPECT_STREQ(VariableDatabase::CreateCanonicalName(name)->CString(), test.canonical);
        // Both calls must build their result separately: the string passed in still has its
        // display form afterwards.
        EXPECT_STREQ(name->CString(), test.name);
    }
    // Invalid strings are left alone.
    VariableDatabase::Canonicalize(Handle<StringObject>());
    EXPECT_FALSE(VariableDatabase::CreateCanonicalName(Handle<StringObject>()).Valid());
    EXPECT_FALSE(VariableDatabase::CreateCanonicalPath(Handle<StringObject>()).Valid());
}

TEST_F(VariableDatabaseTest, CreateByNameReusesTheVariableOfThatName)
{
    uint64_t id = mDatabase->Create("Score", 4.0);
    // Generated ids start at the built-in limit, which leaves the lower ones to variables created
    // explicitly as built-ins.
    EXPECT_GE(id, VariableDatabase::kBuiltInIdentifierLimit);
    // The second Create finds the exact display name, stores 1.0 over 4.0 and returns the old id.
    // That is why the log below shows one "created" followed by a "value" instead of two
    // creations.
    EXPECT_EQ(mDatabase->Create("Score", 1.0), id);
    EXPECT_EQ(mDatabase->Get(id), 1.0);
    EXPECT_EQ(mDatabase->Get("Score"), 1.0);
    EXPECT_EQ(mObserver.Take(), (std::vector<std::string>{"created " + std::to_string(id), "value " + std::to_string(id)}));

    // Names are compared with their case, so this makes a second variable even though both reduce
    // to the canonical key "score".
    uint64_t other = mDatabase->Create("score", 2.0);  // another display name
    EXPECT_NE(other, id);
    EXPECT_EQ(Listing(mDatabase), (std::vector<std::string>{"Score", "score"}));
}

TEST_F(VariableDatabaseTest, UnknownIdsAndNamesReadAsNothing)
{
    mDatabase->CreateExplicit(500, "Known", 3.0);
    // Unknown ids read as 0.0, the same as a stored zero, so a caller who must tell them apart
    // needs Exists. The cast states that an id is meant, as a literal 0 can also stand for a null
    // pointer.
    EXPECT_EQ(mDatabase->Get(uint64_t(0)), 0.0);
    EXPECT_EQ(mDatabase->Get(501), 0.0);
    EXPECT_EQ(mDatabase->Get("Unknown"), 0.0);
    EXPECT_EQ(mDatabase->GetIdentifier("Unknown"), 0u);
    EXPECT_EQ(mDatabase->GetName(0), nullptr);
    EXPECT_EQ(mDatabase->GetName(501), nullptr);
    EXPECT_EQ(mDatabase->GetCanonicalName(501), nullptr);
    EXPECT_FALSE(mDatabase->Exists(501));
    // Exists goes by the display name, not by the canonical key: "known" is the key of variable
    // 500, yet it isn't found here.
    EXPECT_FALSE(mDatabase->Exists("known"));
    EXPECT_TRUE(mDatabase->Exists("Known"));
    EXPECT_TRUE(mDatabase->Exists(500));
    EXPECT_STREQ(mDatabase->GetCanonicalName(500), "known");
}

TEST_F(VariableDatabaseTest, FindsByNameOrEitherCanonicalKey)
{
    uint64_t boss = mDatabase->Create("Enemies/Boss HP", 10.0);
    struct FindCase {
        const char* text;
        uint64_t expected;
    };
    // A text is canonicalised and looked up as a path, then as a canonical name. "ENEMIES / BOSS
    // HP" becomes "enemies_bosshp" and matches the path; "Boss HP" becomes "bosshp" and matches
    // the canonical name. "Other/Boss HP" becomes "other_bosshp" and matches neither: a wrong
    // folder is not ignored in favour of the last part. "enemies_bosshp" has its "_" doubled and
    // so misses as well.
    const FindCase cases[] = {
        {"Enemies/Boss HP", boss}, {"enemies/bosshp", boss}, {"ENEMIES / BOSS HP", boss},
        {"Boss HP", boss},         {"bosshp", boss},         {"Other/Boss HP", 0},
        {"Enemies", 0},            {"", 0},
        {"enemies_bosshp", 0},  // texts are canonicalised first: "_" here is not a folder

    };
    for (const FindCase& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(mDatabase->FindByNameOrPath(test.text), test.expected);
    }
    EXPECT_EQ(mDatabase->FindByNameOrPath(nullptr), 0u);

    // A top-level variable owning the path "bosshp" wins over the canonical name.
    uint64_t top = mDatabase->Create("BossHP", 1.0);
    EXPECT_EQ(mDatabase->FindByNameOrPath("boss hp"), top);
}

TEST_F(VariableDatabaseTest, FirstClaimerKeepsAKeyUntilRemoved)
{
    // The three variables have different paths but share the canonical name "speed". The first one
    // created holds it, and the others wait until it is released.
    mDatabase->CreateExplicit(1000, "A/Speed", 1.0);
    mDatabase->CreateExplicit(900, "X/Speed", 3.0);  // lower id, created later
    mDatabase->CreateExplicit(2000, "B/Speed", 2.0);
    // 1000 rather than 900 shows that the order of creation decides the first claim, not the lower
    // id.
    EXPECT_EQ(mDatabase->FindByNameOrPath("speed"), 1000u);
    mDatabase->Remove(1000);
    EXPECT_EQ(mDatabase->FindByNameOrPath("speed"), 900u);  // handed on in id order
    mDatabase->Remove(900);
    EXPECT_EQ(mDatabase->FindByNameOrPath("speed"), 2000u);
    // The whole path "c_speed" is looked up, so a variable that answers to "speed" is no match for
    // it.
    EXPECT_EQ(mDatabase->FindByNameOrPath("C/Speed"), 0u);
    mDatabase->Remove(2000);
    EXPECT_EQ(mDatabase->FindByNameOrPath("speed"), 0u);
}

TEST_F(VariableDatabaseTest, UnderscoresAndFoldersNeverShareAKey)
{
    uint64_t underscore = mDatabase->Create("A_B", 1.0);
    uint64_t folder = mDatabase->Create("A/B", 2.0);
    // Written as names; their keys, below, are "a__b" and "a_b".
    EXPECT_EQ(mDatabase->FindByNameOrPath("a_b"), underscore);
    EXPECT_EQ(mDatabase->FindByNameOrPath("a/b"), folder);
    // "a__b" sorts before "a_b" because "_" comes before "b" in ASCII. "A_B" has no folder, so its
    // path and canonical name are equal and it is listed once; "A/B" adds "b".
    EXPECT_EQ(ExpressionNames(mDatabase), (std::vector<std::string>{"a__b", "a_b", "b"}));
}

TEST_F(VariableDatabaseTest, RenamingMovesTheVariableBetweenFolders)
{
    uint64_t id = mDatabase->Create("Health", 5.0);
    mObserver.Take();

    // A rename has to take the variable out of the indexes under its old display name, path and
    // canonical name before entering the new ones. The lookups of "Health" and "health" below
    // would still find it if an old key stayed behind.
    mDatabase->UpdateName(id, "Player/Stats/Health Max");
    EXPECT_STREQ(mDatabase->GetName(id), "Player/Stats/Health Max");
    EXPECT_STREQ(mDatabase->GetCanonicalName(id), "healthmax");
    EXPECT_EQ(mDatabase->FindByNameOrPath("player/stats/healthmax"), id);
    EXPECT_EQ(mDatabase->FindByNameOrPath("Health Max"), id);
    EXPECT_EQ(mDatabase->GetIdentifier("Health"), 0u);
    EXPECT_EQ(mDatabase->FindByNameOrPath("health"), 0u);
    EXPECT_EQ(mDatabase->Get(id), 5.0);
    // One variable in a folder gives two expression names, its full path and its last part. The
    // old "health" must not appear beside them.
    EXPECT_EQ(ExpressionNames(mDatabase), (std::vector<std::string>{"player_stats_healthmax", "healthmax"}));
    EXPECT_EQ(mObserver.Take(), (std::vector<std::string>{"renamed " + std::to_string(id)}));

    // A name in use, the variable's own included, changes nothing and tells no one.
    uint64_t other = mDatabase->Create("Other", 1.0);
    mObserver.Take();
    // Three refusals in a row: the name is already the variable's own, it belongs to another
    // variable, and the id is unknown. The log was emptied just before, so a notification from any
    // of them would show.
    mDatabase->UpdateName(id, "Player/Stats/Health Max");
    mDatabase->UpdateName(id, "Other");
    mDatabase->UpdateName(404, "Nobody");
    EXPECT_STREQ(mDatabase->GetName(id), "Player/Stats/Health Max");
    EXPECT_EQ(mDatabase->GetIdentifier("Other"), other);
    EXPECT_TRUE(mObserver.Take().empty());
}

TEST_F(VariableDatabaseTest, ReorderRenamesDraggedVariablesAndKeepsEmptyFolders)
{
    mDatabase->CreateExplicit(100000, "Gold", 1.0);
    mDatabase->CreateExplicit(100001, "Gems", 2.0);
    mDatabase->CreateExplicit(100002, "Keys", 3.0);
    mObserver.Take();

    // The two arrays run in parallel. An id of 0 makes the entry a folder with the given name; for
    // other ids the name is the one the variable should have after the drag.
    const uint64_t ids[] = {100001, 0, 100000, 0};
    const char* const names[] = {"Loot/Gems", "Items", "Gold", "Items/Quest"};
    mDatabase->Reorder(ids, names, 4);
    EXPECT_EQ(Listing(mDatabase), (std::vector<std::string>{"Loot/Gems", "Items/", "Gold", "Items/Quest/"}));
    // Gems became "Loot/Gems" and is reported. Gold is given the name it already had, so it causes
    // no event, and neither do the folders.
    EXPECT_EQ(mObserver.Take(), (std::vector<std::string>{"renamed 100001"}));
    // Left out of the order, the variable still exists.
    EXPECT_TRUE(mDatabase->Exists(100002));
    // The order and the store of variables are separate: Keys is no longer listed but keeps its
    // name and value.
    EXPECT_EQ(mDatabase->Get("Keys"), 3.0);

    // A count of 2 with null arrays leaves the order of four entries as it was. With a count of 0
    // there is nothing to read from the arrays, so the same null pointers are accepted and the
    // order becomes empty.
    mDatabase->Reorder(nullptr, nullptr, 2);  // refused
    EXPECT_EQ(Listing(mDatabase).size(), 4u);
    mDatabase->Reorder(nullptr, nullptr, 0);
    EXPECT_TRUE(Listing(mDatabase).empty());
}

TEST_F(VariableDatabaseTest, ValueUpdatesAlwaysReachCallbackAndObservers)
{
    // Static, so that the lambda can reach it without a capture; a lambda that captures doesn't
    // convert to a plain function pointer. It survives the test, hence the clear() before use when
    // tests are repeated.
    static std::vector<uint64_t> sUpdated;
    sUpdated.clear();
    KS::HostCallbacks::Set(&KS::HostCallbacks::updateVariable, [](uint64_t id) { sUpdated.push_back(id); });
    mDatabase->CreateExplicit(70000, "Speed", 2.0);
    mObserver.Take();

    // Writes the value already stored. It is still announced, so listeners can't take an event as
    // proof that the value changed.
    mDatabase->UpdateValue(70000, 2.0);
    mDatabase->UpdateValue(70000, 3.5);
    mDatabase->UpdateValue(70001, 1.0);  // no such variable
    EXPECT_EQ(mDatabase->Get(70000), 3.5);
    // Two entries for three calls: the unknown id 70001 reaches neither the host callback nor the
    // observers.
    EXPECT_EQ(sUpdated, (std::vector<uint64_t>{70000, 70000}));
    EXPECT_EQ(mObserver.Take(), (std::vector<std::string>{"value 70000", "value 70000"}));
}

TEST_F(VariableDatabaseTest, ObserversAreToldInOrderAndMayChangeTheListWhileTold)
{
    RecordingObserver late;
    // Unregisters itself when told, and registers late in its place.
    class Leaving : public RecordingObserver {
    public:
        // Plain pointers suffice: the fixture's database and the earlier local "late" both outlive
        // this object.
        Leaving(VariableDatabase* database, RecordingObserver* late) : mDatabase(database), mLate(late) {}
        void OnVariableCreated(uint64_t id) override
        {
            // Logged before the list changes, so the test can see that this observer was told once
            // before it left.
            RecordingObserver::OnVariableCreated(id);
            mDatabase->RemoveChangeObserver(this);
            mDatabase->AddChangeObserver(mLate);
        }

    private:
        VariableDatabase* mDatabase;
        RecordingObserver* mLate;
    };
    // The fixture's observer is taken out and added again behind "leaving". It has to stand right
    // after the one that removes itself, as that is the place a simple index loop would skip when
    // the list closes up.
    mDatabase->RemoveChangeObserver(&mObserver);
    Leaving leaving(mDatabase.Get(), &late);
    mDatabase->AddChangeObserver(&leaving);
    mDatabase->AddChangeObserver(&mObserver);
    mDatabase->AddChangeObserver(&mObserver);  // already registered
    mDatabase->AddChangeObserver(nullptr);

    // The list starts as leaving, mObserver. While being told, leaving drops out and appends late,
    // which gives mObserver, late. The round must go on with mObserver and then reach late.
    mDatabase->CreateExplicit(80000, "First", 0.0);
    EXPECT_EQ(leaving.Take(), (std::vector<std::string>{"created 80000"}));
    EXPECT_EQ(mObserver.Take(), (std::vector<std::string>{"created 80000"}));  // not skipped
    EXPECT_EQ(late.Take(), (std::vector<std::string>{"created 80000"}));       // told in the same round

    mDatabase->Remove(80000);
    EXPECT_TRUE(leaving.Take().empty());
    // A single event shows that the second registration above was ignored.
    EXPECT_EQ(mObserver.Take(), (std::vector<std::string>{"removed 80000"}));
    EXPECT_EQ(late.Take(), (std::vector<std::string>{"removed 80000"}));
    // late is a local object, while the database lives until the fixture is destroyed. leaving
    // already removed itself.
    mDatabase->RemoveChangeObserver(&late);
}

TEST_F(VariableDatabaseTest, RemovalClearsEveryTrace)
{
    uint64_t id = mDatabase->Create("Enemies/Count", 2.0);
    uint64_t kept = mDatabase->Create("Enemies/Kept", 1.0);
    std::vector<VariableRecord> names;
    // Makes the database build its prefixed names before the removal, so that Remove has to deal
    // with them too.
    mDatabase->GetNames(names, false, "Parents");
    mObserver.Take();

    mDatabase->Remove(id);
    EXPECT_FALSE(mDatabase->Exists(id));
    EXPECT_EQ(mDatabase->FindByNameOrPath("count"), 0u);
    EXPECT_EQ(mDatabase->GetIdentifier("Enemies/Count"), 0u);
    EXPECT_EQ(Listing(mDatabase), (std::vector<std::string>{"Enemies/Kept"}));
    EXPECT_EQ(ExpressionNames(mDatabase), (std::vector<std::string>{"enemies_kept", "kept"}));
    EXPECT_EQ(mObserver.Take(), (std::vector<std::string>{"removed " + std::to_string(id)}));

    mDatabase->Remove(12345);  // observers are told even so
    EXPECT_EQ(mObserver.Take(), (std::vector<std::string>{"removed 12345"}));

    // Clearing the database sends one "all removed" rather than a "removed" for each variable, so
    // an observer that tracks ids must handle both.
    mDatabase->RemoveAll();
    EXPECT_FALSE(mDatabase->Exists(kept));
    EXPECT_TRUE(Listing(mDatabase).empty());
    EXPECT_TRUE(ExpressionNames(mDatabase).empty());
    EXPECT_EQ(mObserver.Take(), (std::vector<std::string>{"all removed"}));
}

TEST_F(VariableDatabaseTest, RemovingOneOfTwoEquallyNamedVariablesKeepsTheOtherFindable)
{
    mDatabase->CreateExplicit(90000, "Twin", 1.0);
    // Unlike Create, CreateExplicit goes by the id, so two variables can carry the same display
    // name. The name index can point to one of them.
    mDatabase->CreateExplicit(90001, "Twin", 2.0);
    EXPECT_EQ(mDatabase->GetIdentifier("Twin"), 90001u);  // the later takes the name
    // 90000 no longer holds the name. Its removal must leave the index entry alone, as that entry
    // belongs to 90001.
    mDatabase->Remove(90000);
    EXPECT_EQ(mDatabase->GetIdentifier("Twin"), 90001u);
    mDatabase->CreateExplicit(90002, "Twin", 3.0);
    // The reverse case: 90002 took the name and is now removed, so the name has to go back to
    // 90001 instead of vanishing.
    mDatabase->Remove(90002);
    EXPECT_EQ(mDatabase->GetIdentifier("Twin"), 90001u);
    EXPECT_EQ(mDatabase->Get("Twin"), 2.0);
}

TEST_F(VariableDatabaseTest, CreatingUnderAnExistingIdReplacesTheVariableInPlace)
{
    mDatabase->CreateExplicit(60000, "Before", 1.0);
    mDatabase->CreateExplicit(60001, "Old/Name", 2.0);
    mDatabase->CreateExplicit(60002, "After", 3.0);
    std::vector<VariableRecord> aliases;
    // Fills the prefixed names for the old name, which the replacement below must not leave in
    // use.
    mDatabase->GetNames(aliases, false, "Parents");
    mObserver.Take();

    // The variable keeps its id and its middle place in the order, while name, keys and value are
    // replaced. The old canonical name "name" is released and "newname" claimed.
    mDatabase->CreateExplicit(60001, "New Name", 7.0);
    EXPECT_EQ(Listing(mDatabase), (std::vector<std::string>{"Before", "New Name", "After"}));
    EXPECT_EQ(mDatabase->Get(60001), 7.0);
    EXPECT_EQ(mDatabase->GetIdentifier("Old/Name"), 0u);
    EXPECT_EQ(mDatabase->FindByNameOrPath("name"), 0u);
    EXPECT_EQ(mDatabase->FindByNameOrPath("newname"), 60001u);
    // Observers see a plain creation, with no "removed" or "renamed" before it. They must expect
    // "created" for an id they already know.
    EXPECT_EQ(mObserver.Take(), (std::vector<std::string>{"created 60001"}));

    aliases.clear();
    mDatabase->GetNames(aliases, false, "Parents");
    ASSERT_EQ(aliases.size(), 3u);
    EXPECT_STREQ(aliases[1].name, "Parents/New Name");

    // Removing it leaves no order entry behind.
    mDatabase->Remove(60001);
    EXPECT_EQ(Listing(mDatabase), (std::vector<std::string>{"Before", "After"}));
}

TEST_F(VariableDatabaseTest, IdZeroIsNeverAVariable)
{
    // 0 is the "not found" result of the lookups and marks folders in the order, so a variable
    // stored under it could not be told from either. The call changes nothing and sends no event.
    mDatabase->CreateExplicit(0, "Nothing", 1.0);
    EXPECT_FALSE(mDatabase->Exists("Nothing"));
    EXPECT_TRUE(Listing(mDatabase).empty());
    EXPECT_TRUE(mObserver.Take().empty());
}

TEST_F(VariableDatabaseTest, GetNamesSkipsBuiltInsAndKeepsPrefixedNames)
{
    Handle<KS::GameObjectReference> owner(KS::ObjectTracker::GetInstance()->CreateObject<KS::GameObjectReference>(0));
    // The owner's value and the source tag belong to the database, yet GetNames copies both into
    // the records it returns, as the checks on all[0] show.
    owner->SetValue(0xABCDEF);
    mDatabase->SetOwnerReference(owner);
    mDatabase->SetSourceTag(KS::VariableSource::kGameObject);
    mDatabase->CreateExplicit(1, "This/Position X", 0.0);
    // 65534 and 65535 sit on either side of the built-in limit: further down the first is skipped
    // and the second kept.
    mDatabase->CreateExplicit(65534, "This/Last Proxy", 0.0);
    mDatabase->CreateExplicit(65535, "Lowest User", 0.0);
    uint64_t user = mDatabase->Create("User", 0.0);
    const uint64_t order[] = {1, 0, 65534, 65535, user};
    const char* const names[] = {"This/Position X", "Folder", "This/Last Proxy", "Lowest User", "User"};
    mDatabase->Reorder(order, names, 5);

    std::vector<VariableRecord> all;
    mDatabase->GetNames(all, false, nullptr);
    // The order has five entries, but the folder is left out: GetNames returns variables, in
    // contrast to GetNamesAndEmptyFolders.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_STREQ(all[0].name, "This/Position X");
    EXPECT_EQ(all[0].ownerIdentifier, 0xABCDEFu);
    EXPECT_EQ(all[0].sourceTag, int32_t(KS::VariableSource::kGameObject));

    std::vector<VariableRecord> first;
    mDatabase->GetNames(first, true, "Parents");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_STREQ(first[0].name, "Parents/Lowest User");
    EXPECT_EQ(first[0].id, 65535u);
    EXPECT_EQ(first[1].id, user);

    std::vector<VariableRecord> second;
    mDatabase->GetNames(second, true, "Parents");
    ASSERT_EQ(second.size(), 2u);
    // Compares the pointers, not the text. The prefixed names are held by the database and handed
    // out again, so a second call doesn't move the strings a caller got from the first.
    EXPECT_EQ(second[0].name, first[0].name);
    EXPECT_EQ(second[1].name, first[1].name);

    std::vector<VariableRecord> unprefixed;
    mDatabase->GetNames(unprefixed, true, "");
    ASSERT_EQ(unprefixed.size(), 2u);
    EXPECT_STREQ(unprefixed[1].name, "User");

    mDatabase->UpdateName(user, "Renamed");
    std::vector<VariableRecord> renamed;
    mDatabase->GetNames(renamed, true, "Parents");
    // The stored prefixed name must follow a rename; otherwise "Parents/User" would still be
    // returned.
    EXPECT_STREQ(renamed[1].name, "Parents/Renamed");
}

TEST_F(VariableDatabaseTest, ExpressionEntriesPointAtTheValues)
{
    uint64_t id = mDatabase->Create("Stats/Player Score", 1.0);
    mDatabase->Create("Level", 3.0);
    std::vector<KS::ExpressionVariable> entries;
    mDatabase->AppendExpressionMap(entries);
    // Paths in key order, then the canonical names that are not paths too.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_STREQ(entries[0].name, "level");
    EXPECT_STREQ(entries[1].name, "stats_playerscore");
    EXPECT_STREQ(entries[2].name, "playerscore");
    for (const KS::ExpressionVariable& entry : entries) {
        EXPECT_EQ(entry.kind, KS::ExpressionVariable::kVariable);
    }
    mDatabase->UpdateValue(id, 42.0);
    // The map was taken before the update, yet its address shows 42.0. An expression can keep the
    // entry and read current values without building the map again.
    EXPECT_EQ(*static_cast<const double*>(entries[1].address), 42.0);
    // Path and canonical name are two names for the same stored number, so it makes no difference
    // which one an expression uses.
    EXPECT_EQ(entries[1].address, entries[2].address);

    // Appending keeps what the caller had.
    std::vector<KS::ExpressionVariable> list = {{"first", nullptr, KS::ExpressionVariable::kVariable, nullptr}};
    mDatabase->AppendExpressionMap(list);
    EXPECT_EQ(list.size(), 4u);
    EXPECT_STREQ(list[0].name, "first");
}

// What the accessors below saw. They are plain functions without a context of their own, so the
// record has to be global. The pool starts at -1 to tell "not called" from a real pool number.
struct AccessorLog {
    double stored = 0.0;
    uint64_t ownerValue = 0;
    int32_t pool = -1;
    int setterCalls = 0;
};
AccessorLog sAccessors;

// Returns twice the stored value plus the id. The result differs from the number written, so a
// read that bypasses the getter is noticed.
double ReadDoubled(uint64_t id, const Handle<KS::GameObjectReference>& owner, int32_t pool)
{
    sAccessors.ownerValue = owner.Valid() ? owner->GetValue() : 0;
    sAccessors.pool = pool;
    return sAccessors.stored * 2.0 + double(id);
}

VariableDatabase* sSetterDatabase = nullptr;

// Stores the value and writes it back into the same variable, halved.
void WriteAndEcho(double value, uint64_t id, const Handle<KS::GameObjectReference>&, int32_t)
{
    ++sAccessors.setterCalls;
    sAccessors.stored = value;
    // Calls back into the write that is still running. The database has to set the setter aside
    // for the duration of the call; otherwise this would recurse without end.
    sSetterDatabase->UpdateValue(id, value / 2.0);
}

TEST_F(VariableDatabaseTest, CustomAccessorsServeReadsWritesAndExpressions)
{
    // The log is global, so results from an earlier run are dropped first.
    sAccessors = AccessorLog();
    int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    Handle<VariableDatabase> database = MakeDatabase(pool);
    // Must be set before the first UpdateValue, because the setter uses it without a check.
    sSetterDatabase = database.Get();
    Handle<KS::GameObjectReference> owner(KS::ObjectTracker::GetInstance()->CreateObject<KS::GameObjectReference>(pool));
    owner->SetValue(77);
    database->SetOwnerReference(owner);
    database->CreateExplicit(3, "This/Rotation", 0.0);
    database->SetCustomGetterSetter(3, &ReadDoubled, &WriteAndEcho);
    database->SetCustomGetterSetter(99, &ReadDoubled, &WriteAndEcho);  // no such variable

    database->UpdateValue(3, 10.0);
    EXPECT_EQ(sAccessors.setterCalls, 1);  // the echo stored without calling the setter again
    EXPECT_EQ(sAccessors.stored, 10.0);
    // The getter works on the 10.0 kept by the setter, 10 * 2 + 3 = 23. The echoed 5.0 in the
    // database's own storage is not what Get returns.
    EXPECT_EQ(database->Get(3), 23.0);
    EXPECT_EQ(sAccessors.ownerValue, 77u);
    EXPECT_EQ(sAccessors.pool, pool);
    database->UpdateValue(3, 4.0);
    EXPECT_EQ(sAccessors.setterCalls, 2);  // the setter was put back

    std::vector<KS::ExpressionVariable> entries;
    database->AppendExpressionMap(entries);
    // One variable in a folder gives the path and the canonical name. The accessors set for id 99
    // created no variable and add nothing.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, KS::ExpressionVariable::kClosure0);
    // With a custom getter there is no number to point at. The entry's address is instead a
    // function that takes the entry's context and computes the value on demand.
    auto closure = reinterpret_cast<double (*)(void*)>(const_cast<void*>(entries[0].address));
    EXPECT_EQ(closure(entries[0].context), database->Get(3));
    // A null context and a closure without a getter both read as 0.0, so an expression gets a
    // number instead of a failed call.
    EXPECT_EQ(VariableDatabase::CustomGetterCallback(nullptr), 0.0);
    VariableDatabase::Closure none;
    EXPECT_EQ(VariableDatabase::CustomGetterCallback(&none), 0.0);

    // Create by name stores without the setter.
    database->Create("This/Rotation", 1.0);
    EXPECT_EQ(sAccessors.setterCalls, 2);
    // The handle is about to go out of scope, so the pointer used by the setter must not stay
    // behind.
    sSetterDatabase = nullptr;
}

TEST_F(VariableDatabaseTest, DuplicateIsIndependentAndKeepsKeyOwners)
{
    mDatabase->SetSourceTag(KS::VariableSource::kProject);
    // 2000 is created first and holds "speed", although 1000 has the lower id and comes first in
    // the order set below. A copy that worked out the holders again from ids or order would pick
    // 1000.
    mDatabase->CreateExplicit(2000, "B/Speed", 2.0);
    mDatabase->CreateExplicit(1000, "A/Speed", 1.0);
    const uint64_t ids[] = {1000, 0, 2000};
    const char* const names[] = {"A/Speed", "Empty", "B/Speed"};
    mDatabase->Reorder(ids, names, 3);

    int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    Handle<VariableDatabase> copy = mDatabase->Duplicate(pool);
    ASSERT_TRUE(copy.Valid());
    EXPECT_EQ(copy->GetPool(), pool);
    EXPECT_EQ(copy->GetSourceTag(), KS::VariableSource::kProject);
    EXPECT_EQ(Listing(copy), Listing(mDatabase));
    EXPECT_EQ(copy->FindByNameOrPath("speed"), 2000u);  // the first claimer, not the lowest id
    EXPECT_EQ(ExpressionNames(copy), ExpressionNames(mDatabase));
    EXPECT_EQ(copy->Get("B/Speed"), 2.0);
    mObserver.Take();

    // The copy's holder of "speed" is renamed to another folder but keeps the same last part. It
    // gives up the key first, so the waiting 1000 takes it, as the last check shows.
    copy->UpdateName(2000, "C/Speed");
    copy->UpdateValue(1000, 9.0);
    // Name and value are changed in the copy and read in the source, which must still have its
    // own.
    EXPECT_STREQ(mDatabase->GetName(2000), "B/Speed");
    EXPECT_EQ(mDatabase->Get(1000), 1.0);
    EXPECT_TRUE(mObserver.Take().empty());  // observers stay with the source
    EXPECT_EQ(copy->FindByNameOrPath("speed"), 1000u);
}

// ---- The variables archive ----

Handle<Archive> MakeArchive()
{
    return Handle<Archive>(KS::ObjectTracker::GetInstance()->CreateObject<Archive>(0));
}

// Encoded and decoded again, as a file would be.
Handle<Archive> Reread(const Handle<Archive>& archive)
{
    return ReencodeArchive(archive, 0);
}

// Builds a value record: the double in the first 8 bytes, the id in the next 8, both
// little-endian. The buffer is made at least one full record long so both stores fit, and is cut
// to the wanted length afterwards. A length of 15 loses the last byte of the id; 24 leaves eight
// filler bytes of 0xAB at the end.
std::vector<uint8_t> ValueRecord(double value, uint64_t id, size_t length = VariableDatabase::kEntrySize)
{
    std::vector<uint8_t> bytes(std::max(length, VariableDatabase::kEntrySize), 0xAB);
    KS::StoreLittleEndian64(bytes.data(), std::bit_cast<uint64_t>(value));
    KS::StoreLittleEndian64(bytes.data() + 8, id);
    bytes.resize(length);
    return bytes;
}

// Builds 'VRDB' entries by hand; every block is its own allocation of exactly
// its length, so reading past one is caught.
class HandBuiltArchive {
public:
    // The count needn't match the entries added. With the default of 1 a whole list is still read,
    // whereas a count of 0 makes the reader treat the database as empty.
    explicit HandBuiltArchive(uint64_t count = 1)
    {
        mRoot = mArchive->Add('ROOT', -1, nullptr, 0, true);
        uint8_t bytes[8];
        KS::StoreLittleEndian64(bytes, count);
        mDatabase = mArchive->Add(VariableDatabase::kDatabaseTag, mRoot, bytes, sizeof(bytes), true);
    }
    // A name block of exactly these bytes (no NUL added) and, unless empty, its value record.
    void Entry(const std::string& nameBytes, const std::vector<uint8_t>& value)
    {
        // The blocks are nested: the value record is a child of its name block, which is a child
        // of the database block. Without a value the name stays childless, which is how an
        // incomplete entry is made.
        int32_t name = mArchive->Add(VariableDatabase::kNameTag, mDatabase, nameBytes.data(), nameBytes.size(), true);
        if (!value.empty()) {
            mArchive->Add(VariableDatabase::kEntryTag, name, value.data(), value.size(), true);
        }
    }
    void Variable(const std::string& name, double value, uint64_t id)
    {
        // The NUL is added as a one-character string, because a "\0" literal would be taken as an
        // empty string and add nothing.
        Entry(name + std::string(1, '\0'), ValueRecord(value, id));
    }

    Handle<Archive> mArchive = MakeArchive();
    int32_t mRoot = -1;
    int32_t mDatabase = -1;
};

// Joins name and id into one text, so Score with id 70001 reads "Score70001" and a folder reads
// "Items/". A folder's value comes from looking up id 0, which gives 0.0.
std::vector<std::pair<std::string, double>> Contents(const Handle<VariableDatabase>& database)
{
    std::vector<VariableRecord> records;
    database->GetNamesAndEmptyFolders(records);
    std::vector<std::pair<std::string, double>> contents;
    for (const VariableRecord& record : records) {
        contents.emplace_back(record.name + (record.id == 0 ? std::string("/") : std::to_string(record.id)),
                              database->Get(record.id));
    }
    return contents;
}

TEST_F(VariableDatabaseTest, ArchiveRoundTripKeepsOrderNamesIdsAndValues)
{
    mDatabase->CreateExplicit(70000, "Enemies/hp", 3.0);
    mDatabase->CreateExplicit(70001, "Score", -0.25);
    const uint64_t ids[] = {70000, 0, 70001};
    const char* const names[] = {"Enemies/hp", "Items", "Score"};
    mDatabase->Reorder(ids, names, 3);

    Handle<Archive> archive = MakeArchive();
    int32_t root = archive->Add('ROOT', -1, nullptr, 0, true);
    int32_t database = mDatabase->Serialize(archive, root, true);
    ASSERT_GE(database, 0);
    EXPECT_EQ(archive->FindChildIDByType(VariableDatabase::kDatabaseTag, root), database);
    ASSERT_EQ(archive->GetLength(database), 8u);
    // The count covers folders too: two variables and "Items" make 3.
    EXPECT_EQ(KS::LoadLittleEndian64(static_cast<const uint8_t*>(archive->Get(database))), 3u);
    ASSERT_EQ(archive->GetChildCount(database), 3);
    // Children are written in display order, so index 1 is the folder set between the two
    // variables.
    int32_t folder = archive->GetChildID(database, 1);
    EXPECT_STREQ(static_cast<const char*>(archive->Get(folder)), "Items");
    int32_t folderValue = archive->FindChildIDByType(VariableDatabase::kEntryTag, folder);
    ASSERT_EQ(archive->GetLength(folderValue), 16u);
    // The initialiser gives eight bytes for the value, and the language fills the other eight with
    // zeros, which is the folder's id 0. Comparing raw bytes fixes the byte order in the file as
    // well as the numbers.
    const uint8_t folderBytes[16] = {0x00, 0x00, 0x00, 0xE0, 0xFF, 0xFF, 0xEF, 0x47};
    EXPECT_EQ(std::memcmp(archive->Get(folderValue), folderBytes, 16), 0);

    Handle<Archive> read = Reread(archive);
    Handle<VariableDatabase> restored = MakeDatabase();
    RecordingObserver observer;
    restored->AddChangeObserver(&observer);
    restored->Deserialize(read, read->FindChildIDByType('ROOT', -1), false);
    EXPECT_EQ(Contents(restored), Contents(mDatabase));
    EXPECT_EQ(ExpressionNames(restored), ExpressionNames(mDatabase));
    EXPECT_EQ(restored->FindByNameOrPath("hp"), 70000u);
    // Reading without merging clears the database first and reports that. The variables read are
    // not announced one by one, so an observer must fetch them itself after this event.
    EXPECT_EQ(observer.Take(), (std::vector<std::string>{"all removed"}));
    restored->RemoveChangeObserver(&observer);
}

TEST_F(VariableDatabaseTest, ADatabaseReadBackFindsItsKeysAsIfMadeOneByOne)
{
    mDatabase->CreateExplicit(1000, "A/Speed", 1.0);
    mDatabase->CreateExplicit(900, "X/Speed", 3.0);  // lower id, created later
    mDatabase->CreateExplicit(2000, "B/Speed", 2.0);
    mDatabase->CreateExplicit(5000, "Score", 4.0);
    mDatabase->CreateExplicit(4000, "Score", 5.0);  // the later one takes the display name
    Handle<Archive> archive = MakeArchive();
    // The display order here is the order of creation. Writing in that order lets the reader hand
    // out shared keys to the same holders as before.
    mDatabase->Serialize(archive, -1, false);
    Handle<Archive> read = Reread(archive);

    // Read over variables of its own, whose places the read ones take.
    Handle<VariableDatabase> restored = MakeDatabase();
    // Uses an id that is also in the archive, with another name and value. Nothing of it may show
    // through after the read: "Old" must be gone and 1000 must be "A/Speed".
    restored->CreateExplicit(1000, "Old", 9.0);
    restored->CreateExplicit(7, "Older", 9.0);
    restored->Deserialize(read, -1, false);
    EXPECT_EQ(Contents(restored), Contents(mDatabase));
    EXPECT_EQ(ExpressionNames(restored), ExpressionNames(mDatabase));
    EXPECT_EQ(restored->GetIdentifier("Score"), 4000u);
    EXPECT_EQ(restored->GetIdentifier("Old"), 0u);
    EXPECT_EQ(restored->FindByNameOrPath("speed"), 1000u);
    // The waiting claims must survive the archive too, not just the current holder: after 1000
    // goes, "speed" passes to 900 as in the database made by hand.
    restored->Remove(1000);
    EXPECT_EQ(restored->FindByNameOrPath("speed"), 900u);
    EXPECT_DOUBLE_EQ(restored->Get(uint64_t(2000)), 2.0);
}

TEST_F(VariableDatabaseTest, MergingUpdatesKnownIdsAndAddsNoFolderTwice)
{
    mDatabase->CreateExplicit(70000, "Enemies/hp", 3.0);
    const uint64_t ids[] = {70000, 0};
    const char* const names[] = {"Enemies/hp", "Items"};
    mDatabase->Reorder(ids, names, 2);
    Handle<Archive> archive = MakeArchive();
    mDatabase->Serialize(archive, -1, false);
    Handle<Archive> read = Reread(archive);

    Handle<VariableDatabase> target = MakeDatabase();
    // The same id as in the archive but a different name. Merging takes over the value 3.0 and
    // keeps the local name and place in the order.
    target->CreateExplicit(70000, "Local Name", 0.0);
    target->CreateExplicit(70005, "Only Here", 8.0);
    const uint64_t targetIds[] = {70005, 0, 70000};
    const char* const targetNames[] = {"Only Here", "Items", "Local Name"};
    target->Reorder(targetIds, targetNames, 3);

    target->Deserialize(read, -1, true);
    EXPECT_EQ(Contents(target), (std::vector<std::pair<std::string, double>>{
                                    {"Only Here70005", 8.0}, {"Items/", 0.0}, {"Local Name70000", 3.0}}));
    // Variables are matched by id and folders by name, so reading the same archive twice has the
    // same outcome as reading it once.
    target->Deserialize(read, -1, true);  // again: still nothing added
    EXPECT_EQ(Contents(target).size(), 3u);
}

TEST_F(VariableDatabaseTest, ReadingSkipsIncompleteEntriesAndNeverReadsPastOne)
{
    HandBuiltArchive built;
    built.Variable("Kept", 1.0, 70000);
    // The explicit lengths count the terminating NUL: "No Value" has 8 characters, so 9 bytes are
    // stored.
    built.Entry(std::string("No Value", 9), {});                          // no 'VREN'
    built.Entry(std::string("Short", 6), ValueRecord(2.0, 70001, 15));    // one byte short
    // An unusable name doesn't cost the entry: with a whole value record it is kept as "Untitled
    // Variable". The folder on the next line, whose name is just a NUL, becomes "Untitled Folder".
    built.Entry(std::string(), ValueRecord(3.0, 70002));                  // empty name block
    built.Entry(std::string(1, '\0'), ValueRecord(VariableDatabase::kFolderValue, 0));
    built.Entry("Raw", ValueRecord(4.0, 70003));                         // no NUL
    // The 8 bytes include a NUL in the middle. The name ends there and is read as "Cut"; the tail
    // is dropped.
    built.Entry(std::string("Cut\0Tail", 8), ValueRecord(5.0, 70004));
    built.Entry(std::string("Zero", 5), ValueRecord(6.0, 0));             // id 0 but not a folder
    built.Entry(std::string("Long", 5), ValueRecord(7.0, 70005, 24));     // extra bytes ignored
    built.mArchive->Add('XTRA', built.mDatabase, "x", 1, true);          // unknown: ignored
    // The later entry wins on name and value but takes the place of the first, so "Again" heads
    // the list below instead of ending it.
    built.Variable("Again", 8.0, 70000);                                  // same id: replaces "Kept"

    mDatabase->CreateExplicit(99999, "Dropped Without Merge", 1.0);
    mDatabase->Deserialize(built.mArchive, built.mRoot, false);
    EXPECT_EQ(Contents(mDatabase), (std::vector<std::pair<std::string, double>>{
                                       {"Again70000", 8.0},
                                       {"Untitled Variable70002", 3.0},
                                       {"Untitled Folder/", 0.0},
                                       {"Raw70003", 4.0},
                                       {"Cut70004", 5.0},
                                       {"Long70005", 7.0},
                                   }));
    // The replaced name must leave the index as well, or it would lead to a variable with another
    // name.
    EXPECT_EQ(mDatabase->GetIdentifier("Kept"), 0u);
    EXPECT_EQ(mDatabase->FindByNameOrPath("again"), 70000u);
}

TEST_F(VariableDatabaseTest, AnEmptyOrMissingVariablesEntryGivesAnEmptyDatabase)
{
    struct EmptyCase {
        const char* name;
        bool hasDatabase;
        size_t countLength;  // bytes of the count block
        uint64_t count;
    };
    // Each case reads as empty, though those with a 'VRDB' entry hold a complete variable beneath
    // it. In "short count" the four bytes present are those of a 1, yet a block under 8 bytes is
    // not accepted as a count.
    const EmptyCase cases[] = {
        {"count 0", true, 8, 0},
        {"short count", true, 4, 1},
        {"no count", true, 0, 1},
        {"no 'VRDB'", false, 8, 1},
    };
    for (const EmptyCase& test : cases) {
        SCOPED_TRACE(test.name);
        Handle<Archive> archive = MakeArchive();
        int32_t root = archive->Add('ROOT', -1, nullptr, 0, true);
        if (test.hasDatabase) {
            uint8_t bytes[8];
            KS::StoreLittleEndian64(bytes, test.count);
            int32_t database = archive->Add(VariableDatabase::kDatabaseTag, root, bytes, test.countLength, true);
            int32_t name = archive->Add(VariableDatabase::kNameTag, database, "Ghost", 6, true);
            std::vector<uint8_t> value = ValueRecord(1.0, 70000);
            archive->Add(VariableDatabase::kEntryTag, name, value.data(), value.size(), true);
        }
        Handle<VariableDatabase> database = MakeDatabase();
        database->Create("Old", 1.0);
        database->Deserialize(archive, root, false);
        // An empty result still replaces the content when not merging, so "Old" is gone.
        EXPECT_TRUE(Contents(database).empty());
        EXPECT_TRUE(ExpressionNames(database).empty());

        database->Create("Kept", 1.0);
        // With merging, the same input adds nothing and removes nothing.
        database->Deserialize(archive, root, true);
        EXPECT_EQ(Listing(database), (std::vector<std::string>{"Kept"}));
    }
    mDatabase->Create("Old", 1.0);
    // An invalid archive handle behaves like an archive without variables: the read still clears
    // the database. Writing to one returns -1 instead of a block id.
    mDatabase->Deserialize(Handle<Archive>(), -1, false);
    EXPECT_TRUE(Contents(mDatabase).empty());
    EXPECT_EQ(mDatabase->Serialize(Handle<Archive>(), -1, false), -1);
}

TEST_F(VariableDatabaseTest, AnEmptyDatabaseWritesOnlyItsCount)
{
    Handle<Archive> archive = MakeArchive();
    // The database block is written even when there is nothing to put in it, with an 8-byte count
    // of 0 and no children.
    int32_t database = mDatabase->Serialize(archive, -1, false);
    ASSERT_GE(database, 0);
    EXPECT_EQ(archive->GetChildCount(database), 0);
    EXPECT_EQ(KS::LoadLittleEndian64(static_cast<const uint8_t*>(archive->Get(database))), 0u);
}

} // namespace
