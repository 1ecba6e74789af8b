/*
 * Pulls a sound through SoundDecoder one encoder pass at a time, turns the floats into 16-bit
 * samples and hands them to shine. The MP3 bytes gather in a vector, because their total is known
 * only after the flush, and are then copied into a buffer of that size.
 */
#include "audio/MP3Encoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <samplerate.h>
extern "C" {
#include <shine/layer3.h>
}

#include "core/Log.h"
#include "audio/SoundDecoder.h"

namespace KS {

namespace {

// The data belongs to shine's own buffer, which later calls reuse, so it is copied out at once.
void Append(std::vector<uint8_t>& encoded, const unsigned char* data, int written)
{
    if (data != nullptr && written > 0) {
        encoded.insert(encoded.end(), data, data + written);
    }
}

} // namespace

ByteBuffer MP3Encoder::Encode(const SoundAsset::EncodedData& encoded, const char* name)
{
    name = name != nullptr ? name : "";
    SoundDecoder decoder;
    if (!decoder.Open(encoded, name)) {
        return ByteBuffer();
    }
    constexpr int32_t channels = SoundDecoder::kChannels;
    shine_config_t config = {};
    shine_set_config_mpeg_defaults(&config.mpeg);
    config.wave.samplerate = SoundDecoder::kSampleRate;
    // The decoder always gives stereo.
    config.wave.channels = PCM_STEREO;
    config.mpeg.mode = STEREO;
    config.mpeg.bitr = kBitRate;
    // A negative answer means that MP3 has no such pair of sample rate and bit rate.
    shine_t encoder = shine_check_config(config.wave.samplerate, config.mpeg.bitr) >= 0 ? shine_initialise(&config)
                                                                                       : nullptr;
    if (encoder == nullptr) {
        KS_ERROR("Sound %s not encoded as MP3: the encoder did not start", name);
        return ByteBuffer();
    }

    // Pass by pass: the last, short pass is padded with silence to a whole one.
    const uint32_t passFrames = uint32_t(shine_samples_per_pass(encoder));
    // A pass at 48000 Hz is 1152 frames, so this holds 2304 floats.
    std::vector<float> decoded(size_t(passFrames) * channels);
    std::vector<int16_t> pass(decoded.size());
    std::vector<uint8_t> output;
    int written = 0;
    for (;;) {
        uint32_t frames = decoder.ReadFrames(decoded.data(), passFrames);
        if (frames == 0) {
            break;
        }
        // With 500 frames decoded, floats 1000 to 2303 still hold the previous pass and are
        // cleared.
        std::fill(decoded.begin() + ptrdiff_t(frames) * channels, decoded.end(), 0.0f);
        src_float_to_short_array(decoded.data(), pass.data(), int(pass.size()));
        Append(output, shine_encode_buffer_interleaved(encoder, pass.data(), &written), written);
        // A sound of exactly whole passes ends at the zero read above instead.
        if (frames < passFrames) {
            break;
        }
    }
    // Fetches the bytes shine still holds, so it has to come before the close that frees them.
    Append(output, shine_flush(encoder, &written), written);
    shine_close(encoder);

    if (output.empty()) {
        KS_ERROR("Sound %s not encoded as MP3: it has no frames", name);
        return ByteBuffer();
    }
    ByteBuffer bytes = ByteBuffer::Allocate(output.size());
    if (bytes.Empty()) {
        KS_ERROR("Sound %s not encoded as MP3: out of memory", name);
        return ByteBuffer();
    }
    std::memcpy(bytes.Data(), output.data(), output.size());
    return bytes;
}

} // namespace KS
