/*
 * Turns encoded bytes in memory into stereo floats with two libraries: libsndfile decodes, reading
 * through the Virtual functions, and libsamplerate converts the rate when the file has another
 * one. ReadFrames goes straight to ReadSourceFrames when no conversion is needed; otherwise
 * ReadResampledFrames fetches blocks from it into mStereoInput and feeds them to the resampler.
 * Input not yet taken stays there for the next call. The place in the sound is thus spread over
 * the file reader, the resampler and the mInput fields, and SeekToStart has to reset them
 * together.
 */
#include "audio/SoundDecoder.h"

#include <algorithm>
#include <cstring>

#include <samplerate.h>
#include <sndfile.h>

#include "core/Log.h"

namespace KS {

namespace {

SoundDecoder* DecoderOf(void* user)
{
    return static_cast<SoundDecoder*>(user);
}

} // namespace

bool SoundDecoder::Open(const SoundAsset::EncodedData& encoded, const char* name)
{
    Close();
    name = name != nullptr ? name : "";
    if (encoded.bytes == nullptr || encoded.size == 0) {
        KS_ERROR("Sound %s not decoded: it has no bytes", name);
        return false;
    }
    // Set before the open below, because libsndfile calls the Virtual functions, which use both
    // members, while it reads the header.
    mEncoded = encoded;
    mPosition = 0;

    static SF_VIRTUAL_IO sReader = {&VirtualLength, &VirtualSeek, &VirtualRead, &VirtualWrite, &VirtualTell};
    SF_INFO info = {};
    mFile = sf_open_virtual(&sReader, SFM_READ, &info, this);
    if (mFile == nullptr) {
        // With no file handle to ask, the null argument fetches the error of the failed open.
        KS_ERROR("Sound %s not decoded: %s", name, sf_strerror(nullptr));
        Close();
        return false;
    }
    // libsamplerate takes ratios from 1/256 to 256, so a file at 187 Hz (ratio 256.7) is refused
    // and one at 188 Hz (255.3) is taken.
    if (info.channels < 1 || info.samplerate < 1 ||
        (info.samplerate != kSampleRate && !src_is_valid_ratio(double(kSampleRate) / info.samplerate))) {
        KS_ERROR("Sound %s not decoded: %d channels at %d Hz", name, info.channels, info.samplerate);
        Close();
        return false;
    }
    mSourceChannels = info.channels;
    mSourceScratch.assign(size_t(kScratchFrames) * size_t(mSourceChannels), 0.0f);
    if (info.samplerate != kSampleRate) {
        int error = 0;
        mResampler = src_new(SRC_LINEAR, kChannels, &error);
        if (mResampler == nullptr) {
            KS_ERROR("Sound %s not decoded: no resampler (%s)", name, src_strerror(error));
            Close();
            return false;
        }
        mRatio = double(kSampleRate) / info.samplerate;
        mStereoInput.assign(size_t(kScratchFrames) * kChannels, 0.0f);
    }
    return true;
}

void SoundDecoder::Close()
{
    // Closed while mEncoded still holds the bytes, since the file reader works on them.
    if (mFile != nullptr) {
        sf_close(mFile);
        mFile = nullptr;
    }
    if (mResampler != nullptr) {
        src_delete(mResampler);
        mResampler = nullptr;
    }
    mEncoded = SoundAsset::EncodedData();
    mPosition = 0;
    mSourceChannels = 0;
    mSourceScratch.clear();
    mStereoInput.clear();
    mRatio = 1.0;
    mInputOffset = 0;
    mInputFrames = 0;
    mInputEnded = false;
}

uint32_t SoundDecoder::ReadFrames(float* out, uint32_t frames)
{
    if (mFile == nullptr) {
        return 0;
    }
    return mResampler != nullptr ? ReadResampledFrames(out, frames) : ReadSourceFrames(out, frames);
}

bool SoundDecoder::SeekToStart()
{
    if (mFile == nullptr || sf_seek(mFile, 0, SEEK_SET) < 0) {
        return false;
    }
    // Drops the last input frame the resampler remembers, which would otherwise blend into the
    // first one after the seek.
    if (mResampler != nullptr) {
        src_reset(mResampler);
    }
    mInputOffset = 0;
    mInputFrames = 0;
    mInputEnded = false;
    return true;
}

uint32_t SoundDecoder::ReadSourceFrames(float* out, uint32_t frames)
{
    uint32_t done = 0;
    while (done < frames) {
        // Capped to what mSourceScratch holds: 2500 frames are read as 1024, 1024 and 452.
        sf_count_t wanted = std::min(frames - done, kScratchFrames);
        sf_count_t got = sf_readf_float(mFile, mSourceScratch.data(), wanted);
        if (got <= 0) {
            break;
        }
        const float* source = mSourceScratch.data();
        float* target = out + size_t(done) * kChannels;
        for (sf_count_t frame = 0; frame < got; ++frame) {
            // Mono plays on both sides; beyond two channels only the front pair is kept.
            target[0] = source[0];
            target[1] = mSourceChannels > 1 ? source[1] : source[0];
            source += mSourceChannels;
            target += kChannels;
        }
        // A short read is not taken for the end: only a read of nothing is.
        done += uint32_t(got);
    }
    return done;
}

uint32_t SoundDecoder::ReadResampledFrames(float* out, uint32_t frames)
{
    uint32_t produced = 0;
    while (produced < frames) {
        if (mInputFrames == 0 && !mInputEnded) {
            mInputOffset = 0;
            mInputFrames = ReadSourceFrames(mStereoInput.data(), kScratchFrames);
            // ReadSourceFrames stops short only when a read gives nothing, so fewer than 1024
            // frames mean the end. From then on end_of_input tells the resampler to give out what
            // it still holds.
            mInputEnded = mInputFrames < kScratchFrames;
        }
        SRC_DATA data = {};
        data.data_in = mStereoInput.data() + size_t(mInputOffset) * kChannels;
        data.input_frames = long(mInputFrames);
        data.data_out = out + size_t(produced) * kChannels;
        data.output_frames = long(frames - produced);
        data.end_of_input = mInputEnded ? 1 : 0;
        data.src_ratio = mRatio;
        if (src_process(mResampler, &data) != 0) {
            break;
        }
        // The output may fill up first: with 600 of 1024 frames used, offset 600 and the 424
        // frames left wait for the next call.
        mInputOffset += uint32_t(data.input_frames_used);
        mInputFrames -= uint32_t(data.input_frames_used);
        produced += uint32_t(data.output_frames_gen);
        // No progress with input left, or the resampler drained after the last frame.
        if (data.input_frames_used == 0 && data.output_frames_gen == 0 && (mInputEnded || mInputFrames > 0)) {
            break;
        }
    }
    return produced;
}

int64_t SoundDecoder::VirtualLength(void* user)
{
    return int64_t(DecoderOf(user)->mEncoded.size);
}

int64_t SoundDecoder::VirtualSeek(int64_t offset, int whence, void* user)
{
    SoundDecoder* decoder = DecoderOf(user);
    int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = decoder->mPosition;
    } else if (whence == SEEK_END) {
        base = int64_t(decoder->mEncoded.size);
    } else if (whence != SEEK_SET) {
        return -1;
    }
    // Refuses a target before the first byte: from position 100, an offset of -100 goes to 0 and
    // -101 fails. A target past the end is accepted, and VirtualRead then gives nothing.
    if (offset < -base) {
        return -1;
    }
    decoder->mPosition = base + offset;
    return decoder->mPosition;
}

int64_t SoundDecoder::VirtualRead(void* destination, int64_t count, void* user)
{
    SoundDecoder* decoder = DecoderOf(user);
    int64_t size = int64_t(decoder->mEncoded.size);
    int64_t available = decoder->mPosition < size ? size - decoder->mPosition : 0;
    // With 1000 bytes and position 900, a request for 256 gives 100; a negative count gives 0.
    int64_t taken = std::clamp<int64_t>(count, 0, available);
    if (taken > 0) {
        std::memcpy(destination, decoder->mEncoded.bytes.get() + decoder->mPosition, size_t(taken));
        decoder->mPosition += taken;
    }
    return taken;
}

int64_t SoundDecoder::VirtualWrite(const void* source, int64_t count, void* user)
{
    // Opened for reading only.
    (void)source;
    (void)count;
    (void)user;
    return 0;
}

int64_t SoundDecoder::VirtualTell(void* user)
{
    return DecoderOf(user)->mPosition;
}

} // namespace KS
