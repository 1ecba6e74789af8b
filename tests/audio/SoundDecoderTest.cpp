/*
 * Checks that the decoder turns WAV, FLAC, Ogg Vorbis and MP3 bytes into interleaved stereo floats
 * at 48 kHz. The tests generate their input with the encoding helpers, open a decoder on it, read
 * it to the end and compare frame counts, levels or single samples with the known source. Open
 * comes before reading, and a decoder whose Open failed yields no frames. Rewinding, files with
 * extra channels, damaged input and truncated input are covered as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "audio/SoundDecoder.h"
#include "audio/SoundTestSupport.h"

using namespace SoundTest;

namespace {

constexpr int kChannels = KS::SoundDecoder::kChannels;

TEST(SoundDecoderTest, DecodesEachFormatToStereoAt48kHz)
{
    struct Case {
        const char* name;
        int format;
        int sampleRate;
        uint32_t frameTolerance;  // codecs may pad or trim a little at the ends
        float sampleTolerance;    // against the ideal sine; 0 skips the comparison
    };
    const Case cases[] = {
        {"wav", kWav16, 44100, 2, 0.01f},
        {"flac", kFlac16, 22050, 3, 0.02f},
        {"ogg", kOggVorbis, 44100, 64, 0.0f},
        {"mp3", kMp3, 44100, 1152, 0.0f},
    };
    constexpr float kAmplitude = 0.5f;
    constexpr float kHertz = 441.0f;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Half a second is 24000 output frames at each source rate: 22050 frames at 44.1 kHz and
        // 11025 at 22.05 kHz both stretch to that length.
        uint32_t sourceFrames = uint32_t(test.sampleRate / 2);  // half a second
        std::vector<uint8_t> bytes = Encode(test.format, test.sampleRate, 1,
                                            Sine(sourceFrames, test.sampleRate, 1, kAmplitude, kHertz));
        ASSERT_FALSE(bytes.empty());
        KS::SoundDecoder decoder;
        ASSERT_TRUE(decoder.Open(MakeEncoded(bytes), test.name));
        std::vector<float> decoded = DecodeAll(decoder);
        size_t frames = decoded.size() / kChannels;
        // The cast to a signed type matters: a result slightly under 24000 would wrap round to a
        // huge value in size_t.
        EXPECT_LE(std::abs(long(frames) - 24000), long(test.frameTolerance)) << frames;
        // A sine of amplitude 0.5 has a root mean square of about 0.354. Both sides carry the same
        // samples, so measuring them together does not change it.
        EXPECT_NEAR(RootMeanSquare(decoded), kAmplitude / std::sqrt(2.0), 0.02);
        for (size_t frame = 0; frame < frames; ++frame) {
            ASSERT_EQ(decoded[frame * 2], decoded[frame * 2 + 1]) << "mono plays on both sides, frame " << frame;
        }
        if (test.sampleTolerance > 0.0f) {
            // The linear converter runs one source frame behind.
            for (size_t frame = 97; frame + 2 < frames; frame += 97) {
                double seconds = double(frame) / 48000.0 - 1.0 / test.sampleRate;
                float ideal = kAmplitude * float(std::sin(2.0 * M_PI * kHertz * seconds));
                ASSERT_NEAR(decoded[frame * 2], ideal, test.sampleTolerance) << frame;
            }
        }
        // The old output serves as scratch space; 16 stereo frames need only 32 floats.
        EXPECT_EQ(decoder.ReadFrames(decoded.data(), 16), 0u) << "an ended sound gives nothing more";
    }
}

TEST(SoundDecoderTest, KeepsTheFrontPairOfAFileWithMoreChannels)
{
    // These levels are exact in binary and the file is float at the output rate, so the samples
    // can be compared without a tolerance.
    const float levels[] = {0.125f, -0.25f, 0.5f, 0.75f};
    std::vector<uint8_t> bytes =
        Encode(kWavFloat, 48000, 4, Samples(300, 4, [&](uint32_t, int channel) { return levels[channel]; }));
    KS::SoundDecoder decoder;
    ASSERT_TRUE(decoder.Open(MakeEncoded(bytes), "quad"));
    std::vector<float> decoded = DecodeAll(decoder);
    // 300 frames of two samples each: the third and fourth channels are dropped, not mixed in.
    ASSERT_EQ(decoded.size(), 600u);
    for (size_t frame = 0; frame < 300; ++frame) {
        ASSERT_EQ(decoded[frame * 2], 0.125f) << frame;
        ASSERT_EQ(decoded[frame * 2 + 1], -0.25f) << frame;
    }
}

TEST(SoundDecoderTest, SeekToStartDecodesTheSameFramesAgain)
{
    for (int format : {kWav16, kOggVorbis, kMp3}) {
        SCOPED_TRACE(format);
        std::vector<uint8_t> bytes = Encode(format, 44100, 2, Sine(5000, 44100, 2, 0.25f, 300.0f));
        KS::SoundDecoder decoder;
        ASSERT_TRUE(decoder.Open(MakeEncoded(bytes), "loop"));
        std::vector<float> first = DecodeAll(decoder);
        ASSERT_TRUE(decoder.SeekToStart());
        std::vector<float> second = DecodeAll(decoder);
        // Exact equality, also for the lossy codecs: state left over in the codec or the rate
        // converter after rewinding would change the first samples.
        EXPECT_EQ(first, second);
    }
}

TEST(SoundDecoderTest, RefusesBytesThatAreNoSound)
{
    LogCapture log;
    std::vector<uint8_t> wav = ConstantWav(1000, 0.5f, 0.5f);
    // The run of 0xFF bytes looks like MP3 sync bits but forms no valid frame header.
    const std::vector<uint8_t> cases[] = {
        {},
        {'R', 'I', 'F', 'F'},
        std::vector<uint8_t>(wav.begin(), wav.begin() + 30),  // header cut short
        std::vector<uint8_t>(200, 0xFF),
    };
    for (const std::vector<uint8_t>& bytes : cases) {
        KS::SoundDecoder decoder;
        // The empty case uses a default EncodedData, so Open also meets a sound without bytes.
        KS::SoundAsset::EncodedData encoded = bytes.empty() ? KS::SoundAsset::EncodedData() : MakeEncoded(bytes);
        EXPECT_FALSE(decoder.Open(encoded, "broken")) << bytes.size();
        EXPECT_FALSE(decoder.IsOpen());
        float frame[2];
        EXPECT_EQ(decoder.ReadFrames(frame, 1), 0u);
    }
    // One message per refused input, four in all.
    EXPECT_EQ(LogCapture::Count("Sound broken not decoded"), 4);
}

TEST(SoundDecoderTest, AFileCutShortGivesTheFramesItHas)
{
    std::vector<uint8_t> wav = ConstantWav(1000, 0.5f, 0.5f);
    // The header still announces 1000 frames, but about half of their data is gone.
    wav.resize(wav.size() / 2);
    KS::SoundDecoder decoder;
    ASSERT_TRUE(decoder.Open(MakeEncoded(wav), "cut"));
    std::vector<float> decoded = DecodeAll(decoder);
    EXPECT_GT(decoded.size(), 0u);
    // 2000 would be the full 1000 stereo frames. The loop below also rules out padding with
    // silence, since each sample must still be 0.5.
    EXPECT_LT(decoded.size(), 2000u);
    for (float sample : decoded) {
        ASSERT_EQ(sample, 0.5f);
    }
}

} // namespace
