#pragma once

#include <memory>
#include <vector>

#include "actions/TypedAction.h"
#include "core/Expression.h"
#include "core/ExpressionVariable.h"
#include "data/ValueReference.h"

namespace KS {

class StringObject;

// The designer's assignment statement: evaluates an expression over every
// name visible from the running object and stores the result in a variable.
//
// The expression is compiled once and evaluated on every run. It compiles
// again when the running context's clock differs (its "time" and "deltaTime"
// are bound to one clock's storage) or its owner object does (the names
// point at that object's variables and its parents'), when it failed
// before, after an edit, and whenever a variable or clock it could be
// pointing at may have moved.
class SetVariableAction : public TypedAction<SetVariableAction, 'ATSV'> {
public:
    static const ActionDescription sDescription;
    static constexpr int32_t kExpressionTag = 'SVEI';

    void Init() override;
    void Shutdown() override;
    void Run() override;

    // The action's entry holds the target's 16-byte value record; the
    // expression text, when not empty, follows as an 'SVEI' child.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    Handle<StringObject> GetSummary() override;

    // The expression's value in the running context; 0 when it does not compile.
    double Evaluate();
    // Compiles the expression for the running context, telling the designer why it fails.
    void PreParseExpression();

    const ValueReference& GetTarget() const { return mTarget; }
    void SetTarget(const ValueReference& target) { mTarget = target; }
    const Handle<StringObject>& GetExpression() const { return mExpression; }
    // Takes effect at the next run.
    void SetExpression(const char* text);
    bool IsCompiled() const { return mCompiled != nullptr; }

protected:
    void FillFields(FieldInstance* cells) override;
    // Recompiles at once, so an edit is checked when it is made.
    void ApplyFields(const FieldInstance* cells) override;

private:
    void DropCompiled();

    ValueReference mTarget;  // the variable written; a constant keeps only the number
    Handle<StringObject> mExpression;  // as typed
    std::unique_ptr<Expression> mCompiled;  // null: not compiled, or compiling failed
    std::vector<ExpressionVariable> mMap;   // what mCompiled points through, kept with it
    uint64_t mCompiledClock = 0;       // clock of the context compiled under
    uint64_t mCompiledOwner = 0;       // owner object id of that context; 0 none
    uint64_t mCompiledGeneration = 0;  // ExpressionBindings generation compiled under; 0 never
};

} // namespace KS
