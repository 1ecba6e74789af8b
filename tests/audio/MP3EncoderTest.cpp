/*
 * Checks the MP3 export by looking at the encoded bytes and by decoding them again. Export turns
 * encoded file bytes into a sound asset and passes it to the encoder; CountFrames then steps
 * through the result and verifies each frame header on the way. The encoder works in passes of
 * 1152 frames and produces 48 kHz stereo whatever the source format, so the expected sizes are
 * whole multiples of one frame's bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/ScratchRoot.h"
#include "audio/SoundDecoder.h"
#include "audio/SoundManager.h"
#include "audio/SoundTestSupport.h"

using namespace SoundTest;

namespace {

// 128 kbit/s at 48 kHz: 1152 samples per frame make 144 * 128000 / 48000 bytes, never padded.
constexpr size_t kFrameBytes = 384;

class MP3EncoderTest : public ::testing::Test {
protected:
    KS::ByteBuffer Export(const std::vector<uint8_t>& file) const
    {
        return KS::SoundManager::EncodeAsMP3(MakeSound(mRoot.Pool(), file));
    }
    // The MPEG frame headers, walked by their fixed length.
    static int CountFrames(const KS::ByteBuffer& encoded)
    {
        int frames = 0;
        for (size_t at = 0; at + 4 <= encoded.Size(); at += kFrameBytes) {
            const uint8_t* header = encoded.Data() + at;
            EXPECT_EQ(header[0], 0xFF) << at;
            // The masked-out lowest bit only tells whether a checksum follows the header, so
            // either value is accepted.
            EXPECT_EQ(header[1] & 0xFE, 0xFA) << "MPEG-1 layer III, at " << at;
            EXPECT_EQ(header[2] & 0x0C, 0x04) << "48 kHz, at " << at;
            EXPECT_EQ(header[3] & 0xC0, 0x00) << "stereo, at " << at;
            ++frames;
        }
        return frames;
    }

    ScratchRoot mRoot{false};
};

TEST_F(MP3EncoderTest, ExportRoundTripKeepsTheSound)
{
    // A tone on the left and silence on the right, so that leakage between the sides shows up in
    // the right channel.
    std::vector<float> left = Sine(24000, 48000, 1, 0.5f, 440.0f);
    std::vector<float> samples = Samples(24000, 2, [&](uint32_t frame, int channel) {
        return channel == 0 ? left[frame] : 0.0f;
    });
    KS::ByteBuffer encoded = Export(Encode(kWav16, 48000, 2, samples));
    ASSERT_NE(encoded.Data(), nullptr);
    // Whole passes of 1152 frames: 21 cover 24000 frames.
    EXPECT_EQ(CountFrames(encoded), 21);
    EXPECT_EQ(encoded.Size(), 21 * kFrameBytes);

    KS::SoundDecoder decoder;
    KS::SoundAsset::EncodedData mp3;
    // The size is read while the buffer still holds the array; Release on the next line hands the
    // array over to mp3.
    mp3.size = encoded.Size();
    mp3.bytes.reset(encoded.Release());
    ASSERT_TRUE(decoder.Open(mp3, "exported"));
    std::vector<float> decoded = DecodeAll(decoder);
    size_t frames = decoded.size() / 2;
    EXPECT_GE(frames, 24000u);
    // Up to one pass more than was encoded is allowed for the codec's delay: 22 * 1152 = 25344
    // frames.
    EXPECT_LE(frames, 21u * 1152u + 1152u);
    std::vector<float> leftOut;
    std::vector<float> rightOut;
    for (size_t frame = 0; frame < frames; ++frame) {
        leftOut.push_back(decoded[frame * 2]);
        rightOut.push_back(decoded[frame * 2 + 1]);
    }
    // The encoder is not exact about the level; the tone and its strength survive.
    double original = 0.5 / std::sqrt(2.0);
    EXPECT_GT(RootMeanSquare(leftOut), 0.8 * original);
    EXPECT_LT(RootMeanSquare(leftOut), 1.3 * original);
    int crossings = 0;
    // The ends are left out, since codec delay and padding distort them. A sine crosses zero twice
    // per period, so the 19999 compared pairs should hold about 366.6 crossings.
    for (size_t frame = 2001; frame < 22000; ++frame) {
        crossings += (leftOut[frame - 1] < 0.0f) != (leftOut[frame] < 0.0f) ? 1 : 0;
    }
    EXPECT_NEAR(crossings, 2.0 * 440.0 * 19999.0 / 48000.0, 4.0) << "still 440 Hz";
    EXPECT_LT(RootMeanSquare(rightOut), 0.01) << "the sides stay apart";
}

TEST_F(MP3EncoderTest, TheLastShortPassIsPaddedWithSilence)
{
    // One pass and 10 frames, from a mono 24 kHz file: still 48 kHz stereo out.
    KS::ByteBuffer encoded = Export(Encode(kWav16, 24000, 1, Sine(581, 24000, 1, 0.25f, 200.0f)));
    ASSERT_NE(encoded.Data(), nullptr);
    EXPECT_EQ(CountFrames(encoded), 2);
    EXPECT_EQ(encoded.Size(), 2 * kFrameBytes);

    // The same 1162 frames already at 48 kHz stereo, so the count does not depend on rate
    // conversion.
    encoded = Export(Encode(kWavFloat, 48000, 2, Sine(1162, 48000, 2, 0.25f, 200.0f)));
    EXPECT_EQ(CountFrames(encoded), 2);
}

TEST_F(MP3EncoderTest, AnUndecodableSoundGivesNoBytes)
{
    // The capture has to exist before the first export, so that both messages are counted.
    LogCapture log;
    KS::ByteBuffer encoded = Export({'n', 'o', 'p', 'e'});
    EXPECT_EQ(encoded.Data(), nullptr);
    EXPECT_EQ(encoded.Size(), 0u);

    KS::ByteBuffer none = KS::SoundManager::EncodeAsMP3(KS::Handle<KS::SoundAsset>());
    EXPECT_EQ(none.Data(), nullptr);
    EXPECT_EQ(none.Size(), 0u);
    EXPECT_EQ(LogCapture::Count("not decoded"), 1);
    EXPECT_EQ(LogCapture::Count("not encoded as MP3: no sound asset"), 1);
}

} // namespace
