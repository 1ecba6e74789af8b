#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "actions/DialogScript.h"
#include "core/Expression.h"
#include "core/ExpressionVariable.h"
#include "core/Handle.h"
#include "data/ValueReference.h"

namespace KS {

class GameObject;

// Evaluates a dialog script's conditions and assignments for the flow's
// object. Each expression is compiled the first time it is needed and kept
// in its slot; all are compiled again when the object, its parents, its
// clock or the variable storage they point at changes. One that fails to compile is kept
// as nothing and tried (and reported) again at its next use, as a fresh
// compile would be.
class DialogExpressions {
public:
    // Forgets every compiled expression and sizes the slots for a new script.
    void Reset(int32_t slotCount);

    // True when the link may be taken: unconditional, a side that does not
    // compile, or its test holding. The condition is one of the script's.
    bool Holds(const DialogScript& script, const DialogScript::Condition& condition, const Handle<GameObject>& owner,
               int32_t pool);
    // Stores each assignment's value into its variable as seen from owner;
    // unknown variables and values that do not compile are skipped.
    void Assign(const DialogScript& script, std::span<const DialogScript::VariableAssignment> assignments,
                const Handle<GameObject>& owner, int32_t pool);

private:
    // Binds the names visible from owner unless they are still those of the last call.
    void Bind(const Handle<GameObject>& owner, int32_t pool);
    // The slot's expression compiled; null when it does not compile. kind and
    // owner name the place in the designer's message.
    const Expression* Compiled(int32_t slot, std::string_view text, const char* kind,
                               const Handle<GameObject>& owner, int32_t pool);
    // Forgets the compiled expressions and the variables found.
    void Forget();
    // Whether owner's parents, nearest first, are those the names were bound under.
    bool SameAncestors(const Handle<GameObject>& owner) const;

    // The variable an assignment stores into, as found from the owner.
    struct Target {
        bool searched = false;
        bool found = false;
        ValueReference variable;
    };

    std::vector<std::unique_ptr<Expression>> mCompiled;  // by slot
    std::vector<Target> mTargets;                        // by slot of the assignment's value
    std::vector<ExpressionVariable> mNames;              // those the compiled expressions point into
    bool mBound = false;
    uint64_t mOwner = 0;       // unique id of the object the names were bound for
    std::vector<uint64_t> mAncestors;  // unique ids of its parents then, nearest first: a re-parented owner sees other variables
    uint64_t mClock = 0;       // its clock id then
    uint64_t mGeneration = 0;  // the expression bindings' generation then
};

} // namespace KS
