#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "scene/GameObjectReference.h"

namespace KS {

class GameObject;
class VariableDatabase;

// A number a designer either types in or binds to a variable: a constant
// while the variable id is 0, else a link to that variable, with an optional
// owner object whose variables are looked in first. A plain value: copies
// share the owner reference object.
//
// Variables are not resolved yet: a bound reference answers the last value
// stored through it (0 right after binding by id) and keeps writes to itself.
class ValueReference {
public:
    // The 16-byte archived form.
    struct Info {
        uint64_t variableIdentifier = 0;  // 0 for a constant
        // A bound reference: the owner's persistent identifier, 0 for none.
        // A constant: the bits of its f64 value.
        uint64_t payload = 0;

        static Info Constant(double value);
        static Info Bound(uint64_t variableIdentifier, uint64_t ownerIdentifier);
        double GetConstant() const;
    };
    static_assert(sizeof(Info) == 16, "the archived form is two u64 words");

    ValueReference() = default;
    explicit ValueReference(double constant) : mConstant(constant) {}

    double Get(int32_t pool) const;
    void Set(double value, int32_t pool);
    // The display name of the bound variable in the database that holds its id
    // now; null for a constant or when no database holds it.
    const char* GetName(int32_t pool) const;

    // The first database holding a variable with the id: the owner object's
    // and its parents' (in the current scene), the action parameters, then
    // the project's globals and system variables. Null for id 0 or when none
    // holds it.
    static Handle<VariableDatabase> FindVariableDatabase(uint64_t variableIdentifier,
                                                         const Handle<GameObjectReference>& owner, int32_t pool);
    // Binds a name (or canonical path) the object can see: its own variables
    // and its parents', the action parameters, the project's globals and
    // system variables, in that order. Bound with an owner reference of its own
    // naming the database's owner object; the constant 0 and a null database
    // when nothing is found.
    static ValueReference FindVariable(const char* name, const Handle<GameObject>& object, int32_t pool,
                                       Handle<VariableDatabase>& database);

    // Binds without touching the constant.
    void LinkToVariable(uint64_t variableIdentifier, const Handle<GameObjectReference>& owner);
    // Id 0: becomes the constant value, the owner stays. Otherwise binds with
    // the constant 0 and an owner naming ownerIdentifier (none for 0), changing
    // a held owner reference in place so its other holders follow.
    void UpdateIdentifierAndValue(uint64_t variableIdentifier, uint64_t ownerIdentifier, double value, int32_t pool);

    Info SerializeToInfo() const;
    // Null gives the constant 0. The owner of a bound record is a new
    // monitored reference in pool.
    void DeserializeFromInfo(const Info* info, int32_t pool);

    bool IsConstant() const { return mVariableIdentifier == 0; }
    uint64_t GetVariableIdentifier() const { return mVariableIdentifier; }
    const Handle<GameObjectReference>& GetOwnerReference() const { return mOwnerReference; }
    // The owner's persistent identifier when bound with a valid owner, else 0.
    uint64_t GetOwnerIdentifier() const;

private:
    uint64_t mVariableIdentifier = 0;  // 0: constant
    double mConstant = 0.0;            // the value while the id is 0
    Handle<GameObjectReference> mOwnerReference;  // may be null
};

} // namespace KS
