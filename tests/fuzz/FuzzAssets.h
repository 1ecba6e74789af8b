#pragma once

#include <cstdint>
#include <vector>

#include "assets/ImageAsset.h"
#include "core/ByteBuffer.h"
#include "core/Handle.h"

// Small files of the asset kinds that take import settings, made by the
// engine's own writers in a pool: the seeds of those kinds' targets, and the
// files the import-settings target loads.
class FuzzAssets {
public:
    // Where the import-settings target keeps a file of each kind, in the
    // project; its seeds give settings to these paths.
    static constexpr const char* kImagePath = "Fuzz.png";
    static constexpr const char* kFlipbookPath = "Fuzz.flip";
    static constexpr const char* kAudioSetPath = "Fuzz.aset";
    static constexpr const char* kAsepritePath = "Fuzz.aseprite";

    // The side of the flipbook's square frames, in pixels.
    static constexpr int32_t kFlipbookSide = 6;

    // RGBA pixels with every channel varying, so no encoder takes a shortcut.
    static std::vector<uint8_t> Pixels(int32_t width, int32_t height, uint8_t phase);
    // An image holding such pixels.
    static KS::Handle<KS::ImageAsset> Image(int32_t pool, int32_t width, int32_t height);
    // Three frames, each run-length coded against the one before.
    static std::vector<KS::ByteBuffer> FlipbookFrames();
    // A flipbook file of those frames.
    static KS::ByteBuffer Flipbook(int32_t pool, std::vector<KS::ByteBuffer> frames);
    // An audio set file of two sounds with ranges of speed and volume.
    static KS::ByteBuffer AudioSet(int32_t pool);
    // An Aseprite file of two frames: layers, a group, a palette, cels (one linked), a tag and a slice.
    static std::vector<uint8_t> Aseprite();
};
