/*
 * Decides whether a dialog link may be taken and stores the values a block assigns, using
 * expressions compiled on demand. Holds and Assign both call Bind first, which refreshes mNames
 * when the owner's surroundings changed, and then Compiled, which fills or returns a slot. The
 * compiled expressions point into mNames, so the names may be rebuilt only after the expressions
 * are dropped. Reset has to be called with the script's slot count before use, since a slot
 * outside that count yields no expression.
 */
#include "actions/DialogExpressions.h"

#include <cstdio>

#include "actions/ExpressionUtils.h"
#include "actions/VariableComparison.h"
#include "core/ExpressionBindings.h"
#include "core/StringObject.h"
#include "data/ValueReference.h"
#include "data/VariableDatabase.h"
#include "scene/GameObject.h"
#include "scene/ObjectClock.h"

namespace KS {

namespace {

constexpr size_t kContextLength = 256;
constexpr const char kCondition[] = "branch condition";
constexpr const char kAssignment[] = "variable assignment";

// The place named in expression errors: the kind of expression and the object's name.
void DescribeContext(const char* kind, const Handle<GameObject>& owner, char (&context)[kContextLength])
{
    const char* name = owner.Valid() && owner->GetName().Valid() ? owner->GetName()->CString() : "(none)";
    // Cut to fit the buffer when the object's name is long; an owner named Door gives "a dialog
    // branch condition on object 'Door'".
    std::snprintf(context, sizeof(context), "a dialog %s on object '%s'", kind, name);
}

// Equality allows for small differences through NearlyEqual, and the two inclusive tests accept it
// as well, while kGreater and kLess compare exactly. A test number not listed here counts as
// holding.
bool TestHolds(int32_t test, double a, double b)
{
    const bool equal = VariableComparison::NearlyEqual(a, b);
    switch (test) {
    case DialogScript::kEqual:
        return equal;
    case DialogScript::kNotEqual:
        return !equal;
    case DialogScript::kGreater:
        return a > b;
    case DialogScript::kLess:
        return a < b;
    case DialogScript::kGreaterOrEqual:
        return a > b || equal;
    case DialogScript::kLessOrEqual:
        return a < b || equal;
    default:
        return true;
    }
}

} // namespace

void DialogExpressions::Reset(int32_t slotCount)
{
    mCompiled.clear();
    mCompiled.resize(size_t(slotCount > 0 ? slotCount : 0));
    mTargets.clear();
    mTargets.resize(mCompiled.size());
    mNames.clear();
    // Makes the next Bind rebuild the names even for the same owner, as mNames was just emptied.
    mBound = false;
}

// Empties the slots but keeps their number, so slot indices stay valid for the current script.
void DialogExpressions::Forget()
{
    for (std::unique_ptr<Expression>& compiled : mCompiled) {
        compiled.reset();
    }
    for (Target& target : mTargets) {
        target = Target();
    }
}

void DialogExpressions::Bind(const Handle<GameObject>& owner, int32_t pool)
{
    const uint64_t ownerID = owner.Valid() ? owner->GetUniqueID() : 0;
    const uint64_t clock = owner.Valid() ? ObjectClock::FindIdentifier(*owner) : 0;
    if (mBound && ownerID == mOwner && clock == mClock && mGeneration == ExpressionBindings::GetGeneration() &&
        SameAncestors(owner)) {
        return;
    }
    // Variables may have come or gone: what was found, or not found, is looked for again.
    Forget();
    ExpressionUtils::SetupExpressionMap(mNames, owner, pool);
    // Building the names may make records (and so move the generation): note it after.
    mGeneration = ExpressionBindings::GetGeneration();
    mOwner = ownerID;
    mClock = clock;
    mAncestors.clear();
    for (Handle<GameObject> parent = owner.Valid() ? owner->GetParent() : Handle<GameObject>(); parent.Valid();
         parent = parent->GetParent()) {
        mAncestors.push_back(parent->GetUniqueID());
    }
    mBound = true;
}

// With stored parents 7 and 3, a chain of 7, 3, 9 fails inside the loop at depth 2, and a chain of
// only 7 fails at the final count, 1 against 2.
bool DialogExpressions::SameAncestors(const Handle<GameObject>& owner) const
{
    size_t depth = 0;
    for (Handle<GameObject> parent = owner.Valid() ? owner->GetParent() : Handle<GameObject>(); parent.Valid();
         parent = parent->GetParent()) {
        if (depth == mAncestors.size() || mAncestors[depth] != parent->GetUniqueID()) {
            return false;
        }
        ++depth;
    }
    return depth == mAncestors.size();
}

const Expression* DialogExpressions::Compiled(int32_t slot, std::string_view text, const char* kind,
                                              const Handle<GameObject>& owner, int32_t pool)
{
    if (slot < 0 || size_t(slot) >= mCompiled.size()) {
        return nullptr;
    }
    std::unique_ptr<Expression>& compiled = mCompiled[size_t(slot)];
    if (compiled == nullptr) {
        char context[kContextLength];
        DescribeContext(kind, owner, context);
        ExpressionUtils::PreParseExpression(StringObject::CreateFromStdString(std::string(text), pool), compiled, mNames, context);
    }
    return compiled.get();
}

bool DialogExpressions::Holds(const DialogScript& script, const DialogScript::Condition& condition,
                              const Handle<GameObject>& owner, int32_t pool)
{
    if (!condition.conditional) {
        return true;
    }
    Bind(owner, pool);
    const Expression* left = Compiled(condition.leftSlot, script.View(condition.left), kCondition, owner, pool);
    // Both sides are compiled before either is checked, so a designer sees the errors of both at
    // once.
    const Expression* right = Compiled(condition.rightSlot, script.View(condition.right), kCondition, owner, pool);
    if (left == nullptr || right == nullptr) {
        return true;
    }
    return TestHolds(condition.test, left->Evaluate(), right->Evaluate());
}

void DialogExpressions::Assign(const DialogScript& script,
                               std::span<const DialogScript::VariableAssignment> assignments,
                               const Handle<GameObject>& owner, int32_t pool)
{
    if (assignments.empty()) {
        return;
    }
    Bind(owner, pool);
    for (const DialogScript::VariableAssignment& assignment : assignments) {
        const int32_t slot = assignment.valueSlot;
        if (slot < 0 || size_t(slot) >= mTargets.size()) {
            continue;
        }
        if (!mTargets[size_t(slot)].searched) {
            Handle<VariableDatabase> database;
            Target target{true, false, ValueReference::FindVariable(script.CString(assignment.variable), owner, pool, database)};
            target.found = database.Valid();
            // Finding a variable may give it a record and so move the storage the names point at.
            Bind(owner, pool);
            // Stored only after Bind, because a rebind runs Forget and would wipe a target already
            // in the slot.
            mTargets[size_t(slot)] = target;
        }
        // A failed search is remembered too and is not repeated until Forget or Reset clears the
        // slot.
        if (!mTargets[size_t(slot)].found) {
            continue;
        }
        const Expression* value = Compiled(slot, script.View(assignment.value), kAssignment, owner, pool);
        if (value != nullptr) {
            // Assignments run in order and each value is worked out just before it is stored, so a
            // later one can build on an earlier one.
            mTargets[size_t(slot)].variable.Set(value->Evaluate(), pool);
        }
    }
}

} // namespace KS
