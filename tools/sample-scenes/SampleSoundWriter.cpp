/*
 * Turns a wave function into a WAV file and its sound asset. MonoWav builds the whole file in
 * memory, a 44-byte header followed by two bytes per sample, and Write saves it before creating
 * the asset, so a failed write creates none.
 */
#include "SampleSoundWriter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/ObjectTracker.h"

namespace {

// Appends the low count bytes of value, lowest first: 0x1234 with count 2 becomes 34 12.
void PutLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) {
        bytes.push_back(uint8_t(value >> (8 * i)));
    }
}

std::vector<uint8_t> MonoWav(uint32_t rate, uint32_t count, const SampleSoundWriter::Wave& wave)
{
    std::vector<uint8_t> wav;
    const auto text = [&wav](const char* four) { wav.insert(wav.end(), four, four + 4); };
    text("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 1000 samples give 2036 here in a file of
    // 2044.
    PutLittleEndian(wav, 36 + count * 2, 4);
    text("WAVE");
    text("fmt ");
    PutLittleEndian(wav, 16, 4);
    PutLittleEndian(wav, 1, 2);  // PCM
    PutLittleEndian(wav, 1, 2);  // mono
    PutLittleEndian(wav, rate, 4);
    // Bytes per second, then bytes per sample frame, then bits per sample; all three must agree
    // with the 2-byte mono samples below.
    PutLittleEndian(wav, rate * 2, 4);
    PutLittleEndian(wav, 2, 2);
    PutLittleEndian(wav, 16, 2);
    text("data");
    PutLittleEndian(wav, count * 2, 4);
    for (uint32_t i = 0; i < count; ++i) {
        // Clamping before rounding keeps the result within 16 bits. The mask keeps the two's
        // complement form, so -1 is stored as FF FF.
        const double sample = std::clamp(wave(i), -32768.0, 32767.0);
        PutLittleEndian(wav, uint32_t(int32_t(std::lround(sample))) & 0xffffu, 2);
    }
    return wav;
}

} // namespace

SampleSoundWriter::SampleSoundWriter(const char* program, int32_t pool, std::filesystem::path projectFolder)
    : SampleFileWriter(program, pool, std::move(projectFolder))
{
}

KS::Handle<KS::SoundAsset> SampleSoundWriter::Write(const char* name, uint32_t rate, uint32_t count,
                                                    const Wave& wave) const
{
    const std::string path = std::string("Sounds/") + name;
    const std::vector<uint8_t> wav = MonoWav(rate, count, wave);
    if (!WriteFile(path, wav.data(), wav.size())) {
        return KS::Handle<KS::SoundAsset>();
    }
    KS::Handle<KS::SoundAsset> sound(KS::ObjectTracker::GetInstance()->CreateObject<KS::SoundAsset>(Pool()));
    sound->SetPath(path.c_str());
    return sound;
}
