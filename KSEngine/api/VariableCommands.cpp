/*
 * Reads, changes and lists the numeric variables of the current root's databases for a C caller. A
 * changing command turns its source into a database, checks it, notes the old state, makes the
 * change and, where an undo stack exists, records an UndoChangeVariable step; removal records
 * first, and a reorder lets the step itself do the work. Listings instead take an object id,
 * gather records from the databases into one shared vector and copy them into an array for the
 * caller. Source 3 depends on the selection at the moment of the call, so the same arguments can
 * reach another object later.
 */
#include "api/VariableCommands.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "actions/ActionMonitor.h"
#include "api/CommandContext.h"
#include "api/DataOrderCheck.h"
#include "core/RootServices.h"
#include "data/ValueReference.h"
#include "data/VariableDatabase.h"
#include "editor/DataSources.h"
#include "editor/SelectionManager.h"
#include "editor/UndoChangeVariable.h"
#include "editor/UndoManager.h"
#include "project/Project.h"
#include "project/SharedSessionData.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::UndoChangeVariable;
using KS::UndoManager;
using KS::VariableDatabase;
using KS::VariableSource;
using Records = std::vector<KS::VariableRecord>;

// The accumulation kind of a variable's rename.
constexpr int32_t kRenameKind = 3;

// The object source 3 names: the selection's only object.
Handle<GameObject> SelectedObject(const KS::RootServices& root)
{
    Handle<KS::SelectionManager> selection = root.Get<KS::SelectionManager>();
    return selection.Valid() && selection->GetSelectedCount() == 1 ? selection->GetSelected(0) : Handle<GameObject>();
}

// The object source names, whose placement variables move it; null for other sources.
Handle<GameObject> EditedOwner(int source)
{
    return VariableSource(source) == VariableSource::kGameObject ? SelectedObject(KS::RootServices::Current())
                                                                 : Handle<GameObject>();
}

// The database a changing command acts on; the action parameters are only listed.
Handle<VariableDatabase> EditedDatabase(int source)
{
    return KS::VariablesOfSource(KS::RootServices::Current().GetPool(), VariableSource(source), EditedOwner(source));
}

// A new step on the editor's stack; null while a game runs, where nothing is recorded.
Handle<UndoChangeVariable> NewStep(const Handle<UndoManager>& undo, const char* name)
{
    return undo.Valid() ? UndoManager::CreateCheckpoint<UndoChangeVariable>(name, undo->GetPool())
                        : Handle<UndoChangeVariable>();
}

// A live object; 0 and all ones name none.
Handle<GameObject> ListedObject(uint64_t objectID)
{
    return objectID == 0 || objectID == ~uint64_t(0) ? Handle<GameObject>()
                                                     : KS::Command::Resolve<GameObject>(objectID);
}

Handle<VariableDatabase> ActionParameters(const KS::RootServices& root)
{
    Handle<KS::ActionMonitor> monitor = root.Get<KS::ActionMonitor>();
    return monitor.Valid() ? monitor->GetVariables() : Handle<VariableDatabase>();
}

// The databases past the object's own, in the order every listing and lookup
// takes them: action parameters (when asked), scene, project, system, network.
std::vector<Handle<VariableDatabase>> SharedDatabases(const KS::RootServices& root, bool includeActionParameters)
{
    const int32_t pool = root.GetPool();
    std::vector<Handle<VariableDatabase>> databases;
    if (includeActionParameters) {
        // Pushed even when null, as are those below: a database's place in the vector is its
        // meaning, and GetVariableNames pairs it with a separator by index.
        databases.push_back(ActionParameters(root));
    }
    for (VariableSource source :
         {VariableSource::kScene, VariableSource::kProject, VariableSource::kSystem, VariableSource::kNetwork}) {
        databases.push_back(KS::VariablesOfSource(pool, source, Handle<GameObject>()));
    }
    return databases;
}

// The listings gather into one vector kept from call to call (main thread
// only): the pickers ask for thousands of entries every frame, and a new
// vector growing into fresh pages each time costs many times the copy.
Records& GatheredRecords()
{
    static Records records;
    // clear keeps the capacity but drops the previous listing, which HandOut has already copied;
    // two listings cannot be gathered at once.
    records.clear();
    return records;
}

// Closes a section only when it added something: before is the record count at the section's
// start. With 4 records then and 6 now the separator becomes the 7th; with 4 and 4 nothing is
// added.
void AppendSeparator(Records& records, size_t before, const char* name)
{
    if (records.size() > before) {
        records.push_back({name, 0, 0, 0});
    }
}

