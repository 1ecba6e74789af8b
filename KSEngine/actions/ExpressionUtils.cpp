/*
 * Gathers the names an expression may use and compiles expression text against them.
 * SetupExpressionMap fills the list, and PreParseExpression takes such a list, normalizes the
 * text, has the identifiers rewritten to canonical names and compiles the result. When that fails,
 * DescribeError uses the rewriter's tokens and source indices to turn a position in the rewritten
 * text into a message about the designer's own names.
 */
#include "actions/ExpressionUtils.h"

#include <algorithm>
#include <cstdio>

#include "actions/ActionMonitor.h"
#include "project/Project.h"
#include "core/RootServices.h"
#include "core/DebugManager.h"
#include "core/ExpressionCommonFunctions.h"
#include "actions/ExpressionIdentifierRewriter.h"
#include "core/ExpressionParser.h"
#include "core/Log.h"
#include "core/TimeManager.h"
#include "core/StringObject.h"
#include "data/VariableDatabase.h"
#include "network/NetworkSync.h"
#include "scene/GameObject.h"
#include "scene/ObjectClock.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

constexpr size_t kReasonLength = 512;
constexpr size_t kUnexpectedExcerptLength = 8;

void AppendDatabase(std::vector<ExpressionVariable>& list, const Handle<VariableDatabase>& database)
{
    if (database.Valid()) {
        database->AppendExpressionMap(list);
    }
}

// A record reading value under the canonical name of the system variable called name, when there is one.
void AppendClockValue(std::vector<ExpressionVariable>& list, const VariableDatabase& systemVariables,
                      const char* name, const double& value)
{
    // The name goes through the database so that the record carries the same canonical form as the
    // system variable it is meant to precede.
    const char* canonical = systemVariables.GetCanonicalName(systemVariables.GetIdentifier(name));
    if (canonical != nullptr) {
        // The record holds the address of value and no copy, so the clock must stay in place for
        // as long as the list is in use.
        list.push_back({canonical, &value, ExpressionVariable::kVariable, nullptr});
    }
}

// "time" and "deltaTime" of the object's clock, ahead of the system variables that read the default clock.
void AppendObjectClock(std::vector<ExpressionVariable>& list, const Handle<GameObject>& object,
                       const RootServices& root)
{
    // All of these are needed: the time manager has the clock, and the project's system variables
    // supply the names. Without them no clock records are added.
    if (!root.Valid() || !root.Get<TimeManager>().Valid() || !root.Get<Project>().Valid() ||
        !root.Get<Project>()->mSystemVariables.Valid()) {
        return;
    }
    const TimeManager::Clock& clock = root.Get<TimeManager>()->GetClock(object.Valid() ? ObjectClock::FindIdentifier(*object) : 0);
    const VariableDatabase& systemVariables = *root.Get<Project>()->mSystemVariables;
    AppendClockValue(list, systemVariables, PROJ_DELTA_TIME_VAR_NAME, clock.delta);
    AppendClockValue(list, systemVariables, PROJ_TIME_VAR_NAME, clock.time);
}

// The designer-facing reason of a failed compile; position is the evaluator's 1-based error position.
void DescribeError(const std::string& input, const ExpressionIdentifierRewriter& rewriter, int32_t position,
                   char (&reason)[kReasonLength])
{
    const std::string& output = rewriter.GetOutput();
    if (input.empty()) {
        std::snprintf(reason, sizeof(reason), "the expression is empty.");
        return;
    }
    // Turns the 1-based position into an index, with anything below 1 counted as the first
    // character.
    const size_t at = size_t(std::max(position, 1) - 1);
    // Token ranges are half open and in output positions. For "a+foo" the tokens cover 0 to 1 and
    // 2 to 5; position 5 gives index 4, inside "foo", so the message names "foo", as unknown if no
    // record matched it.
    for (const ExpressionUtils::IdentifierToken& token : rewriter.GetTokens()) {
        if (at < token.start || at >= token.end) {
            continue;
        }
        if (token.matched != 0) {
            std::snprintf(reason, sizeof(reason),
                          "'%s' is not used correctly in \"%s\"; if it is a function, check the number of arguments.",
                          token.text.c_str(), input.c_str());
        } else {
            std::snprintf(reason, sizeof(reason), "'%s' is not a variable or function that is visible here.",
                          token.text.c_str());
        }
        return;
    }
    // Reached when no identifier covers the error. For "2$3+1" and position 2 the index is 1, so
    // the message quotes "$3+1" at character 2. The index is mapped back first, because canonical
    // names can shift the output against the input.
    if (size_t(position) < output.size()) {
        const size_t source = rewriter.GetSourceIndex(at);
        const std::string excerpt = input.substr(source, kUnexpectedExcerptLength);
        std::snprintf(reason, sizeof(reason), "unexpected \"%s\" at character %d of \"%s\".", excerpt.c_str(),
                      int32_t(source + 1), input.c_str());
        return;
    }
    std::snprintf(reason, sizeof(reason), "\"%s\" is incomplete or has unbalanced parentheses.", input.c_str());
}

} // namespace

