/*
 * Resolves a number that is a constant or a link to a variable, searching the databases afresh for
 * each bound access. Lookups by id and by name share one search, which climbs from an object
 * through its parents, goes on to the root's databases and stops at the first match. A per-thread
 * stack of references in progress ends a binding that leads back to itself with 0. The remaining
 * code moves id, owner and constant to and from the archived record and the property editor's
 * cell; id 0 marks a constant in both.
 */
#include "data/ValueReference.h"

#include <array>
#include <bit>
#include <utility>

#include "core/ByteOrder.h"
#include "core/RootServices.h"
#include "core/EngineUtilities.h"
#include "core/FieldInfo.h"
#include "core/FieldInstance.h"
#include "core/Log.h"
#include "data/GameObjectAccess.h"
#include "data/VariableDatabase.h"
#include "data/VariableScopes.h"

namespace KS {

namespace {

// What a search needs of the pool's root; all null without a root.
struct SearchScope {
    explicit SearchScope(int32_t pool) : root(pool)
    {
        // This needs root already built, which the initializer list ensures. Element 0 of the
        // scene's databases is the one kept as the fallback for lookups by id.
        sceneVariables = VariableScopes::Instance().GetVariables(VariableScopes::kScene, root)[0];
    }

    RootServices root;
    Handle<VariableDatabase> sceneVariables;  // null without a current scene
};

// The databases a search asks after the objects, in the scopes' order; the
// scene's by name only. Absent ones are left null.
constexpr size_t kRootDatabaseCount = VariableScopes::kPlaceCount * VariableScopes::kDatabasesPerPlace;
using RootDatabases = std::array<Handle<VariableDatabase>, kRootDatabaseCount>;

RootDatabases GetRootDatabases(const SearchScope& scope, bool withScene)
{
    RootDatabases databases;
    if (!scope.root.Valid()) {
        return databases;
    }
    // The count runs apart from place, so skipping the scene leaves no gap: the later databases
    // move up and the unused entries at the end stay null, which Search passes over.
    size_t count = 0;
    for (int32_t place = 0; place < VariableScopes::kPlaceCount; ++place) {
        if (place == VariableScopes::kScene && !withScene) {
            continue;
        }
        for (Handle<VariableDatabase>& variables :
             VariableScopes::Instance().GetVariables(VariableScopes::Place(place), scope.root)) {
            databases[count++] = std::move(variables);
        }
    }
    return databases;
}

// The first database that test accepts: the object's, then its parents'
// (those without a database are passed over), then the root's in order.
template <typename Test>
Handle<VariableDatabase> Search(Handle<GameObject> object, const RootDatabases& databases, Test test)
{
    const GameObjectAccess& objects = GameObjectAccess::Get();
    // A null object skips this loop, so the search starts at the root's databases. The test runs
    // on one database at a time and not again after it accepts; FindVariable relies on that to
    // keep the id its test wrote last.
    for (; object.Valid(); object = objects.GetParent(object)) {
        const Handle<VariableDatabase>& variables = objects.GetVariables(object);
        if (variables.Valid() && test(*variables)) {
            return variables;
        }
    }
    for (const Handle<VariableDatabase>& variables : databases) {
        if (variables.Valid() && test(*variables)) {
            return variables;
        }
    }
    return Handle<VariableDatabase>();
}

// The bound references being read on this thread, innermost last. Meeting
// one again is a loop that would never end: an object's X bound to its own
// "This/X Position" reads the position, which reads X.
class NestedRead {
public:
    // References are compared by address, so a copy with the same binding counts as a different
    // one. A loop through fresh copies is still stopped, because a full stack refuses entry just
    // as a repeat does.
    explicit NestedRead(const ValueReference* reference)
    {
        for (int32_t i = 0; i < sCount; ++i) {
            if (sReading[i] == reference) {
                return;
            }
        }
        if (sCount == kMaxDepth) {
            return;
        }
        sReading[sCount++] = reference;
        mEntered = true;
    }
    ~NestedRead()
    {
        // A refused read pushed nothing, so it must not pop; the test of mEntered comes first for
        // that reason. Guards are locals and end in reverse order, so the entry dropped is this
        // guard's own. Back at depth 0 the flag is reset, and a later outermost read can log
        // again.
        if (mEntered && --sCount == 0) {
            sLoopReported = false;
        }
    }
    NestedRead(const NestedRead&) = delete;
    NestedRead& operator=(const NestedRead&) = delete;

