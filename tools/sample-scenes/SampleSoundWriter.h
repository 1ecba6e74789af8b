#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "SampleFileWriter.h"
#include "assets/SoundAsset.h"
#include "core/Handle.h"

// Writes the short sounds a sample scene plays, made by code, as 16-bit mono
// WAV files under the project's "Sounds" folder, and hands back their assets
// for the scene's components and actions.
class SampleSoundWriter : public SampleFileWriter {
public:
    // wave(i) of sample i, in 16-bit units; clamped to that range.
    using Wave = std::function<double(uint32_t)>;

    // program names the writer in its error lines; sounds are made in pool.
    SampleSoundWriter(const char* program, int32_t pool, std::filesystem::path projectFolder);

    // count samples at rate written as "Sounds/<name>" and named by that
    // project path; a null handle, after an error line, when it is not written.
    KS::Handle<KS::SoundAsset> Write(const char* name, uint32_t rate, uint32_t count, const Wave& wave) const;
};
