// The sprite animation editor's cutter on a 2048 by 2048 sheet, beside a
// floor that reads each pixel's alpha and its right and lower neighbours,
// the least any 4-connected labelling must look at; and a frame of its
// timeline holding 10,000 frames and 2,000 events, beside the blocks in view
// drawn as one invisible button and one filled rectangle each.
#include "panes/ImImageSpriteSheet.h"
#include "panes/Sequentity.h"
#include "support/UITestDriver.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <random>
#include <vector>

namespace {

constexpr int32_t kSide = 2048;

// Only alpha is written; red, green and blue stay 0 from the fill. The plain sheet holds 128 by
// 128 = 16,384 sprites, and the clear columns 15 and 0 of adjoining cells keep neighbours two
// pixels apart, so no two sprites touch.
std::vector<uint8_t> MakeSheet(bool noise) {
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4, 0);
    // The fixed seed gives the same noise on each run, so timings of different runs compare the
    // same picture.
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

// Both sheets are built on the first call, whichever is asked for, and live until the program
// ends. Callers fetch theirs before the timed loop, so building is not measured and the returned
// reference stays valid.
const std::vector<uint8_t>& Sheet(bool noise) {
    static const std::vector<uint8_t> sprites = MakeSheet(false);
    static const std::vector<uint8_t> dithered = MakeSheet(true);
    return noise ? dithered : sprites;
}

void BM_DetectCells(benchmark::State& state) {
    const std::vector<uint8_t>& rgba = Sheet(state.range(0) != 0);
    KS::ImImageSpriteSheet sheet;
    // The image is handed over once, outside the loop, so an iteration times the cell detection
    // alone.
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
            // On the last row this points back at the row itself, so the inner loop can read
            // through it without a bounds test for each pixel.
            const uint8_t* below = y + 1 < kSide ? row + size_t(kSide) * 4 : row;
            for (int32_t x = 0; x < kSide; ++x) {
                const uint8_t a = row[size_t(x) * 4 + 3];
                // The last column has no right neighbour; 0 stands in for it, since the next bytes
                // belong to the following row or lie past the end.
                const uint8_t right = x + 1 < kSide ? row[size_t(x + 1) * 4 + 3] : 0;
                edges += uint32_t(a != 0) & (uint32_t(right != 0) + uint32_t(below[size_t(x) * 4 + 3] != 0));
            }
        }
        benchmark::DoNotOptimize(edges);
    }
}
BENCHMARK(BM_FloorNeighbourReads)->Arg(0)->Arg(1)->ArgName("noise")->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The timeline

constexpr int kTracks = 10;
constexpr int kFramesPerTrack = 1000;
constexpr int kEventsPerTrack = 200;
constexpr float kHold = 0.1f;
const ImVec2 kTimelineSize(1200.0f, 700.0f);

// Each track spans 1000 * 0.1 = 100 s. Frames go under key 0 and events under key 1, and the
// floor's drawing loop looks the rows up by those same keys.
Sequentity::SeqRegistry MakeTimeline() {
    Sequentity::SeqRegistry registry;
    for (int t = 0; t < kTracks; ++t) {
        Sequentity::Track track;
        track.label = "Clip " + std::to_string(t);
        track.badge = "L";
        Sequentity::Channel frames;
        frames.kind = Sequentity::kFramesRow;
        for (int j = 0; j < kFramesPerTrack; ++j) {
            Sequentity::Event e;
            e.time = float(j) * kHold;
            e.length = kHold;
            frames.events.push_back(e);
        }
        Sequentity::Channel events;
        events.kind = Sequentity::kEventsRow;
        for (int k = 0; k < kEventsPerTrack; ++k) {
            Sequentity::Event e;
            // The integer quotient 1000 / 200 = 5 puts an event on every fifth frame, 0.5 s apart:
            // k = 3 lands at 1.51 s. The 0.01 keeps it just inside its frame instead of on the
            // border. With more events than frames the quotient would be 0 and all would pile up
            // at 0.01 s.
            e.time = float(k) * kHold * float(kFramesPerTrack / kEventsPerTrack) + 0.01f;
            events.events.push_back(e);
        }
        Sequentity::PushChannel(track, 0, frames);
        Sequentity::PushChannel(track, 1, events);
        registry.tracks.push_back(std::move(track));
    }
    registry.rangeEnd = kHold * float(kFramesPerTrack);
    return registry;
}

