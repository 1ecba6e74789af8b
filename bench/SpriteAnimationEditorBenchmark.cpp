// The sprite animation editor's cutter on a 2048 by 2048 sheet, beside a
// floor that reads each pixel's alpha and its right and lower neighbours,
// the least any 4-connected labelling must look at.
#include "panes/ImImageSpriteSheet.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int32_t kSide = 2048;

std::vector<uint8_t> MakeSheet(bool noise) {
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4, 0);
    std::mt19937 random(7);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            // Sprites: 14 by 14 opaque inside each 16 by 16 cell, a clear border between.
            const bool opaque = noise ? (random() & 1) != 0 : (x % 16 >= 1 && x % 16 <= 14 && y % 16 >= 1 && y % 16 <= 14);
            rgba[(size_t(y) * kSide + size_t(x)) * 4 + 3] = opaque ? 255 : 0;
        }
    }
    return rgba;
}

const std::vector<uint8_t>& Sheet(bool noise) {
    static const std::vector<uint8_t> sprites = MakeSheet(false);
    static const std::vector<uint8_t> dithered = MakeSheet(true);
    return noise ? dithered : sprites;
}

void BM_DetectCells(benchmark::State& state) {
    const std::vector<uint8_t>& rgba = Sheet(state.range(0) != 0);
    KS::ImImageSpriteSheet sheet;
    sheet.SetImage(rgba.data(), kSide, kSide, nullptr);
    for (auto _ : state) {
        sheet.GenerateCellInformation();
        benchmark::DoNotOptimize(sheet.GetCells().data());
    }
    state.counters["cells"] = double(sheet.GetCells().size());
}
BENCHMARK(BM_DetectCells)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond);

void BM_FloorNeighbourReads(benchmark::State& state) {
    const std::vector<uint8_t>& rgba = Sheet(state.range(0) != 0);
    for (auto _ : state) {
        uint32_t edges = 0;
        for (int32_t y = 0; y < kSide; ++y) {
            const uint8_t* row = rgba.data() + size_t(y) * kSide * 4;
            const uint8_t* below = y + 1 < kSide ? row + size_t(kSide) * 4 : row;
            for (int32_t x = 0; x < kSide; ++x) {
                const uint8_t a = row[size_t(x) * 4 + 3];
                const uint8_t right = x + 1 < kSide ? row[size_t(x + 1) * 4 + 3] : 0;
                edges += uint32_t(a != 0) & (uint32_t(right != 0) + uint32_t(below[size_t(x) * 4 + 3] != 0));
            }
        }
        benchmark::DoNotOptimize(edges);
    }
}
BENCHMARK(BM_FloorNeighbourReads)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond);

} // namespace
