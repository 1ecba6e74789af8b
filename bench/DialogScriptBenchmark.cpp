// Reading dialog scripts, beside a floor that walks the same bytes once
// cutting them into lines, at 1 MB and at 8 MB (a linear parse takes eight
// times as long for eight times the script).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "actions/DialogScriptParser.h"

namespace {

// Ordinary blocks: a header, two lines of text, an assignment, two choices and a link.
std::string MakeScript(size_t bytes)
{
    std::string script;
    script.reserve(bytes + 256);
    for (int block = 0; script.size() < bytes; ++block) {
        const std::string label = "Scene " + std::to_string(block);
        const std::string next = "Scene " + std::to_string(block + 1);
        script += ":: " + label + " [tag]\n";
        script += "The innkeeper wipes the counter and looks up at you.\n";
        script += "\"Another long night on the road, traveller?\"\n";
        script += "[mood = mood + 1]\n";
        script += "[[Ask about the road|" + next + "]]\n";
        script += "[[Say nothing|" + label + "]]\n";
        script += "[mood > 3 -> " + next + "]\n";
    }
    return script;
}

size_t Megabytes(const benchmark::State& state)
{
    return size_t(state.range(0)) << 20;
}

void BM_DialogScriptParse(benchmark::State& state)
{
    const std::string script = MakeScript(Megabytes(state));
    for (auto _ : state) {
        KS::DialogScript parsed = KS::DialogScriptParser::Parse(script);
        benchmark::DoNotOptimize(parsed.blocks.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
}
BENCHMARK(BM_DialogScriptParse)->Arg(1)->Arg(8)->ArgName("MB")->Unit(benchmark::kMillisecond);

// The floor: one pass over the same bytes finding each line and its length.
void BM_DialogScriptLineSplitFloor(benchmark::State& state)
{
    const std::string script = MakeScript(Megabytes(state));
    for (auto _ : state) {
        size_t lines = 0;
        size_t longest = 0;
        const char* at = script.data();
        const char* end = at + script.size();
        while (at < end) {
            const char* newline = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
            const char* lineEnd = newline != nullptr ? newline : end;
            longest = std::max(longest, size_t(lineEnd - at));
            ++lines;
            at = lineEnd + 1;
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(longest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
}
BENCHMARK(BM_DialogScriptLineSplitFloor)->Arg(1)->Arg(8)->ArgName("MB")->Unit(benchmark::kMillisecond);

} // namespace
