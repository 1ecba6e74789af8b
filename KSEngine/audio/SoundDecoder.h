#pragma once

#include <cstdint>
#include <vector>

#include "assets/SoundAsset.h"

struct sf_private_tag;
struct SRC_STATE_tag;

namespace KS {

// Reads one sound file's encoded bytes from memory (wav, flac, ogg, mp3) as
// interleaved 32-bit float stereo frames at 48000 Hz, whatever the file's own
// rate and channel count: a mono file plays on both sides, a file of more
// channels gives its first two, other rates go through a linear resampler.
//
// Open and Close allocate and free; ReadFrames and SeekToStart allocate
// nothing, so the mixer's thread may call them. Not copyable or movable: the
// file reader keeps a pointer to the decoder.
class SoundDecoder {
public:
    static constexpr int32_t kChannels = 2;
    static constexpr int32_t kSampleRate = 48000;

    SoundDecoder() = default;
    ~SoundDecoder() { Close(); }
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // False, with a log line naming the sound, when the bytes are missing or
    // no readable sound; the decoder is then closed. Holds a share of the
    // bytes until Close.
    bool Open(const SoundAsset::EncodedData& encoded, const char* name);
    void Close();
    bool IsOpen() const { return mFile != nullptr; }

    // Decodes up to frames frames into out (2 floats per frame); fewer only at
    // the end of the sound, 0 once it has ended or when not open.
    uint32_t ReadFrames(float* out, uint32_t frames);
    // Back to the first frame; false when the file cannot seek.
    bool SeekToStart();

private:
    static constexpr uint32_t kScratchFrames = 1024;

    // Frames at the file's own rate, already turned into stereo.
    uint32_t ReadSourceFrames(float* out, uint32_t frames);
    uint32_t ReadResampledFrames(float* out, uint32_t frames);

    // libsndfile's reader over mEncoded; user data is the decoder.
    static int64_t VirtualLength(void* user);
    static int64_t VirtualSeek(int64_t offset, int whence, void* user);
    static int64_t VirtualRead(void* destination, int64_t count, void* user);
    static int64_t VirtualWrite(const void* source, int64_t count, void* user);
    static int64_t VirtualTell(void* user);

    SoundAsset::EncodedData mEncoded;
    int64_t mPosition = 0;  // byte offset of the reader in mEncoded; may lie past the end
    sf_private_tag* mFile = nullptr;
    int32_t mSourceChannels = 0;
    std::vector<float> mSourceScratch;  // kScratchFrames frames of the file's channels

    SRC_STATE_tag* mResampler = nullptr;  // null when the file is at 48000 Hz already
    double mRatio = 1.0;                  // output rate / file rate
    std::vector<float> mStereoInput;      // kScratchFrames stereo frames waiting for the resampler
    uint32_t mInputOffset = 0;            // first frame of mStereoInput not yet resampled
    uint32_t mInputFrames = 0;            // frames from mInputOffset on
    bool mInputEnded = false;             // the file has no more frames for the resampler
};

} // namespace KS
