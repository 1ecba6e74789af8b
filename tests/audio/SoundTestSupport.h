#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/HostCallbacks.h"
#include "assets/SoundAsset.h"
#include "audio/AudioOutput.h"
#include "core/Handle.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "audio/SoundDecoder.h"
#include "audio/SoundDevice_Default.h"

// Sound files made in memory with libsndfile, sound assets holding them, a
// recording audio output and log capture, shared by the sound tests.
namespace SoundTest {

constexpr int kWavFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kFlac16 = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
constexpr int kOggVorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
constexpr int kMp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

// A growable file in memory for libsndfile's writer.
class MemoryFile {
public:
    std::vector<uint8_t> bytes;

    static SF_VIRTUAL_IO* Io()
    {
        static SF_VIRTUAL_IO sIo = {&Length, &Seek, &Read, &Write, &Tell};
        return &sIo;
    }

private:
    static MemoryFile& Of(void* user) { return *static_cast<MemoryFile*>(user); }
    static sf_count_t Length(void* user) { return sf_count_t(Of(user).bytes.size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user)
    {
        MemoryFile& file = Of(user);
        sf_count_t base = whence == SEEK_CUR ? file.mPosition : whence == SEEK_END ? sf_count_t(file.bytes.size()) : 0;
        file.mPosition = std::max<sf_count_t>(0, base + offset);
        return file.mPosition;
    }
    static sf_count_t Read(void* target, sf_count_t count, void* user)
    {
        MemoryFile& file = Of(user);
        sf_count_t available = std::max<sf_count_t>(0, sf_count_t(file.bytes.size()) - file.mPosition);
        sf_count_t taken = std::min(count, available);
        if (taken > 0) {
            std::memcpy(target, file.bytes.data() + file.mPosition, size_t(taken));
            file.mPosition += taken;
        }
        return taken;
    }
    static sf_count_t Write(const void* source, sf_count_t count, void* user)
    {
        MemoryFile& file = Of(user);
        if (size_t(file.mPosition + count) > file.bytes.size()) {
            file.bytes.resize(size_t(file.mPosition + count));
        }
        std::memcpy(file.bytes.data() + file.mPosition, source, size_t(count));
        file.mPosition += count;
        return count;
    }
    static sf_count_t Tell(void* user) { return Of(user).mPosition; }

    sf_count_t mPosition = 0;
};

// The bytes of a sound file holding the interleaved samples; empty on failure.
inline std::vector<uint8_t> Encode(int format, int sampleRate, int channels, const std::vector<float>& samples)
{
    MemoryFile file;
    SF_INFO info = {};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* writer = sf_open_virtual(MemoryFile::Io(), SFM_WRITE, &info, &file);
    if (writer == nullptr) {
        return {};
    }
    sf_count_t frames = sf_count_t(samples.size()) / channels;
    bool written = sf_writef_float(writer, samples.data(), frames) == frames;
    sf_close(writer);
    return written ? file.bytes : std::vector<uint8_t>();
}

// Interleaved samples of frames frames; value(frame, channel) gives each one.
template <typename Value>
std::vector<float> Samples(uint32_t frames, int channels, Value value)
{
    std::vector<float> samples(size_t(frames) * size_t(channels));
    for (uint32_t frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            samples[size_t(frame) * size_t(channels) + size_t(channel)] = value(frame, channel);
        }
    }
    return samples;
}

inline std::vector<float> Sine(uint32_t frames, int sampleRate, int channels, float amplitude, float hertz)
{
    return Samples(frames, channels, [&](uint32_t frame, int) {
        return amplitude * float(std::sin(2.0 * M_PI * hertz * frame / sampleRate));
    });
}

// A 48 kHz stereo float WAV whose every frame is (left, right): exact through the mixer.
inline std::vector<uint8_t> ConstantWav(uint32_t frames, float left, float right)
{
    return Encode(kWavFloat, KS::SoundDecoder::kSampleRate, 2,
                  Samples(frames, 2, [&](uint32_t, int channel) { return channel == 0 ? left : right; }));
}

// A 48 kHz stereo float WAV whose frame i holds i * kRampStep on both sides.
constexpr float kRampStep = 1.0f / 65536.0f;
inline std::vector<uint8_t> RampWav(uint32_t frames)
{
    return Encode(kWavFloat, KS::SoundDecoder::kSampleRate, 2,
                  Samples(frames, 2, [](uint32_t frame, int) { return float(frame) * kRampStep; }));
}

// A loaded sound asset in pool holding a copy of bytes.
inline KS::Handle<KS::SoundAsset> MakeSound(int32_t pool, const std::vector<uint8_t>& bytes)
{
    KS::Handle<KS::SoundAsset> sound(KS::ObjectTracker::GetInstance()->CreateObject<KS::SoundAsset>(pool));
    KS::ByteBuffer copy = KS::ByteBuffer::Allocate(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.Data());
    sound->DecodeRawData(copy);
    return sound;
}

inline KS::SoundAsset::EncodedData MakeEncoded(const std::vector<uint8_t>& bytes)
{
    KS::SoundAsset::EncodedData encoded;
    encoded.bytes.reset(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), encoded.bytes.get());
    encoded.size = bytes.size();
    return encoded;
}

