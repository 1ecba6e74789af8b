#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Handle.h"
#include "data/GameObjectReference.h"

namespace KS {

class GameObject;
class VariableDatabase;
struct FieldInfo;
struct FieldInstance;

// A number a designer either types in or binds to a variable: a constant
// while the variable id is 0, else a link to that variable, with an optional
// owner object whose variables are looked in first. A plain value: copies
// share the owner reference object.
//
// A bound reference finds the database holding its id on every Get, Set and
// GetName, so a variable that moves between databases, or an owner object
// that is replaced, is followed at once. Binding never checks that the
// variable exists: one that has gone reads 0 and takes no writes. Main thread only.
class ValueReference {
public:
    // The 16-byte archived form.
    struct Info {
        uint64_t variableIdentifier = 0;  // 0 for a constant
        // A bound reference: the owner's persistent identifier, 0 for none.
        // A constant: the bits of its f64 value.
        uint64_t payload = 0;

        static constexpr size_t kStoredSize = 16;  // two little-endian u64, in field order

        static Info Constant(double value);
        static Info Bound(uint64_t variableIdentifier, uint64_t ownerIdentifier);
        double GetConstant() const;
        // The stored form: kStoredSize bytes.
        void Store(uint8_t* bytes) const;
        static Info Load(const uint8_t* bytes);
    };
    static_assert(sizeof(Info) == 16, "the archived form is two u64 words");

    ValueReference() = default;
    explicit ValueReference(double constant) : mConstant(constant) {}

    // The constant, or the bound variable's value; 0 when no database is found.
    // Inline for the constant: a frame reads thousands of them.
    double Get(int32_t pool) const { return mVariableIdentifier == 0 ? mConstant : GetBound(pool); }
    // Stores the constant, or updates the bound variable; nothing when no database is found.
    void Set(double value, int32_t pool)
    {
        if (mVariableIdentifier == 0) {
            mConstant = value;
        } else {
            SetBound(value, pool);
        }
    }
    // The display name of the bound variable in the database that holds its id
    // now; null for a constant or when no database holds it.
    const char* GetName(int32_t pool) const;

    // The database the reference reads from: null for a constant.
    Handle<VariableDatabase> FindVariableDatabase(int32_t pool) const;
    // The first database holding the id: the owner object's and its parents'
    // (in the current scene), the action parameters, the network session's,
    // the project's globals, then its system variables. When none holds it,
    // the current scene's own, so a variable that has gone reads 0 there; by
    // id the project's variables win over a scene's. Null for id 0 or with no
    // current scene to fall back on.
    static Handle<VariableDatabase> FindVariableDatabase(uint64_t variableIdentifier,
                                                         const Handle<GameObjectReference>& owner, int32_t pool);
    // Binds a name (or canonical path) the object can see: its own variables
    // and its parents', the action parameters, the network session's, the
    // current scene's, the project's globals and system variables, in that
    // order, so by name a scene's variable wins over the project's. Bound with
    // an owner reference of its own naming the database's owner object; the
    // constant 0 and a null database when nothing is found.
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
    // monitored reference in pool. In an editor root, a bound record without
    // an owner (a scene or project variable) goes through the editor's
    // TranslateVariableToLocalScene, so pasted objects bind the current
    // scene's variable of the same name.
    void DeserializeFromInfo(const Info* info, int32_t pool);

    // Fills a property editor cell of an INTEGER or FLOAT field: the variable
    // id and owner of a bound reference (number 0), or the constant, cut
    // toward zero for INTEGER. A cell in plain-number mode (1) becomes
    // bindable (0).
    void InitFieldInstance(FieldInstance& cell, const FieldInfo& field) const;
    // Takes the cell's binding, or its number as the constant (the owner then
    // goes). The constant is left alone while a variable is bound.
    void UpdateByFieldInstance(const FieldInstance& cell, const FieldInfo& field, int32_t pool);

    bool IsConstant() const { return mVariableIdentifier == 0; }
    uint64_t GetVariableIdentifier() const { return mVariableIdentifier; }
    const Handle<GameObjectReference>& GetOwnerReference() const { return mOwnerReference; }
    // The owner's persistent identifier when bound with a valid owner, else 0.
    uint64_t GetOwnerIdentifier() const;

private:
    double GetBound(int32_t pool) const;
    void SetBound(double value, int32_t pool);
    // 0 clears the owner; otherwise a held owner reference is changed in place
    // so its other holders follow, or a monitored one is created.
    void FollowOwner(uint64_t ownerIdentifier, int32_t pool);

    uint64_t mVariableIdentifier = 0;  // 0: constant
    double mConstant = 0.0;            // the value while the id is 0
    Handle<GameObjectReference> mOwnerReference;  // may be null
};

} // namespace KS
