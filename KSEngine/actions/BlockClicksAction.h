#pragma once

#include <cstdint>

#include "actions/FlagChoiceAction.h"

namespace KS {

// Stops every object from receiving mouse events, or lets them again, by
// listing or unlisting the block sentinel among the input manager's
// exclusive mouse receivers; no object has its identifier. Blocks nest: each
// allow takes one block back. A scene selection clears them all.
class BlockClicksAction : public FlagChoiceAction<BlockClicksAction, 'ATBC'> {
public:
    static constexpr uint64_t kBlockSentinel = 0xDEADBEEF;
    static constexpr const char* kSetSummary = "Start Blocking Clicks";
    static constexpr const char* kClearSummary = "Allow Clicks";

    static const ActionDescription sDescription;

    // Blocking adds the sentinel only while nothing else restricts the
    // mouse (or the sentinel already does); allowing removes one.
    void Run() override;

    bool GetBlock() const { return mFlag; }
    void SetBlock(bool block) { mFlag = block; }
};

} // namespace KS
