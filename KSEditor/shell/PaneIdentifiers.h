#pragma once

#include <cstdint>

#include "shell/EditorUIFrameParameters.h"

namespace KS {

// A pane's identifier from its four characters.
constexpr uint32_t FourCC(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

constexpr uint32_t kActionEditorIdentifier = FourCC("ACTN");
// The main stage is player 0's; the extra players' stages are 'STG0' plus
// the player, 1 to kPlayerCount - 1.
constexpr uint32_t kMainStageIdentifier = FourCC("STAG");
constexpr uint32_t kFirstPlayerStage = FourCC("STG0");

constexpr bool IsPlayerStageIdentifier(uint32_t identifier)
{
    return identifier > kFirstPlayerStage && identifier < kFirstPlayerStage + kPlayerCount;
}

} // namespace KS
