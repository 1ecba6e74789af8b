// Mixing all 32 channels into one second of 48 kHz stereo, decoding included,
// as the device thread does it in 480-frame blocks. realtime_ratio is the
// share of that second the mixing took: it must stay far below 1.
#include <benchmark/benchmark.h>

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/SoundAsset.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "audio/SoundManager.h"

namespace {

// One block is 10 ms of sound at 48 kHz, and 48000 / 480 gives exactly 100 blocks. Keep the second
// a multiple of the block, or the mixing loop overshoots it and skews the ratio.
constexpr unsigned kBlockFrames = 480;
constexpr unsigned kSecondFrames = 48000;

// A two-second stereo tone in the given format, written through a scratch file.
std::vector<uint8_t> MakeSoundFile(int format, int sampleRate)
{
    // A writable array, because mkstemp replaces the X characters in place.
    char path[] = "/tmp/ks-sound-bench-XXXXXX";
    int descriptor = mkstemp(path);
    if (descriptor < 0) {
        return {};
    }
    // Only the reserved name is needed from here on, since libsndfile opens the file by path.
    close(descriptor);
    SF_INFO info = {};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = format;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    // Two seconds times two interleaved channels: 48000 Hz gives 192000 floats, or 96000 frames.
    std::vector<float> samples(size_t(sampleRate) * 2 * 2);
    for (size_t index = 0; index < samples.size(); ++index) {
        // Halving the index gives both channels of a frame the same value: samples 2 and 3 both
        // take sin(0.05).
        samples[index] = 0.1f * float(std::sin(double(index / 2) * 0.05));
    }
    if (file != nullptr) {
        // The count is in frames, not floats, hence the division by two channels.
        sf_writef_float(file, samples.data(), sf_count_t(samples.size() / 2));
        sf_close(file);
    }
    std::ifstream stream(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    std::remove(path);
    return bytes;
}

void BM_MixOneSecondOf32Channels(benchmark::State& state)
{
    const int format = int(state.range(0));
    const int sampleRate = int(state.range(1));
    std::vector<uint8_t> file = MakeSoundFile(format, sampleRate);
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    KS::Handle<KS::SoundAsset> sound(tracker->CreateObject<KS::SoundAsset>(0));
    KS::ByteBuffer bytes = KS::ByteBuffer::Allocate(file.size());
    std::copy(file.begin(), file.end(), bytes.Data());
    sound->DecodeRawData(bytes);

    KS::Handle<KS::SoundManager> manager(tracker->CreateObject<KS::SoundManager>(0));
    for (int32_t channel = 0; channel < KS::SoundManager::kChannelCount; ++channel) {
        // The loop index is used as the channel number below, so Play has to hand channels out in
        // order from 0.
        if (manager->Play(sound, KS::SoundManager::kSoundEffect) != channel) {
            state.SkipWithError("a channel did not start");
            return;
        }
        // Each iteration mixes one second of a two-second tone, so looping keeps every channel
        // busy however many iterations run.
        manager->SetLooping(channel, true);
        manager->SetVolume(channel, KS::ValueReference(0.5 + 0.01 * channel));
    }
    std::vector<float> out(size_t(kBlockFrames) * 2);
    // An iteration yields one second of sound, so its time in seconds is the ratio itself: 20 ms
    // gives 0.02.
    for (auto _ : state) {
        for (unsigned done = 0; done < kSecondFrames; done += kBlockFrames) {
            std::fill(out.begin(), out.end(), 0.0f);
            manager->MixAllChannels(out.data(), kBlockFrames);
            benchmark::DoNotOptimize(out.data());
        }
    }
    // Seconds of mixing per second of sound.
    state.counters["realtime_ratio"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_MixOneSecondOf32Channels)
    ->ArgNames({"format", "rate"})
    ->Args({SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000})
    ->Args({SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100})
    ->Args({SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100})
    ->Unit(benchmark::kMillisecond);
