#include "data/ValueReference.h"

#include <bit>
#include <vector>

#include "actions/ActionMonitor.h"
#include "assets/Project.h"
#include "core/AppRoot.h"
#include "data/VariableDatabase.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// The root-level databases searched after the objects, in search order. The
// network session and the scene keep no variables yet.
std::vector<Handle<VariableDatabase>> RootDatabases(int32_t pool)
{
    std::vector<Handle<VariableDatabase>> databases;
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    if (!root.Valid()) {
        return databases;
    }
    if (root->mActionMonitor.Valid()) {
        databases.push_back(root->mActionMonitor->GetVariables());
    }
    if (root->mProject.Valid()) {
        databases.push_back(root->mProject->mVariables);
        databases.push_back(root->mProject->mSystemVariables);
    }
    return databases;
}

// The object's database, then its parents', for as long as test says no.
template <typename Test>
Handle<VariableDatabase> SearchObjectChain(Handle<GameObject> object, Test test)
{
    for (; object.Valid(); object = object->GetParent()) {
        const Handle<VariableDatabase>& variables = object->GetVariables();
        if (variables.Valid() && test(*variables)) {
            return variables;
        }
    }
    return Handle<VariableDatabase>();
}

} // namespace

ValueReference::Info ValueReference::Info::Constant(double value)
{
    return {0, std::bit_cast<uint64_t>(value)};
}

ValueReference::Info ValueReference::Info::Bound(uint64_t variableIdentifier, uint64_t ownerIdentifier)
{
    return {variableIdentifier, ownerIdentifier};
}

double ValueReference::Info::GetConstant() const
{
    return std::bit_cast<double>(payload);
}

double ValueReference::Get(int32_t pool) const
{
    (void)pool;  // the variable databases of the pool's root are not searched yet
    return mConstant;
}

void ValueReference::Set(double value, int32_t pool)
{
    (void)pool;
    mConstant = value;
}

void ValueReference::LinkToVariable(uint64_t variableIdentifier, const Handle<GameObjectReference>& owner)
{
    mVariableIdentifier = variableIdentifier;
    mOwnerReference = owner;
}

void ValueReference::UpdateIdentifierAndValue(uint64_t variableIdentifier, uint64_t ownerIdentifier, double value,
                                              int32_t pool)
{
    mVariableIdentifier = variableIdentifier;
    if (variableIdentifier == 0) {
        mConstant = value;
        return;
    }
    mConstant = 0.0;
    if (ownerIdentifier == 0) {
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
    if (info->payload != 0) {
        mOwnerReference = GameObjectReference::CreateMonitoredReference(info->payload, pool);
    }
}

const char* ValueReference::GetName(int32_t pool) const
{
    Handle<VariableDatabase> database = FindVariableDatabase(mVariableIdentifier, mOwnerReference, pool);
    return database.Valid() ? database->GetName(mVariableIdentifier) : nullptr;
}

Handle<VariableDatabase> ValueReference::FindVariableDatabase(uint64_t variableIdentifier,
                                                              const Handle<GameObjectReference>& owner, int32_t pool)
{
    if (variableIdentifier == 0) {
        return Handle<VariableDatabase>();
    }
    auto holds = [variableIdentifier](const VariableDatabase& variables) { return variables.Exists(variableIdentifier); };
    Handle<AppRoot> root = AppRoot::GetInstance(pool);
    Handle<Scene> scene = root.Valid() && root->mSceneManager.Valid() ? root->mSceneManager->GetCurrentScene()
                                                                      : Handle<Scene>();
    if (owner.Valid() && scene.Valid()) {
        Handle<VariableDatabase> found = SearchObjectChain(scene->FindObjectByIdentifier(owner->GetValue()), holds);
        if (found.Valid()) {
            return found;
        }
    }
    for (const Handle<VariableDatabase>& database : RootDatabases(pool)) {
        if (database.Valid() && holds(*database)) {
            return database;
        }
    }
    return Handle<VariableDatabase>();
}

ValueReference ValueReference::FindVariable(const char* name, const Handle<GameObject>& object, int32_t pool,
                                            Handle<VariableDatabase>& database)
{
    uint64_t id = 0;
    auto finds = [name, &id](const VariableDatabase& variables) {
        id = variables.FindByNameOrPath(name);
        return id != 0;
    };
    database = SearchObjectChain(object, finds);
    for (const Handle<VariableDatabase>& candidate : RootDatabases(pool)) {
        if (database.Valid()) {
            break;
        }
        if (candidate.Valid() && finds(*candidate)) {
            database = candidate;
        }
    }
    ValueReference found;
    if (!database.Valid()) {
        return found;
    }
    // An owner reference of the result's own: changing it must not move the database's.
    const Handle<GameObjectReference>& owner = database->GetOwnerReference();
    found.LinkToVariable(id, owner.Valid() ? GameObjectReference::CreateMonitoredReference(owner->GetValue(), pool)
                                           : Handle<GameObjectReference>());
    return found;
}

} // namespace KS
