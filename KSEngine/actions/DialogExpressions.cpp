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

// The place named in expression errors: the kind of expression and the object's name.
void DescribeContext(const char* kind, const Handle<GameObject>& owner, char (&context)[kContextLength])
{
    const char* name = owner.Valid() && owner->GetName().Valid() ? owner->GetName()->CString() : "(none)";
    std::snprintf(context, sizeof(context), "a dialog %s on object '%s'", kind, name);
}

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
    mNames.clear();
    mBound = false;
}

void DialogExpressions::Bind(const Handle<GameObject>& owner, int32_t pool)
{
    const uint64_t ownerID = owner.Valid() ? owner->GetUniqueID() : 0;
    const uint64_t clock = owner.Valid() ? ObjectClock::FindIdentifier(*owner) : 0;
    if (mBound && ownerID == mOwner && clock == mClock && mGeneration == ExpressionBindings::GetGeneration()) {
        return;
    }
    for (std::unique_ptr<Expression>& compiled : mCompiled) {
        compiled.reset();
    }
    ExpressionUtils::SetupExpressionMap(mNames, owner, pool);
    // Building the names may make records (and so move the generation): note it after.
    mGeneration = ExpressionBindings::GetGeneration();
    mOwner = ownerID;
    mClock = clock;
    mBound = true;
}

const Expression* DialogExpressions::Compiled(int32_t slot, const std::string& text, const char* context,
                                              int32_t pool)
{
    if (slot < 0 || size_t(slot) >= mCompiled.size()) {
        return nullptr;
    }
    std::unique_ptr<Expression>& compiled = mCompiled[size_t(slot)];
    if (compiled == nullptr) {
        ExpressionUtils::PreParseExpression(StringObject::CreateFromStdString(text, pool), compiled, mNames, context);
    }
    return compiled.get();
}

bool DialogExpressions::Holds(const DialogScript::Condition& condition, const Handle<GameObject>& owner,
                              int32_t pool)
{
    if (!condition.conditional) {
        return true;
    }
    Bind(owner, pool);
    char context[kContextLength];
    DescribeContext("branch condition", owner, context);
    const Expression* left = Compiled(condition.leftSlot, condition.left, context, pool);
    const Expression* right = Compiled(condition.rightSlot, condition.right, context, pool);
    if (left == nullptr || right == nullptr) {
        return true;
    }
    return TestHolds(condition.test, left->Evaluate(), right->Evaluate());
}

void DialogExpressions::Assign(const DialogScript::Block& block, const Handle<GameObject>& owner, int32_t pool)
{
    if (block.assignments.empty()) {
        return;
    }
    Bind(owner, pool);
    char context[kContextLength];
    DescribeContext("variable assignment", owner, context);
    for (const DialogScript::VariableAssignment& assignment : block.assignments) {
        Handle<VariableDatabase> database;
        ValueReference variable = ValueReference::FindVariable(assignment.variable.c_str(), owner, pool, database);
        if (!database.Valid()) {
            continue;
        }
        // Finding a variable may give it a record and so move the storage the names point at.
        Bind(owner, pool);
        const Expression* value = Compiled(assignment.valueSlot, assignment.value, context, pool);
        if (value != nullptr) {
            variable.Set(value->Evaluate(), pool);
        }
    }
}

} // namespace KS
