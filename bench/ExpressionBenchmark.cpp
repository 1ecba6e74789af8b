/*
 * Times compiling a text expression apart from evaluating the compiled result. Both benchmarks
 * bind the same names by address, so the evaluating loop can change a bound variable between calls
 * without compiling again. That loop compiles once beforehand and stops with an error if there is
 * no expression to run.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/Expression.h"
#include "core/ExpressionParser.h"
#include "core/ExpressionVariable.h"

namespace {

double Clamp(double x, double low, double high)
{
    return x > high ? high : (x < low ? low : x);
}

// A designer's typical Set Variable text: variables, a built-in, a caller function and folded constants.
constexpr const char* kText = "stats_score * 2 + sin(time * pi / 4) / 3 - clamp(stats_score, 0, 10) ^ 2 + 1.5e1";

struct Names {
    double score = 7.0;
    double time = 0.25;
    std::vector<KS::ExpressionVariable> list;

    Names()
    {
        // The entries hold addresses of this object's own fields, so a copied Names would have a
        // list still pointing into the original.
        list.push_back({"stats_score", &score, KS::ExpressionVariable::kVariable, nullptr});
        list.push_back({"time", &time, KS::ExpressionVariable::kVariable, nullptr});
        // The cast drops the signature, so the 3 has to be kept equal to Clamp's parameter count
        // by hand.
        list.push_back({"clamp", reinterpret_cast<const void*>(&Clamp), KS::ExpressionVariable::Function(3), nullptr});
    }
};

void BM_CompileExpression(benchmark::State& state)
{
    Names names;
    for (auto _ : state) {
        int32_t error = 0;
        std::unique_ptr<KS::Expression> expression = KS::ExpressionParser::Compile(kText, names.list, error);
        benchmark::DoNotOptimize(expression.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompileExpression);

void BM_EvaluateExpression(benchmark::State& state)
{
    Names names;
    int32_t error = 0;
    std::unique_ptr<KS::Expression> expression = KS::ExpressionParser::Compile(kText, names.list, error);
    if (expression == nullptr) {
        state.SkipWithError("the benchmark's expression does not compile");
        return;
    }
    for (auto _ : state) {
        names.time += 0.001;
        benchmark::DoNotOptimize(expression->Evaluate());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateExpression);

} // namespace
