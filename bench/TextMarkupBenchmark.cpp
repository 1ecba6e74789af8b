#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/MarkupSpanRecord.h"
#include "data/TextMarkup.h"

namespace {

// A styled line, then `count` openings that never close: a pasted or damaged
// text that a text field still has to show at once.
std::string MakeText(int64_t count)
{
    std::string text = "<color red>Warning</color> <i>read this</i><p>";
    for (int64_t i = 0; i < count; ++i) {
        text += "<b";
    }
    return text;
}

// Floor: one plain pass over the same bytes, counting the openings.
void BM_FloorCountOpenings(benchmark::State& state)
{
    const std::string text = MakeText(state.range(0));
    for (auto _ : state) {
        int64_t openings = 0;
        for (char c : text) {
            openings += c == '<' ? 1 : 0;
        }
        benchmark::DoNotOptimize(openings);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FloorCountOpenings)->RangeMultiplier(8)->Range(1 << 9, 1 << 18)->Complexity();

void BM_ScanUnclosedTags(benchmark::State& state)
{
    const std::string text = MakeText(state.range(0));
    std::vector<KS::MarkupSpanRecord> records;
    for (auto _ : state) {
        KS::TextMarkup::Scan(text.c_str(), records);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScanUnclosedTags)->RangeMultiplier(8)->Range(1 << 9, 1 << 18)->Complexity();

} // namespace