    bool Entered() const { return mEntered; }
    // True the first time in the outermost read: one log line per loop, not one per turn.
    static bool ReportLoop()
    {
        bool first = !sLoopReported;
        sLoopReported = true;
        return first;
    }

private:
    static constexpr int32_t kMaxDepth = 32;  // deeper than any chain of proxies
    static thread_local const ValueReference* sReading[kMaxDepth];
    static thread_local int32_t sCount;
    static thread_local bool sLoopReported;
    bool mEntered = false;
};

thread_local const ValueReference* NestedRead::sReading[NestedRead::kMaxDepth] = {};
thread_local int32_t NestedRead::sCount = 0;
thread_local bool NestedRead::sLoopReported = false;

// A bound cell or constant's number, in the representation of the field's type.
void StoreCellNumber(FieldInstance& cell, const FieldInfo& field, double value)
{
    // An integer field loses its fraction, so 2.7 is stored as 2 and -2.7 as -2. Other types go
    // through float, which rounds a double such as 0.1. ReadCellNumber must choose the union
    // member by the same test.
    if (field.type == FieldType::kInteger) {
        cell.value.intValue = CutTowardZero(value);
    } else {
        cell.value.floatValue = float(value);
    }
}

double ReadCellNumber(const FieldInstance& cell, const FieldInfo& field)
{
    return field.type == FieldType::kInteger ? double(cell.value.intValue) : double(cell.value.floatValue);
}

} // namespace

ValueReference::Info ValueReference::Info::Constant(double value)
{
    // The bits are kept unchanged, so the archive returns the exact double: 1.0 is stored as
    // 0x3FF0000000000000.
    return {0, std::bit_cast<uint64_t>(value)};
}

ValueReference::Info ValueReference::Info::Bound(uint64_t variableIdentifier, uint64_t ownerIdentifier)
{
    // The identifier must not be 0, or the record would load as a constant and the owner's
    // identifier would be taken for the bits of a double. SerializeToInfo checks this before
    // calling.
    return {variableIdentifier, ownerIdentifier};
}

double ValueReference::Info::GetConstant() const
{
    return std::bit_cast<double>(payload);
}

void ValueReference::Info::Store(uint8_t* bytes) const
{
    // Fixed byte order makes the stored form the same on any host. The identifier fills bytes 0 to
    // 7 and the payload bytes 8 to 15, so the buffer needs room for 16.
    StoreLittleEndian64(bytes, variableIdentifier);
    StoreLittleEndian64(bytes + 8, payload);
}

ValueReference::Info ValueReference::Info::Load(const uint8_t* bytes)
{
    return {LoadLittleEndian64(bytes), LoadLittleEndian64(bytes + 8)};
}

double ValueReference::GetBound(int32_t pool) const
{
    // The guard has to live until the database's Get has returned, since that call is where a loop
    // comes back to this reference. With X bound to its own position, the outer read enters, the
    // inner one finds the same address and gives 0, and the outer read finishes with that.
    NestedRead read(this);
    if (!read.Entered()) {
        if (NestedRead::ReportLoop()) {
            KS_ERROR("A value bound to variable %llu reads itself through it; 0 is used there",
                     static_cast<unsigned long long>(mVariableIdentifier));
        }
        return 0.0;
    }
    Handle<VariableDatabase> database = FindVariableDatabase(mVariableIdentifier, mOwnerReference, pool);
    return database.Valid() ? database->Get(mVariableIdentifier) : 0.0;
}

void ValueReference::SetBound(double value, int32_t pool)
{
    Handle<VariableDatabase> database = FindVariableDatabase(mVariableIdentifier, mOwnerReference, pool);
    if (database.Valid()) {
        database->UpdateValue(mVariableIdentifier, value);
    }
}

void ValueReference::LinkToVariable(uint64_t variableIdentifier, const Handle<GameObjectReference>& owner)
{
    mVariableIdentifier = variableIdentifier;
    // The handle is shared, so a later change of owner made in place through FollowOwner also
    // reaches the caller's reference.
    mOwnerReference = owner;
}

void ValueReference::UpdateIdentifierAndValue(uint64_t variableIdentifier, uint64_t ownerIdentifier, double value,
                                              int32_t pool)
{
    mVariableIdentifier = variableIdentifier;
    // The owner handle kept here has no effect while the id is 0, because GetOwnerIdentifier then
    // reports 0. A later binding reuses it in place.
    if (variableIdentifier == 0) {
        mConstant = value;
        return;
    }
    mConstant = 0.0;
    FollowOwner(ownerIdentifier, pool);
}

void ValueReference::FollowOwner(uint64_t ownerIdentifier, int32_t pool)
{
    if (ownerIdentifier == 0) {
        // Drops this handle alone; other holders of the reference object keep their owner.
        mOwnerReference.Clear();
    } else if (mOwnerReference.Valid()) {
        mOwnerReference->SetValue(ownerIdentifier);
    } else {
        mOwnerReference = GameObjectReference::CreateMonitoredReference(ownerIdentifier, pool);
    }
}

uint64_t ValueReference::GetOwnerIdentifier() const
{
    if (mVariableIdentifier == 0 || !mOwnerReference.Valid()) {
        return 0;
    }
    return mOwnerReference->GetValue();
}

ValueReference::Info ValueReference::SerializeToInfo() const
{
    if (mVariableIdentifier == 0) {
        return Info::Constant(mConstant);
    }
    return Info::Bound(mVariableIdentifier, GetOwnerIdentifier());
}

void ValueReference::DeserializeFromInfo(const Info* info, int32_t pool)
{
    // Letting go of the old owner first means the record gets a new reference object, so copies
    // sharing the old one are not redirected.
    mOwnerReference.Clear();
    if (info == nullptr) {
        mVariableIdentifier = 0;
        mConstant = 0.0;
        return;
    }
    mVariableIdentifier = info->variableIdentifier;
    if (info->variableIdentifier == 0) {
        mConstant = info->GetConstant();
        return;
    }
    mConstant = 0.0;
    // A binding with an owner keeps its identifier as archived and returns before the translation
    // below.
    if (info->payload != 0) {
        mOwnerReference = GameObjectReference::CreateMonitoredReference(info->payload, pool);
        return;
    }
    // Only an unowned binding can be a scene variable of the scene the objects were copied from.
    RootServices root(pool);
    if (root.Valid()) {
        mVariableIdentifier = VariableScopes::Instance().TranslatePasted(root, mVariableIdentifier);
    }
}

void ValueReference::InitFieldInstance(FieldInstance& cell, const FieldInfo& field) const
{
    cell.variableID = mVariableIdentifier;
    cell.variableOwner = GetOwnerIdentifier();
    // A bound cell gets the number 0 here; the variable's current value is not read.
    StoreCellNumber(cell, field, mVariableIdentifier == 0 ? mConstant : 0.0);
    if (cell.numericMode == 1) {
        cell.numericMode = 0;
    }
}

void ValueReference::UpdateByFieldInstance(const FieldInstance& cell, const FieldInfo& field, int32_t pool)
{
    if (cell.variableID == 0) {
        // A cell holds a float or an integer: one still showing the constant
        // as it is leaves it at its full precision.
        FieldInstance shown = cell;
        // Rounds the constant exactly as InitFieldInstance does, so the comparison shows whether
        // the cell's number was changed. A constant 2.7 in an integer field shows 2: a cell still
        // at 2 keeps 2.7, while a cell at 3 makes the constant 3. A reference that was bound takes
        // the cell's number without comparing, so the id must be cleared after this test.
        StoreCellNumber(shown, field, mConstant);
        if (mVariableIdentifier != 0 || ReadCellNumber(shown, field) != ReadCellNumber(cell, field)) {
            mConstant = ReadCellNumber(cell, field);
        }
        mVariableIdentifier = 0;
        mOwnerReference.Clear();
        return;
    }
    mVariableIdentifier = cell.variableID;
    FollowOwner(cell.variableOwner, pool);
}

const char* ValueReference::GetName(int32_t pool) const
{
    Handle<VariableDatabase> database = FindVariableDatabase(pool);
    return database.Valid() ? database->GetName(mVariableIdentifier) : nullptr;
}

Handle<VariableDatabase> ValueReference::FindVariableDatabase(int32_t pool) const
{
    return FindVariableDatabase(mVariableIdentifier, mOwnerReference, pool);
}

Handle<VariableDatabase> ValueReference::FindVariableDatabase(uint64_t variableIdentifier,
                                                              const Handle<GameObjectReference>& owner, int32_t pool)
{
    if (variableIdentifier == 0) {
        return Handle<VariableDatabase>();
    }
    const SearchScope scope(pool);
    Handle<GameObject> object;
    if (owner.Valid()) {
        // The owner is looked up by identifier each time, which is how a replaced object with the
        // same identifier is picked up.
        object = GameObjectAccess::Get().FindInCurrentScene(scope.root, owner->GetValue());
    }
    auto holds = [variableIdentifier](const VariableDatabase& variables) { return variables.Exists(variableIdentifier); };
    // The scene's databases are left out here and come in as the fallback below. Searched in their
    // turn, they would win over the project's for an id held by both.
    Handle<VariableDatabase> found = Search(object, GetRootDatabases(scope, false), holds);
    return found.Valid() ? found : scope.sceneVariables;
}

ValueReference ValueReference::FindVariable(const char* name, const Handle<GameObject>& object, int32_t pool,
                                            Handle<VariableDatabase>& database)
{
    ValueReference found;
    // Cleared before the first return, so a null name cannot leave the caller with an earlier
    // result.
    database.Clear();
    if (name == nullptr) {
        return found;
    }
    uint64_t id = 0;
    auto finds = [name, &id](const VariableDatabase& variables) {
        // A database without the name sets id back to 0, so after the search id belongs to the
        // database returned.
        id = variables.FindByNameOrPath(name);
        return id != 0;
    };
    database = Search(object, GetRootDatabases(SearchScope(pool), true), finds);
    if (!database.Valid()) {
        return found;
    }
    // An owner reference of the result's own: changing it must not move the database's.
    const Handle<GameObjectReference>& owner = database->GetOwnerReference();
    // The owner named is that of the database found, not the object passed in. A variable found on
    // a parent is bound to the parent, and later reads by id start there.
    found.LinkToVariable(id, owner.Valid() ? GameObjectReference::CreateMonitoredReference(owner->GetValue(), pool)
                                           : Handle<GameObjectReference>());
    return found;
}

} // namespace KS
