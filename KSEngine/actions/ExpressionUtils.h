#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Expression.h"
#include "core/ExpressionVariable.h"
#include "core/Handle.h"

namespace KS {

class GameObject;
class StringObject;

// Binds the expression evaluator to the game: which names a designer's
// expression may use on behalf of an object, how the designer's variable
// names become names the evaluator accepts, and how a failed compile is told
// to the designer. Main thread only.
//
// A name list only points at values owned by variable databases and clocks;
// rebuild it and compile again after variables are created, renamed or removed.
class ExpressionUtils {
public:
    // One identifier met while an expression text is rewritten.
    struct IdentifierToken {
        std::string text;    // as written, lowered
        uint64_t start = 0;  // span [start, end) in the rewritten text
        uint64_t end = 0;
        uint8_t matched = 0;  // 1 when it named a record of the list
    };

    static void ResetExpressionMap(std::vector<ExpressionVariable>& list);
    // Appends the common game-logic functions, after everything else so that
    // a variable of the same name hides them.
    static void AddCommonFunctions(std::vector<ExpressionVariable>& list);
    // Replaces the list with the names visible to an expression run for object
    // (which may be null) in the root of pool. The first record of a name
    // wins: the object, its ancestors, the object's clock time, the action
    // parameters, the network variables, the scene's, the project's, the
    // system variables, then the common functions.
    static void SetupExpressionMap(std::vector<ExpressionVariable>& list, const Handle<GameObject>& object,
                                   int32_t pool);
    // Rewrites and compiles the expression against the list. The slot's old
    // expression is freed first; it receives the new one, or null on failure.
    // 0 on success, else the evaluator's 1-based error position in the
    // rewritten text; the designer is told why in the debug log of the
    // expression's pool, naming context as the place.
    static int32_t PreParseExpression(const Handle<StringObject>& expression, std::unique_ptr<Expression>& compiled,
                                      const std::vector<ExpressionVariable>& list, const char* context);
};

} // namespace KS
