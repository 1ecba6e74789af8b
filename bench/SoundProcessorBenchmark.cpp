// The sound processor's frame step with 32 looping sounds whose volumes fade
// up and down, and the mixer filling the device's blocks between frames, for
// 10 s of 48 kHz stereo at 60 frames a second; beside a floor in the same
// run: the same decoded samples summed with the same ramped gains in a plain
// loop. x_floor is the ratio to that floor, realtime_fraction the share of the
// 10 s of sound the work took.
#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "audio/SoundDecoder.h"
#include "audio/SoundManager.h"
#include "audio/SoundTestSupport.h"
#include "components/SoundComponent.h"
#include "components/SoundProcessor.h"
#include "core/TimeManager.h"
#include "scene/GameObject.h"
#include "support/TestRootBuilder.h"

namespace {

using KS::Handle;

constexpr int kChannels = KS::SoundManager::kChannelCount;
constexpr unsigned kRate = 48000;
constexpr int kFramesPerSecond = 60;
constexpr int kSeconds = 10;
constexpr unsigned kFramesPerTick = kRate / kFramesPerSecond;  // audio frames per game frame
constexpr unsigned kBlock = 1024;                              // the device's block
constexpr unsigned kSoundFrames = kRate * 2;                   // a two-second loop
constexpr float kFadeSeconds = 1.0f;

std::vector<float> Tone()
{
    return SoundTest::Samples(kSoundFrames, 2, [](uint32_t frame, int side) {
        return 0.02f * float(std::sin(double(frame) * (0.03 + 0.01 * side)));
    });
}

// A player root of 1/60 s frames with a mixer (no device: the benchmark mixes
// the blocks itself) and a sound processor holding 32 looping sounds.
struct SoundScene {
    TestRootBuilder builder{KS::AppRoot::kModePlayer};
    Handle<KS::TimeManager> time = builder.Add<KS::TimeManager>();
    Handle<KS::SoundManager> sound = builder.Add<KS::SoundManager>();
    Handle<KS::SoundProcessor> processor = builder.Make<KS::SoundProcessor>();
    std::vector<Handle<KS::GameObject>> objects;

    explicit SoundScene(int format)
    {
        time->SetFixedDelta(1.0f / float(kFramesPerSecond));
        Handle<KS::SoundAsset> tone =
            SoundTest::MakeSound(builder.Pool(), SoundTest::Encode(format, int(kRate), 2, Tone()));
        for (int i = 0; i < kChannels; ++i) {
            Handle<KS::GameObject> object = builder.Make<KS::GameObject>();
            Handle<KS::SoundComponent> component = builder.Make<KS::SoundComponent>();
            component->SetSound(tone);
            processor->Add(component, object);
            objects.push_back(object);
        }
    }
    // Every second each sound heads for another volume, so fades run all the time.
    void Fade(int second) const
    {
        for (int channel = 0; channel < kChannels; ++channel) {
            const double target = (channel + second) % 2 == 0 ? 0.2 : 0.9;
            sound->FadeToVolume(channel, KS::ValueReference(target), kFadeSeconds);
        }
    }
};

// The floor: each channel's decoded samples, looped, times a gain ramped
// across each block toward that frame's faded volume.
struct PlainSum {
    std::vector<std::vector<float>> sources;
    std::vector<float> out = std::vector<float>(size_t(kBlock) * 2);

