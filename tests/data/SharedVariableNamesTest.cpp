/*
 * Runs the same edit scripts on two variable databases, one with plain records and one given a
 * shared set of names and accessors, and checks that a caller sees no difference. A script gets a
 * fresh database; View then turns the end state into text, while accessor calls and observer
 * events go to the log in sCalls, and both are compared between the runs. The accessors are plain
 * functions, so their log and stored value are globals that must be reset before a run. Two more
 * tests check that databases sharing one set keep their own values, and which rows a set refuses.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/Archive.h"
#include "core/ArchiveTestSupport.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "data/SharedVariableNames.h"
#include "data/VariableDatabase.h"
#include "data/VariableTestSupport.h"
#include "data/GameObjectReference.h"

namespace {

using KS::Archive;
using KS::Handle;
using KS::SharedVariableNames;
using KS::VariableDatabase;
using VariableTest::RecordingObserver;
using KS::VariableRecord;

// Every accessor call, as one line each: "get 2 of 7", "set 2 to 4 of 7".
std::vector<std::string> sCalls;
// The one number behind SharedGet and SharedSet, whatever the variable or database. Results can
// only be compared between runs that start it from the same value.
double sStored = 0.0;

// A call without an owner is logged as "of 0" instead of reaching through an empty handle.
uint64_t OwnerOf(const Handle<KS::GameObjectReference>& owner)
{
    return owner.Valid() ? owner->GetValue() : 0;
}

double SharedGet(uint64_t id, const Handle<KS::GameObjectReference>& owner, int32_t)
{
    sCalls.push_back("get " + std::to_string(id) + " of " + std::to_string(OwnerOf(owner)));
    // The value is common to the ids, so 100 per id shows which variable was read: after 4 is
    // stored, id 1 reads as 104 and id 3 as 304.
    return sStored + double(id) * 100.0;
}

// The database that SharedSet writes back into, or null for no write-back. It is not owned, so it
// must be cleared before that database goes away.
VariableDatabase* sEchoTarget = nullptr;

// Stores the value; for id 3 writes it back into the same variable, halved.
void SharedSet(double value, uint64_t id, const Handle<KS::GameObjectReference>& owner, int32_t)
{
    sCalls.push_back("set " + std::to_string(id) + " to " + std::to_string(value) + " of " +
                     std::to_string(OwnerOf(owner)));
    sStored = value;
    if (id == 3 && sEchoTarget != nullptr) {
        // Nothing here ends the recursion: the halved value goes to the same id again, so the
        // database has to take this nested write without calling the setter once more.
        sEchoTarget->UpdateValue(id, value / 2.0);
    }
}

// Leaves no line in the log, and its constant cannot be mistaken for a SharedGet result, which is
// never negative with the values used here.
double OtherGet(uint64_t, const Handle<KS::GameObjectReference>&, int32_t)
{
    return -1.0;
}

const SharedVariableNames& TestSet()
{
    // Static, because databases are given the address of the set and not a copy. The ids, names
    // and accessors match those in SetUpLikeAnObject and Provide; a difference would make the two
    // runs differ for the wrong reason.
    static const SharedVariableNames set({{1, "This/A", &SharedGet, &SharedSet},
                                          {2, "This/B", &SharedGet, &SharedSet},
                                          {3, "This/C", &SharedGet, &SharedSet}},
                                         0);
    return set;
}

// The three built-ins as an object's database holds them, then a variable of its own.
void SetUpLikeAnObject(VariableDatabase& database)
{
    const char* const names[] = {"This/A", "This/B", "This/C"};
    for (uint64_t id = 1; id <= 3; ++id) {
        database.CreateExplicit(id, names[id - 1], 0.0);
        // Creation comes first, since the accessors are attached to a variable by its id.
        database.SetCustomGetterSetter(id, &SharedGet, &SharedSet);
    }
    // Id 100 is not in the shared set, so a database with the set has to handle shared variables
    // and one of its own side by side.
    database.CreateExplicit(100, "Score", 5.0);
}

// Everything a caller can see of a database, as text: its listing, values,
// names and keys, its file form, its expression entries and its copy's.
std::string View(const Handle<VariableDatabase>& database)
{
    std::string view;
    std::vector<VariableRecord> records;
    database->GetNamesAndEmptyFolders(records);
    database->GetNames(records, true, "");
    database->GetNames(records, false, "Obj");
    for (const VariableRecord& record : records) {
        view += std::string(record.name) + "#" + std::to_string(record.id) + " ";
    }
    view += "\n";
    // Ids 0 and 4 are in neither the set nor the scripts' variables, so the answers for absent ids
    // are compared too.
    for (uint64_t id : {0, 1, 2, 3, 4, 100}) {
        const char* name = database->GetName(id);
        const char* canonical = database->GetCanonicalName(id);
        // Get runs a variable's custom getter where it has one, so building the view also adds
        // lines to sCalls.
        view += std::to_string(id) + (database->Exists(id) ? " exists " : " absent ") +
                std::to_string(database->Get(id)) + " " + (name != nullptr ? name : "-") + " " +
                (canonical != nullptr ? canonical : "-") + "\n";
    }
    Handle<Archive> archive(KS::ObjectTracker::GetInstance()->CreateObject<Archive>(0));
    database->Serialize(archive, -1, false);
    view += EncodeArchiveToString(archive) + "\n";
    // Besides exact names this asks for one in another case, a last path part alone, and names
    // that only some scripts give. The answers are not judged here, only required to be the same
    // in both runs.
    for (const char* text : {"This/A", "this/b", "c", "Renamed", "Score", "Other"}) {
        view += std::string(text) + "=" + std::to_string(database->FindByNameOrPath(text)) + " ";
    }
    view += "\n";
    std::vector<KS::ExpressionVariable> entries;
    database->AppendExpressionMap(entries);
    for (const KS::ExpressionVariable& entry : entries) {
        // The kind decides what the address is: for kVariable it points at the double itself,
        // otherwise at a function that takes the entry's context and returns the value. Reading
        // one as the other would be undefined behaviour.
        const double value = entry.kind == KS::ExpressionVariable::kVariable
                                 ? *static_cast<const double*>(entry.address)
                                 : reinterpret_cast<double (*)(void*)>(const_cast<void*>(entry.address))(entry.context);
        view += std::string(entry.name) + "=" + std::to_string(value) + " ";
    }
    // The copy is read and saved as well, so anything Duplicate loses from a shared variable shows
    // up as a difference in the text.
    Handle<VariableDatabase> copy = database->Duplicate(0);
    Handle<Archive> copied(KS::ObjectTracker::GetInstance()->CreateObject<Archive>(0));
    copy->Serialize(copied, -1, false);
    view += "\ncopy " + std::to_string(copy->Get(1)) + " " + EncodeArchiveToString(copied);
    return view;
}

// The file form of a database set up like an object's, with stored values.
Handle<Archive> SavedObjectVariables()
{
    Handle<VariableDatabase> saved(KS::ObjectTracker::GetInstance()->CreateObject<VariableDatabase>(0));
    SetUpLikeAnObject(*saved);
    // Without its accessors variable 2 takes 8.5 as a plain value. Had they stayed, the write
    // would run SharedSet and change sStored and the log in the middle of the script that asked
    // for this archive.
    saved->SetCustomGetterSetter(2, nullptr, nullptr);
    saved->UpdateValue(2, 8.5);
    Handle<Archive> archive(KS::ObjectTracker::GetInstance()->CreateObject<Archive>(0));
    saved->Serialize(archive, -1, false);
    return ReencodeArchive(archive, 0);
}

// The same variables saved in another order than the set's, under their shared names.
Handle<Archive> SavedOutOfOrder()
{
    Handle<VariableDatabase> saved(KS::ObjectTracker::GetInstance()->CreateObject<VariableDatabase>(0));
    // The order is 2, 1, 3 against the set's 1, 2, 3, and the values 1, 2, 3 follow the saved
    // order, so a value matched by position instead of by id would land on the wrong variable.
    saved->CreateExplicit(2, "This/B", 1.0);
    saved->CreateExplicit(1, "This/A", 2.0);
    saved->CreateExplicit(3, "This/C", 3.0);
    Handle<Archive> archive(KS::ObjectTracker::GetInstance()->CreateObject<Archive>(0));
    saved->Serialize(archive, -1, false);
    return ReencodeArchive(archive, 0);
}

// What an object's set-up does: the whole set in one pass where the database
// has it as its shared set, else each variable on its own.
void Provide(VariableDatabase& database)
{
    // True means the set supplied the variables and their accessors, so the loop below must not
    // run as well. A database without a shared set takes the loop.
    if (database.ProvideSharedVariables()) {
        return;
    }
    const char* const names[] = {"This/A", "This/B", "This/C"};
    for (uint64_t id = 1; id <= 3; ++id) {
        // An existing variable keeps its name and value and only gets the accessors. If id 2 is
        // already called "Other", it stays "Other".
        if (!database.Exists(id)) {
            database.CreateExplicit(id, names[id - 1], 0.0);
        }
        database.SetCustomGetterSetter(id, &SharedGet, &SharedSet);
    }
}

// One sequence of edits. The text names the case in failure output and, with other characters
// replaced, in the test's name, so it has to stay unique after that replacement.
struct ScriptCase {
    const char* what;
    std::function<void(VariableDatabase&)> script;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScriptCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const ScriptCase& script, std::ostream* out)
{
    *out << script.what;
}

// A script runs once on a plain database and once on one with the shared set, so an expectation
// inside it has to hold for both.
const ScriptCase kScripts[] = {
    {"set up, then written through the setter",
     [](VariableDatabase& d) {
         SetUpLikeAnObject(d);
         d.UpdateValue(1, 4.0);
         d.UpdateValue(100, 6.0);
     }},
    {"a setter that writes its own variable",
     [](VariableDatabase& d) {
         SetUpLikeAnObject(d);
         // Writing 10 makes the setter write 5 back into variable 3, and writing 2 makes it write
         // 1.
         sEchoTarget = &d;
         d.UpdateValue(3, 10.0);
         d.UpdateValue(3, 2.0);
         // The database lives for one pass of the test loop only, so the pointer must not outlast
         // the script.
         sEchoTarget = nullptr;
     }},
    {"read from a file over the set-up ones, then set up again",
     [](VariableDatabase& d) {
         SetUpLikeAnObject(d);
         d.Deserialize(SavedObjectVariables(), -1, false);
         // Only 1 and 3 get accessors again; 2 is left as the read made it.
         d.SetCustomGetterSetter(1, &SharedGet, &SharedSet);
         d.SetCustomGetterSetter(3, &SharedGet, &SharedSet);
     }},
    {"merged from a file",
     [](VariableDatabase& d) {
         SetUpLikeAnObject(d);
         // Variable 2 meets the file's record without accessors, while 1 and 3 still have theirs.
         // The final true asks for a merge.
         d.SetCustomGetterSetter(2, nullptr, nullptr);
         d.Deserialize(SavedObjectVariables(), -1, true);
     }},
    {"renamed",
     [](VariableDatabase& d) {
         SetUpLikeAnObject(d);
         d.UpdateName(2, "Renamed");
         d.UpdateValue(2, 3.0);
     }},
    {"removed and reordered",
     [](VariableDatabase& d) {
         SetUpLikeAnObject(d);
         d.Remove(1);
         // Ids and names are parallel, four of each. Variable 1 is already removed, and id 0 goes
         // with "Folder", a name that belongs to no variable.
         const uint64_t ids[] = {3, 0, 100, 2};
         const char* const names[] = {"This/C", "Folder", "Score", "This/B"};
         d.Reorder(ids, names, 4);
     }},
    {"stored under another name and back",
     [](VariableDatabase& d) {
         SetUpLikeAnObject(d);
         // Variable 2 leaves its shared name and returns to it two lines later, with a new value
         // each time. Variable 1 keeps its name and changes only its value.
         d.CreateExplicit(2, "Other", 4.0);
         d.CreateExplicit(1, "This/A", 7.0);
         d.CreateExplicit(2, "This/B", 3.0);
     }},
    {"other accessors or none",
     [](VariableDatabase& d) {
         SetUpLikeAnObject(d);
         // Three ways to differ from the set's row: another getter, no accessors at all, and the
         // same getter without its setter. The writes that follow must treat them as plain records
         // would.
         d.SetCustomGetterSetter(1, &OtherGet, nullptr);
         d.SetCustomGetterSetter(2, nullptr, nullptr);
         d.SetCustomGetterSetter(3, &SharedGet, nullptr);
         d.UpdateValue(1, 1.5);
         d.UpdateValue(2, 2.5);
         d.UpdateValue(3, 3.5);
     }},
    {"looked up by name before the accessors",
     [](VariableDatabase& d) {
         d.CreateExplicit(1, "This/A", 2.0);
         // The lookup comes before variable 2 exists, so a later search must still find names
         // added after the first one.
         EXPECT_EQ(d.GetIdentifier("This/A"), 1u);
         d.CreateExplicit(2, "This/B", 0.0);
         d.SetCustomGetterSetter(2, &SharedGet, &SharedSet);
         // Creates by name alone, and the name already belongs to variable 2.
         d.Create("This/B", 9.0);
     }},
    {"provided in one pass",
     [](VariableDatabase& d) {
         Provide(d);
         d.CreateExplicit(100, "Score", 5.0);
         d.UpdateValue(1, 4.0);
     }},
    {"provided over one renamed and one looked up",
     [](VariableDatabase& d) {
         // Id 2 exists under a name that is not the set's and id 3 under its shared one, so
         // Provide has only id 1 to create.
         d.CreateExplicit(2, "Other", 4.0);
         d.CreateExplicit(3, "This/C", 1.0);
         Provide(d);
         d.UpdateValue(2, 2.0);
     }},
    {"provided after the keys are made",
     [](VariableDatabase& d) {
         d.CreateExplicit(1, "This/A", 2.0);
         // Zero is the answer for an unknown name. The search is made only so that lookup has been
         // used before Provide adds variables.
         EXPECT_EQ(d.GetIdentifier("Nothing"), 0u);
         Provide(d);
     }},
    {"provided twice, then read from a file and provided again",
     [](VariableDatabase& d) {
         Provide(d);
         // The second call finds the variables in place and must change nothing a plain database
         // would not.
         Provide(d);
         d.Deserialize(SavedObjectVariables(), -1, false);
         Provide(d);
         d.UpdateValue(2, 1.0);
     }},
    {"read from a file in another order, then provided",
     [](VariableDatabase& d) {
         Provide(d);
         // The read replaces what was provided, in the order 2, 1, 3, before the variables are
         // provided once more.
         d.Deserialize(SavedOutOfOrder(), -1, false);
         Provide(d);
     }},
    {"emptied and filled again",
     [](VariableDatabase& d) {
         SetUpLikeAnObject(d);
         d.RemoveAll();
         // Only variable 3 comes back, so the set's other two rows must not reappear with it.
         d.CreateExplicit(3, "This/C", 1.0);
     }},
};

class SharedVariableNamesTest : public ::testing::TestWithParam<ScriptCase> {};

// A database holding shared variables answers, tells, saves and copies
// exactly as one whose variables are all records of its own.
TEST_P(SharedVariableNamesTest, BehavesAsPlainRecords)
{
    std::string views[2];
    std::vector<std::string> calls[2];
    for (int shared = 0; shared < 2; ++shared) {
        Handle<VariableDatabase> database(KS::ObjectTracker::GetInstance()->CreateObject<VariableDatabase>(0));
        Handle<KS::GameObjectReference> owner(
            KS::ObjectTracker::GetInstance()->CreateObject<KS::GameObjectReference>(0));
        owner->SetValue(7);
        database->SetOwnerReference(owner);
        if (shared == 1) {
            // Given before the script runs, while the database is still empty, so that the
            // variables are created with the set already known.
            database->SetSharedNames(&TestSet());
        }
        // The observer writes into the same log as the accessors, so the order between
        // notifications and accessor calls is compared as well.
        RecordingObserver recorder(&sCalls);
        database->AddChangeObserver(&recorder);
        // Cleared after the set-up, so events from attaching the owner, the set and the observer
        // do not count. The stored value restarts too, or the second run would read what the first
        // one left.
        sCalls.clear();
        sStored = 0.0;
        GetParam().script(*database);
        views[shared] = View(database);
        // Taken after View, so the getter calls made while reading the end state are part of the
        // comparison.
        calls[shared] = sCalls;
        // The recorder is destroyed before the database, being declared after it, so the database
        // must let go of it first.
        database->RemoveChangeObserver(&recorder);
    }
    EXPECT_EQ(views[1], views[0]);
    EXPECT_EQ(calls[1], calls[0]);
}

INSTANTIATE_TEST_SUITE_P(Scripts, SharedVariableNamesTest, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name: "removed and reordered" becomes "removed_and_reordered". The
                             // cast is needed because isalnum is undefined for negative char
                             // values.
                             std::string name;
                             for (const char* c = info.param.what; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

TEST(SharedVariableNamesValuesTest, DatabasesSharingTheSetKeepTheirOwnValuesAndOwners)
{
    Handle<VariableDatabase> databases[2];
    for (int i = 0; i < 2; ++i) {
        databases[i] = Handle<VariableDatabase>(KS::ObjectTracker::GetInstance()->CreateObject<VariableDatabase>(0));
        Handle<KS::GameObjectReference> owner(
            KS::ObjectTracker::GetInstance()->CreateObject<KS::GameObjectReference>(0));
        owner->SetValue(uint64_t(10 + i));
        databases[i]->SetOwnerReference(owner);
        databases[i]->SetSharedNames(&TestSet());
        // Variable 1 has no accessors and starts as 1 in the first database and 2 in the second,
        // so a value kept in the shared set would be overwritten by the later one.
        databases[i]->CreateExplicit(1, "This/A", double(i + 1));
        databases[i]->CreateExplicit(2, "This/B", 0.0);
        databases[i]->SetCustomGetterSetter(2, &SharedGet, &SharedSet);
    }
    databases[0]->UpdateValue(1, 30.0);
    EXPECT_EQ(databases[0]->Get(1), 30.0);
    EXPECT_EQ(databases[1]->Get(1), 2.0);

    sCalls.clear();
    // Both databases use the same accessor functions, so only the owner passed along, 10 or 11,
    // tells which of them made a call.
    databases[1]->UpdateValue(2, 4.0);
    databases[0]->Get(2);
    EXPECT_EQ(sCalls, (std::vector<std::string>{"set 2 to 4.000000 of 11", "get 2 of 10"}));

    // Each saves its own values; renaming one leaves the other's name.
    databases[1]->UpdateName(1, "Mine");
    EXPECT_STREQ(databases[0]->GetName(1), "This/A");
    Handle<Archive> archives[2];
    for (int i = 0; i < 2; ++i) {
        archives[i] = Handle<Archive>(KS::ObjectTracker::GetInstance()->CreateObject<Archive>(0));
        databases[i]->Serialize(archives[i], -1, false);
    }
    Handle<VariableDatabase> back(KS::ObjectTracker::GetInstance()->CreateObject<VariableDatabase>(0));
    back->Deserialize(ReencodeArchive(archives[0], 0), -1, false);
    EXPECT_EQ(back->Get(1), 30.0);
    // The file holds the stored value, not the getter's: the earlier Get(2) returned 4 + 200 = 204
    // through SharedGet, yet 0 was saved. This database has no accessors, so Get shows the stored
    // number.
    EXPECT_EQ(back->Get(2), 0.0);
    back->Deserialize(ReencodeArchive(archives[1], 0), -1, false);
    EXPECT_EQ(back->Get(1), 2.0);
    // The write of 4 went to the setter and was also kept in the database's own record, which is
    // what was saved.
    EXPECT_EQ(back->Get(2), 4.0);
    EXPECT_STREQ(back->GetName(1), "Mine");
}

TEST(SharedVariableNamesSetTest, RefusesRowsItCannotKeep)
{
    // Id 0 and a null name are refused; id 6 is the first row that can be kept.
    std::vector<SharedVariableNames::Variable> rows = {{0, "Zero"}, {5, nullptr}, {6, "Six"}};
    // Together with id 6 this makes one usable row more than the set holds. The repeated name is
    // no reason for refusal, since the ids differ.
    for (uint64_t id = 100; id < 100 + SharedVariableNames::kMaxCount; ++id) {
        rows.push_back({id, "Many"});
    }
    const SharedVariableNames set(rows, 0);
    EXPECT_EQ(set.GetCount(), SharedVariableNames::kMaxCount);
    EXPECT_EQ(set.FindSlot(0), -1);
    EXPECT_EQ(set.FindSlot(5), -1);
    // Slots count kept rows, not given ones: id 6 is the third row but gets slot 0.
    EXPECT_EQ(set.FindSlot(6), 0);
    // Id 6 took one place, so the last id of the run is the one left out.
    EXPECT_EQ(set.FindSlot(100 + SharedVariableNames::kMaxCount - 1), -1);
    EXPECT_NE(set.Find(6, "Six"), nullptr);
    // Find needs the id and the exact name, including case; a null name matches nothing.
    EXPECT_EQ(set.Find(6, "six"), nullptr);
    EXPECT_EQ(set.Find(6, nullptr), nullptr);
}

} // namespace
