#pragma once

#include "assets/SoundAsset.h"
#include "core/Color.h"
#include "core/Handle.h"

namespace KS {

// How the glyphs after one style marker of a text box look and type out.
struct TextStyle {
    Color color = Color::WHITE;
    float delay = 0.0f;  // seconds per revealed character
    float scale = 1.0f;  // multiplier of the box's font size
    bool italic = false;
    bool bold = false;
    Handle<SoundAsset> voiceOver;  // null: none
    float wait = 0.0f;             // seconds the typewriter pauses on passing the marker
};

} // namespace KS
