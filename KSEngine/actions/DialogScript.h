#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "actions/DialogScriptLabels.h"

namespace KS {

// A dialog script read into blocks: each block is one step of a conversation
// (text to show, a command to run, assignments, the player's choices and the
// links followed by themselves), and labels name blocks. Texts are UTF-8 as
// written. Expressions keep their text; each gets a slot number so a holder
// can keep its compiled form beside the script.
//
// A block's text and lists live in arrays the whole script shares, in block
// order, so a script of many blocks is a few allocations, not many per block.
struct DialogScript {
    enum Test : int32_t {
        kEqual = 0,
        kNotEqual = 1,
        kGreater = 2,
        kLess = 3,
        kGreaterOrEqual = 4,
        kLessOrEqual = 5,
    };
    static constexpr int32_t kNoSlot = -1;

    struct Condition {
        bool conditional = false;  // false: the link is always taken
        std::string left;          // as written, not trimmed
        std::string right;
        int32_t test = kEqual;  // a Test; other values always hold
        int32_t leftSlot = kNoSlot;
        int32_t rightSlot = kNoSlot;
    };
    struct VariableAssignment {
        std::string variable;  // a name or path, trimmed
        std::string value;     // an expression, trimmed
        int32_t valueSlot = kNoSlot;
    };
    struct BranchOption {
        std::string target;  // a label
        std::string text;    // shown to the player
    };
    struct AutoLink {
        std::string target;  // a label
        Condition condition;
    };
    // A run [first, first + count) of one of the shared arrays.
    struct Range {
        uint32_t first = 0;
        uint32_t count = 0;
    };
    struct Block {
        bool hasActionName = false;
        std::string actionName;  // a command of the action libraries
        bool hasLabel = false;   // an empty label is still a label
        std::string label;
        uint32_t text = 0;  // offset of the trimmed, NUL-terminated text in texts
        uint32_t textLength = 0;
        Range assignments;
        Range options;
        bool stopAtEnd = false;  // the flow does not fall through to the next block
        Range links;
    };

    // The display text of a link's test; null outside 0..5.
    static const char* TestText(int32_t test);

    // The label's block; -1 when no block has it. Labels compare byte by byte.
    int32_t FindLabel(const std::string& label) const;

    // Valid until the script changes.
    const char* TextOf(const Block& block) const { return texts.data() + block.text; }
    std::string_view TextView(const Block& block) const { return {texts.data() + block.text, block.textLength}; }
    std::span<const VariableAssignment> AssignmentsOf(const Block& block) const
    {
        return std::span(assignments).subspan(block.assignments.first, block.assignments.count);
    }
    std::span<const BranchOption> OptionsOf(const Block& block) const
    {
        return std::span(options).subspan(block.options.first, block.options.count);
    }
    std::span<const AutoLink> LinksOf(const Block& block) const
    {
        return std::span(links).subspan(block.links.first, block.links.count);
    }
    // Gives the block a new text (the old one stays in texts, unused).
    void SetText(Block& block, std::string_view text);

    std::vector<Block> blocks;
    DialogScriptLabels labels;
    std::string texts;                                 // every block's text, each ended by a NUL
    std::vector<VariableAssignment> assignments;
    std::vector<BranchOption> options;
    std::vector<AutoLink> links;
    int32_t expressionSlots = 0;  // slots handed out to conditions and assignments
};

} // namespace KS