void ExpressionUtils::ResetExpressionMap(std::vector<ExpressionVariable>& list)
{
    list.clear();
}

void ExpressionUtils::AddCommonFunctions(std::vector<ExpressionVariable>& list)
{
    ExpressionCommonFunctions::Append(list);
}

// Appends from the nearest scope outwards: the object and its ancestors, the object's clock, the
// monitor, network, scene, project and system variables, and last the functions. Keep the clock
// records before the system variables, since both carry the same names. Services that are missing
// are skipped, so the list may be shorter but always ends with the functions.
void ExpressionUtils::SetupExpressionMap(std::vector<ExpressionVariable>& list, const Handle<GameObject>& object,
                                         int32_t pool)
{
    ResetExpressionMap(list);
    RootServices root(pool);
    if (!root.Valid()) {
        KS_ERROR("Expression names for pool %d: no root there, so only the object's names and the functions", pool);
    }
    if (object.Valid()) {
        // Starts at the object itself and climbs to the topmost parent, so the object's own
        // variables come before inherited ones.
        for (Handle<GameObject> node = object; node.Valid(); node = Handle<GameObject>(node->GetParent())) {
            AppendDatabase(list, node->GetVariables());
        }
        AppendObjectClock(list, object, root);
    }
    if (root.Valid()) {
        if (root.Get<ActionMonitor>().Valid()) {
            AppendDatabase(list, root.Get<ActionMonitor>()->GetVariables());
        }
        if (root.Get<NetworkSync>().Valid()) {
            AppendDatabase(list, root.Get<NetworkSync>()->GetVariables());
        }
        Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(root);
        if (scene.Valid()) {
            AppendDatabase(list, scene->GetSceneVariables());
        }
        if (root.Get<Project>().Valid()) {
            AppendDatabase(list, root.Get<Project>()->mVariables);
            AppendDatabase(list, root.Get<Project>()->mSystemVariables);
        }
    }
    AddCommonFunctions(list);
}

int32_t ExpressionUtils::PreParseExpression(const Handle<StringObject>& expression,
                                            std::unique_ptr<Expression>& compiled,
                                            const std::vector<ExpressionVariable>& list, const char* context)
{
    // Dropped first, so the early returns below leave no expression from a previous call behind.
    compiled.reset();
    if (!expression.Valid()) {
        KS_ERROR("No expression text to compile for %s", context != nullptr ? context : "(no context)");
        return 1;
    }
    const int32_t pool = expression->GetPool();
    // Works on a second string, so the caller's expression keeps its spacing and capitals.
    Handle<StringObject> lowered = StringObject::CreateFromCString(expression->CString(), pool);
    if (!lowered.Valid()) {
        KS_ERROR("Expression \"%s\" not compiled: no string in pool %d", expression->CString(), pool);
        return 1;
    }
    // The rewriter needs both steps: it only recognizes lower case letters, and a blank would
    // split a path such as "Folder / Speed", which becomes "folder/speed" here.
    lowered->RemoveWhitespace();
    lowered->ToLower();
    const std::string input = lowered->CString();

    ExpressionIdentifierRewriter rewriter;
    // Must use the same list as the compile below, since the canonical names written into the text
    // are looked up there again.
    rewriter.Rewrite(input, list, pool);
    int32_t position = 0;
    compiled = ExpressionParser::Compile(rewriter.GetOutput().c_str(), list, position);
    if (position == 0) {
        return 0;
    }
    // The message is only put together when the pool has a debug manager to show it; the caller
    // learns of the failure from the return value either way.
    if (DebugManager::FindForPool(pool).Valid()) {
        char reason[kReasonLength];
        DescribeError(input, rewriter, position, reason);
        DebugManager::ReportDesignerError(pool, "** Math expression error in %s: %s", context != nullptr ? context : "",
                                          reason);
    }
    // Counts in the rewritten text, not in what the designer typed, so callers can rely on it as a
    // failure flag but not as an index into their expression.
    return position;
}

} // namespace KS