    explicit PlainSum(int format)
    {
        KS::SoundDecoder decoder;
        const std::vector<uint8_t> file = SoundTest::Encode(format, int(kRate), 2, Tone());
        KS::SoundAsset::EncodedData encoded = SoundTest::MakeEncoded(file);
        decoder.Open(encoded, "tone");
        const std::vector<float> decoded = SoundTest::DecodeAll(decoder);
        sources.assign(kChannels, decoded);
    }
    float Run()
    {
        std::vector<size_t> position(kChannels, 0);
        std::vector<float> gain(kChannels, 1.0f);
        float total = 0.0f;
        for (int frame = 0; frame < kSeconds * kFramesPerSecond; ++frame) {
            for (unsigned done = 0; done < kFramesPerTick;) {
                const unsigned count = std::min(kBlock, kFramesPerTick - done);
                std::fill(out.begin(), out.begin() + count * 2, 0.0f);
                for (int channel = 0; channel < kChannels; ++channel) {
                    const std::vector<float>& source = sources[size_t(channel)];
                    const size_t frames = source.size() / 2;
                    const float target = (channel + frame / kFramesPerSecond) % 2 == 0 ? 0.2f : 0.9f;
                    const float start = gain[size_t(channel)];
                    const float most = kFadeSeconds / float(kFramesPerSecond);  // a 0..1 fade over kFadeSeconds
                    const float end = start + std::clamp(target - start, -most, most);
                    const float step = (end - start) / float(count);
                    float g = start;
                    size_t at = position[size_t(channel)];
                    for (unsigned i = 0; i < count; ++i) {
                        out[i * 2] += source[at * 2] * g;
                        out[i * 2 + 1] += source[at * 2 + 1] * g;
                        g += step;
                        at = at + 1 == frames ? 0 : at + 1;
                    }
                    position[size_t(channel)] = at;
                    gain[size_t(channel)] = end;
                }
                for (unsigned i = 0; i < count * 2; ++i) {
                    out[i] = std::clamp(out[i], -1.0f, 1.0f);
                }
                total += out[0];
                done += count;
            }
        }
        return total;
    }
};

// Seconds of the best of a few runs of the floor, so the ratio does not carry a cold start.
double FloorSeconds(PlainSum& floor)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(floor.Run());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void Report(benchmark::State& state, double floorSeconds)
{
    // Inverted rates: seconds per iteration over the 10 s of sound, and over the floor's seconds.
    const auto kPerIteration = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["realtime_fraction"] = benchmark::Counter(double(kSeconds), kPerIteration);
    state.counters["floor_ms"] = floorSeconds * 1000.0;
    state.counters["x_floor"] = benchmark::Counter(floorSeconds, kPerIteration);
}

void BM_SoundProcessor32LoopingChannelsWithFades(benchmark::State& state)
{
    const int format = int(state.range(0));
    PlainSum floor(format);
    const double floorSeconds = FloorSeconds(floor);
    std::vector<float> out(size_t(kBlock) * 2);
    for (auto _ : state) {
        state.PauseTiming();
        SoundScene scene(format);
        state.ResumeTiming();
        for (int frame = 0; frame < kSeconds * kFramesPerSecond; ++frame) {
            scene.time->NextFrame();
            scene.processor->Process();
            if (frame % kFramesPerSecond == 0) {
                scene.Fade(frame / kFramesPerSecond);
            }
            for (unsigned done = 0; done < kFramesPerTick;) {
                const unsigned count = std::min(kBlock, kFramesPerTick - done);
                std::fill(out.begin(), out.begin() + count * 2, 0.0f);
                scene.sound->MixAllChannels(out.data(), count);
                benchmark::DoNotOptimize(out.data());
                done += count;
            }
        }
        state.PauseTiming();
        if (!scene.sound->Playing(kChannels - 1)) {
            state.SkipWithError("the looping sounds did not all play");
        }
        state.ResumeTiming();
    }
    Report(state, floorSeconds);
}

void BM_PlainSumFloor(benchmark::State& state)
{
    PlainSum floor(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(floor.Run());
    }
    state.counters["realtime_fraction"] = benchmark::Counter(
        double(kSeconds), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_SoundProcessor32LoopingChannelsWithFades)
    ->ArgName("format")
    ->Arg(SF_FORMAT_WAV | SF_FORMAT_FLOAT)
    ->Arg(SF_FORMAT_WAV | SF_FORMAT_PCM_16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSumFloor)
    ->ArgName("format")
    ->Arg(SF_FORMAT_WAV | SF_FORMAT_FLOAT)
    ->Unit(benchmark::kMillisecond);