// Copies the gathered records into a new[] array, since the shared vector is reused by the next
// listing. Only the name pointers are copied, so the texts still belong to the databases; no
// records gives a null array and count 0.
VariableNames HandOut(const Records& records)
{
    VariableNames names{nullptr, 0};
    if (!records.empty()) {
        names.records = new VariableRecord[records.size()];
        VariableRecord* out = names.records;
        for (const KS::VariableRecord& record : records) {
            *out++ = {record.name, record.id, record.ownerIdentifier, record.sourceTag};
        }
        names.count = int32_t(records.size());
    }
    return names;
}

} // namespace

extern "C" {

double GetVariableValue(uint64_t variableID, int source)
{
    Handle<VariableDatabase> database = EditedDatabase(source);
    return database.Valid() ? database->Get(variableID) : 0.0;
}

// An identifier of 0 marks records of databases that belong to no object, so it is turned away
// before the scene is searched.
double GetObjectVariableValue(uint64_t variableID, uint64_t ownerIdentifier)
{
    // Reading an ancestor through the selection would log a usage event and tell every pane.
    Handle<KS::Scene> scene = KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current());
    Handle<GameObject> owner = scene.Valid() && ownerIdentifier != 0 ? scene->FindObjectByIdentifier(ownerIdentifier)
                                                                     : Handle<GameObject>();
    Handle<VariableDatabase> database = owner.Valid() ? owner->GetVariables() : Handle<VariableDatabase>();
    return database.Valid() ? database->Get(variableID) : 0.0;
}

bool VariableExists(uint64_t variableID, int source)
{
    Handle<VariableDatabase> database = EditedDatabase(source);
    return database.Valid() && database->Exists(variableID);
}

void SetVariableValue(uint64_t variableID, int source, double value)
{
    Handle<VariableDatabase> database = EditedDatabase(source);
    if (!database.Valid() || !database->Exists(variableID)) {
        return;
    }
    // The value, the stored value and the owner's placement are all taken before UpdateValue,
    // which can change all three; a step built from later readings would undo to the new state.
    const double before = database->Get(variableID);
    const double storedBefore = database->GetStoredValue(variableID);
    const Handle<GameObject> owner = EditedOwner(source);
    const GameObject::LocalValues placed = owner.Valid() ? owner->GetLocalValues() : GameObject::LocalValues();
    database->UpdateValue(variableID, value);
    // A difference that is not a number counts as a change.
    if (std::fabs(float(value) - float(before)) < 0.00001f) {
        // The update above stands; only the undo step is left out. From 5.0 to 5.000001 the
        // difference is about 0.000001, so there is no step; 5.0 to 5.001 goes on to record one.
        return;
    }
    Handle<UndoManager> undo = KS::Command::UndoStack();
    if (Handle<UndoChangeVariable> step = NewStep(undo, "Change Value"); step.Valid()) {
        step->SetObject(variableID, database->GetName(variableID), before, UndoChangeVariable::kValueChanged,
                        VariableSource(source), database->GetOwnerReference());
        step->SetNewValue(value);
        // Stored values are kept beside the read ones because a variable with a custom getter can
        // read differently from what is stored.
        step->SetStoredValues(storedBefore, database->GetStoredValue(variableID));
        // A placement variable moves its object, so the step carries the local values from both
        // sides of the update.
        if (owner.Valid()) {
            step->SetPlacements(placed, owner->GetLocalValues());
        }
        undo->SetUndoCheckpoint(step);
    }
}

uint64_t CreateNewVariable(const char* name, int source)
{
    KS::Command::Event("Variable_create");
    Handle<VariableDatabase> database = EditedDatabase(source);
    if (!database.Valid() || name == nullptr || name[0] == '\0') {
        return 0;
    }
    // Looked up before Create, which gives an existing name's variable back set to 0. If Score
    // holds 7, before is 7 and the step becomes a value change from 7 to 0; for a new name before
    // is 0 and the step is a creation.
    const uint64_t existing = database->GetIdentifier(name);
    const double before = existing != 0 ? database->Get(existing) : 0.0;
    const double storedBefore = existing != 0 ? database->GetStoredValue(existing) : 0.0;
    const Handle<GameObject> owner = EditedOwner(source);
    const GameObject::LocalValues placed = owner.Valid() ? owner->GetLocalValues() : GameObject::LocalValues();
    const uint64_t id = database->Create(name, 0.0);
    Handle<UndoManager> undo = KS::Command::UndoStack();
    if (Handle<UndoChangeVariable> step = NewStep(undo, "Add Variable"); step.Valid()) {
        // Undoing the creation of a variable that was there already would delete it: it gets its value back instead.
        step->SetObject(id, database->GetName(id), before,
                        existing != 0 ? UndoChangeVariable::kValueChanged : UndoChangeVariable::kCreated,
                        VariableSource(source), database->GetOwnerReference());
        step->SetNewValue(0.0);
        // A fresh variable has no earlier stored value or placement to put back, so these are
        // recorded only for an existing one.
        if (existing != 0) {
            step->SetStoredValues(storedBefore, database->GetStoredValue(id));
            if (owner.Valid()) {
                step->SetPlacements(placed, owner->GetLocalValues());
            }
        }
        undo->SetUndoCheckpoint(step);
    }
    return id;
}