// The timeline window as the editor's Timeline child holds it.
void InTimelineWindow(const std::function<void()>& draw) {
    // Position and size apply to the next Begin, so both calls must come before it.
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(kTimelineSize);
    ImGui::Begin("Timeline", nullptr, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    draw();
    ImGui::End();
}

void BM_TimelineFrame(benchmark::State& state) {
    UITestDriver::Options options;
    options.DisplaySize = ImVec2(1280.0f, 720.0f);
    UITestDriver driver(options);
    Sequentity::SeqRegistry registry = MakeTimeline();
    // The callback holds registry by reference, so frames may be driven only while this function's
    // registry lives.
    driver.SetUI([&registry] { InTimelineWindow([&registry] { Sequentity::EventEditor(registry); }); });
    driver.Frames(60); // zoom and pan settle
    for (auto _ : state)
        driver.Frame();
    // The zoom decides how many blocks are in view, so it is reported to make timings comparable.
    state.counters["pps"] = registry.pixelsPerSecond;
}
BENCHMARK(BM_TimelineFrame)->Unit(benchmark::kMillisecond);

// The same frame's visible blocks and markers, each a button and a rectangle.
void BM_FloorVisibleBlocks(benchmark::State& state) {
    UITestDriver::Options options;
    options.DisplaySize = ImVec2(1280.0f, 720.0f);
    UITestDriver driver(options);
    Sequentity::SeqRegistry registry = MakeTimeline();
    driver.SetUI([&registry] { InTimelineWindow([&registry] { Sequentity::EventEditor(registry); }); });
    driver.Frames(60);
    // The editor ran the same 60 frames first, so this copy carries its settled zoom, pan and
    // origin, and the floor draws at the same scale and place.
    const Sequentity::SeqRegistry settled = registry;
    driver.SetUI([&settled] {
        InTimelineWindow([&settled] {
            const ImVec2 w = ImGui::GetWindowPos();
            // The track list's column on the left and the header on top are left out of the
            // visible area.
            const float left = w.x + Sequentity::ListerTheme.width, right = w.x + kTimelineSize.x;
            const float top = w.y + Sequentity::TimelineTheme.height, bottom = w.y + kTimelineSize.y;
            ImDrawList* drawList = ImGui::GetWindowDrawList();
            float y = top + settled.pan.y;
            int id = 0;
            for (const Sequentity::Track& track : settled.tracks) {
                for (uint8_t key = 0; key < 2; ++key) {
                    const Sequentity::Channel& row = track.channels.at(key);
                    const float height = key == 0 ? settled.zoom.y : 0.5f * settled.zoom.y;
                    for (const Sequentity::Event& e : row.events) {
                        const float x = settled.timelineOriginX + e.time * settled.pixelsPerSecond;
                        const float width = key == 0 ? e.length * settled.pixelsPerSecond : 12.0f;
                        // All 12,000 entries are still walked and tested each frame; only those
                        // wholly outside the area skip the drawing.
                        if (x + width < left || x > right || y + height < top || y > bottom)
                            continue;
                        // The buttons share one label, so the pushed number is what tells them
                        // apart. The skip above comes before the push, which keeps push and pop
                        // paired.
                        ImGui::PushID(id++);
                        ImGui::SetCursorScreenPos(ImVec2(x, y));
                        ImGui::InvisibleButton("##b", ImVec2(width, height));
                        drawList->AddRectFilled(ImVec2(x, y), ImVec2(x + width, y + height), IM_COL32_WHITE);
                        ImGui::PopID();
                    }
                    // Rows advance even when nothing in them was drawn. With a zoom.y of 40, a
                    // track takes 41 + 21 + 2 = 64 pixels.
                    y += height + 1.0f;
                }
                y += 2.0f;
            }
        });
    });
    for (auto _ : state)
        driver.Frame();
}
BENCHMARK(BM_FloorVisibleBlocks)->Unit(benchmark::kMillisecond);

} // namespace