// Every frame a decoder gives until its sound ends, interleaved stereo.
inline std::vector<float> DecodeAll(KS::SoundDecoder& decoder)
{
    std::vector<float> samples;
    float block[1000 * KS::SoundDecoder::kChannels];
    uint32_t frames = 0;
    while ((frames = decoder.ReadFrames(block, 1000)) > 0) {
        samples.insert(samples.end(), block, block + frames * KS::SoundDecoder::kChannels);
    }
    return samples;
}

inline double RootMeanSquare(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float sample : samples) {
        sum += double(sample) * sample;
    }
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

// Log and error lines while it lives (main thread only).
class LogCapture {
public:
    LogCapture()
    {
        Lines().clear();
        KS::HostCallbacks::SetLog(&Append, &Append);
    }
    ~LogCapture() { KS::HostCallbacks::SetLog(nullptr, nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static int Count(const std::string& text)
    {
        return int(std::count_if(Lines().begin(), Lines().end(),
                                 [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> sLines;
        return sLines;
    }

private:
    static void Append(const char* line) { Lines().emplace_back(line); }
};

// An audio output that plays nothing: it records what the device asks of it,
// and Render runs its callback on the calling thread, as the output's thread would.
class RecordingOutput : public KS::AudioOutput {
public:
    struct Record {
        bool failOpen = false;  // Open answers false
        int opens = 0;
        int closes = 0;
        int pauses = 0;
        int resumes = 0;
        int destroyed = 0;
        int channels = 0;
        int sampleRate = 0;
        RecordingOutput* open = nullptr;  // the output open now
    };
    static Record& Log()
    {
        static Record sRecord;
        return sRecord;
    }
    static KS::AudioOutput* Create() { return new RecordingOutput(); }

    ~RecordingOutput() override
    {
        ++Log().destroyed;
        if (Log().open == this) {
            Log().open = nullptr;
        }
    }
    bool Open(int channels, int sampleRate, RenderCallback callback, void* userData) override
    {
        ++Log().opens;
        if (Log().failOpen) {
            return false;
        }
        Log().channels = channels;
        Log().sampleRate = sampleRate;
        Log().open = this;
        mCallback = callback;
        mUserData = userData;
        return true;
    }
    void Close() override
    {
        ++Log().closes;
        Log().open = nullptr;
    }
    void Pause() override { ++Log().pauses; }
    void Resume() override { ++Log().resumes; }

    // One block of frames stereo frames, handed over silent.
    std::vector<float> Render(unsigned frames)
    {
        std::vector<float> out(size_t(frames) * 2, 0.0f);
        mCallback(mUserData, out.data(), frames);
        return out;
    }

private:
    RenderCallback mCallback = nullptr;
    void* mUserData = nullptr;
};

// While it lives, every sound device that starts opens a new RecordingOutput
// (with a fresh record), so a manager made then sees its device started.
class InstalledRecordingOutput {
public:
    InstalledRecordingOutput()
    {
        RecordingOutput::Log() = RecordingOutput::Record();
        KS::SoundDevice_Default::SetOutputFactory(&RecordingOutput::Create);
    }
    ~InstalledRecordingOutput() { KS::SoundDevice_Default::SetOutputFactory(nullptr); }
    InstalledRecordingOutput(const InstalledRecordingOutput&) = delete;
    InstalledRecordingOutput& operator=(const InstalledRecordingOutput&) = delete;
};

} // namespace SoundTest