void SetVariableName(uint64_t variableID, int source, const char* name)
{
    KS::Command::DeferredEvent("Variable_set_name");
    Handle<VariableDatabase> database = EditedDatabase(source);
    if (!database.Valid() || name == nullptr || name[0] == '\0' || !database->Exists(variableID)) {
        return;
    }
    const std::string before = database->GetName(variableID);
    database->UpdateName(variableID, name);
    // The database refuses a name in use: the step records what it took.
    const char* after = database->GetName(variableID);
    Handle<UndoManager> undo = KS::Command::UndoStack();
    // Compares the texts, std::string against C string: equal means the rename was refused or
    // changed nothing, and no step is due.
    if (!undo.Valid() || before == after) {
        return;
    }
    Handle<UndoChangeVariable> open = undo->GetOpenCheckpoint<UndoChangeVariable>(variableID, kRenameKind);
    // A duplicated object's variable keeps its id: the open step may be another owner's.
    if (open.Valid() && !open->GetVariableDB().Equal(database)) {
        // Closing it first makes this rename start a step of its own below instead of being added
        // to the other owner's.
        undo->CloseOpenCheckpoint();
    } else if (open.Valid()) {
        // Only the new name is replaced, so the step keeps the name from before its first edit: hp
        // typed on to hpM and then hpMax is one step from hp to hpMax.
        open->SetNameChange(after);
        return;
    }
    Handle<UndoChangeVariable> step = NewStep(undo, "Rename Variable");
    step->SetObject(variableID, before.c_str(), database->Get(variableID), UndoChangeVariable::kRenamed,
                    VariableSource(source), database->GetOwnerReference());
    step->SetNameChange(after);
    undo->SetAccumulatingCheckpoint(step, variableID, kRenameKind);
}

void RemoveVariable(uint64_t variableID, int source)
{
    KS::Command::Event("Variable_remove");
    Handle<VariableDatabase> database = EditedDatabase(source);
    if (!database.Valid() || !database->Exists(variableID)) {
        return;
    }
    // The step is filled before Remove, as the name, stored value, accessors and order can be read
    // only while the variable is still there.
    Handle<UndoManager> undo = KS::Command::UndoStack();
    if (Handle<UndoChangeVariable> step = NewStep(undo, "Delete Variable"); step.Valid()) {
        // The stored value, not what a getter reads: that is what the file held.
        step->SetObject(variableID, database->GetName(variableID), database->GetStoredValue(variableID),
                        UndoChangeVariable::kRemoved, VariableSource(source), database->GetOwnerReference());
        VariableDatabase::CustomGetter getter = nullptr;
        VariableDatabase::CustomSetter setter = nullptr;
        database->GetCustomGetterSetter(variableID, &getter, &setter);
        step->SetRemovedAccessors(getter, setter);
        step->SetOrderBefore(*database);
        undo->SetUndoCheckpoint(step);
    }
    database->Remove(variableID);
}

uint64_t GetVariableListRevision(void)
{
    return VariableDatabase::GetListRevision();
}

// Checks both orders against the database as it is now, then builds a step and applies it through
// Redo, so the first run and a later redo follow the same path.
void ReorderVariableDatabase(int source, const uint64_t* oldIDs, const char* const* oldNames, int oldCount,
                             const uint64_t* newIDs, const char* const* newNames, int newCount)
{
    Handle<VariableDatabase> database = EditedDatabase(source);
    if (!database.Valid()) {
        return;
    }
    Records present;
    database->GetNamesAndEmptyFolders(present);
    std::vector<KS::DataOrderEntry> entries;
    for (const KS::VariableRecord& record : present) {
        entries.push_back({record.id, record.name});
    }
    // Receives the id of the one variable the new order leaves out. With a, b and c present, a new
    // order c, a passes with b's id here; one naming only c is refused.
    uint64_t missing = 0;
    if (!KS::DataOrderCheck(std::move(entries))
             .Accepts(oldIDs, oldNames, oldCount, newIDs, newNames, newCount, true, missing)) {
        return;
    }
    KS::Command::Event("Variable_reorder");
    // The step carries the change in every mode; only the editor keeps it.
    Handle<UndoManager> undo = KS::Command::UndoStack();
    // NewStep is not used here: it gives null without an undo stack, and there would be no step to
    // apply.
    Handle<UndoChangeVariable> step = UndoManager::CreateCheckpoint<UndoChangeVariable>(
        missing != 0 ? "Delete variable" : "Change variables", KS::RootServices::Current().GetPool());
    if (!step.Valid()) {
        return;
    }
    step->SetReorder(VariableSource(source), database->GetOwnerReference(), oldIDs, oldNames, oldCount, newIDs,
                     newNames, newCount);
    if (missing != 0) {
        step->SetObject(missing, database->GetName(missing), database->Get(missing), UndoChangeVariable::kReordered,
                        VariableSource(source), database->GetOwnerReference());
    }
    if (undo.Valid()) {
        undo->SetUndoCheckpoint(step);
    }
    step->Redo();
}

