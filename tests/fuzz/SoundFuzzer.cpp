// Sound files (wav, flac, ogg, mp3) as the mixer plays them: loaded through
// the asset database, opened by the decoder, read to their end (a few
// seconds at most), rewound and read again.
#include <vector>

#include "FuzzProject.h"
#include "assets/SoundAsset.h"
#include "audio/SoundDecoder.h"

namespace {

// Ten seconds of sound: what a longer input holds is as a file's start holds it.
constexpr uint32_t kMaxFrames = KS::SoundDecoder::kSampleRate * 10;
constexpr uint32_t kChunkFrames = 4096;

void ReadAll(KS::SoundDecoder& decoder, std::vector<float>& out)
{
    for (uint32_t read = 0; read < kMaxFrames;) {
        const uint32_t got = decoder.ReadFrames(out.data(), kChunkFrames);
        if (got == 0) {
            return;
        }
        read += got;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    KS::Handle<KS::SoundAsset> sound = project.LoadAsset<KS::SoundAsset>("Sounds/Fuzz.wav", data, size);
    {
        KS::SoundDecoder decoder;
        std::vector<float> out(size_t(kChunkFrames) * KS::SoundDecoder::kChannels);
        if (sound.Valid() && decoder.Open(sound->GetEncodedData(), "Fuzz.wav")) {
            ReadAll(decoder, out);
            if (decoder.SeekToStart()) {
                decoder.ReadFrames(out.data(), kChunkFrames);
            }
        }
    }
    project.Release(sound);
    return 0;
}