// Sections come out in a fixed order, and those before the network's are closed by a separator if
// they have entries, save the system variables. For a parent with x, an object with y, a scene
// with z and nothing else, the list is x, y, -GameObjectSeparator, z, -SceneSeparator.
VariableNames GetVariableNames(uint64_t objectID, bool includeActionParameters, bool prefixAncestors)
{
    const KS::RootServices root = KS::RootServices::Current();
    Records& records = GatheredRecords();
    if (Handle<GameObject> object = ListedObject(objectID); object.Valid()) {
        for (Handle<GameObject> parent = object->GetParent(); parent.Valid(); parent = parent->GetParent()) {
            parent->GetVariables()->GetNames(records, true, prefixAncestors ? "Parents" : nullptr);
        }
        object->GetVariables()->GetNames(records, false, nullptr);
        AppendSeparator(records, 0, "-GameObjectSeparator");
    }
    const char* const separators[] = {"-ActionSeparator", "-SceneSeparator", "-ProjectSeparator", nullptr};
    // All five are fetched whatever the flag says, so that the indices match separators: 0 action
    // parameters, 1 scene, 2 project, 3 system. Starting the loop at 1 skips the action
    // parameters, and the network's database, last in the vector, is handled apart.
    std::vector<Handle<VariableDatabase>> databases = SharedDatabases(root, true);
    const Handle<VariableDatabase> network = databases.back();
    databases.pop_back();
    for (size_t i = includeActionParameters ? 0 : 1; i < databases.size(); ++i) {
        const size_t before = records.size();
        if (databases[i].Valid()) {
            databases[i]->GetNames(records, false, nullptr);
        }
        if (separators[i] != nullptr) {
            AppendSeparator(records, before, separators[i]);
        }
    }
    if (network.Valid()) {
        const size_t before = records.size();
        // The network's separator comes ahead of its entries, dividing them from the system
        // variables, which have none after them. It is taken off again if no entry followed.
        records.push_back({"-NetworkSeparator", 0, 0, 0});
        network->GetNames(records, false, nullptr);
        if (records.size() == before + 1) {
            records.pop_back();
        }
    }
    return HandOut(records);
}

VariableNames GetVariableNamesAndEmptyFolders(uint64_t objectID, bool includeActionParameters)
{
    const KS::RootServices root = KS::RootServices::Current();
    Records& records = GatheredRecords();
    if (Handle<GameObject> object = ListedObject(objectID); object.Valid()) {
        object->GetVariables()->GetNamesAndEmptyFolders(records);
    }
    for (const Handle<VariableDatabase>& database : SharedDatabases(root, includeActionParameters)) {
        if (database.Valid()) {
            database->GetNamesAndEmptyFolders(records);
        }
    }
    return HandOut(records);
}

void ReleaseVariableNames(VariableNames names)
{
    delete[] names.records;
}

// The first database with the id wins. Ancestors are not searched, and the action parameters are,
// as there is no flag to leave them out.
const char* GetVariableName(uint64_t variableID, uint64_t objectID)
{
    const KS::RootServices root = KS::RootServices::Current();
    if (Handle<GameObject> object = ListedObject(objectID); object.Valid()) {
        if (const char* name = object->GetVariables()->GetName(variableID)) {
            return name;
        }
    }
    for (const Handle<VariableDatabase>& database : SharedDatabases(root, true)) {
        if (const char* name = database.Valid() ? database->GetName(variableID) : nullptr) {
            return name;
        }
    }
    return nullptr;
}

void GetVariableID(const char* name, uint64_t objectID, uint64_t* outID, int* outSource)
{
    if (outID != nullptr) {
        *outID = 0;
    }
    // Tested after the id is cleared, so that a null name still yields 0.
    if (name == nullptr) {
        return;
    }
    Handle<VariableDatabase> database;
    const KS::ValueReference found =
        KS::ValueReference::FindVariable(name, ListedObject(objectID), KS::RootServices::Current().GetPool(), database);
    // FindVariable reports success through database: while it stays null nothing was found, and
    // *outSource keeps the caller's value.
    if (!database.Valid()) {
        return;
    }
    if (outID != nullptr) {
        *outID = found.GetVariableIdentifier();
    }
    if (outSource != nullptr) {
        *outSource = int(database->GetSourceTag());
    }
}

} // extern "C"
