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
// The script keeps its bytes once: every text, name and expression is a
// piece of them, so a script of many blocks is a few allocations, not many
// per block. A block text joined from several runs, and an edited one, go at
// the end.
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

    // Bytes [at, at + length) of bytes, followed by a NUL.
    struct Text {
        uint32_t at = 0;
        uint32_t length = 0;
    };
    struct Condition {
        bool conditional = false;  // false: the link is always taken
        Text left;                 // as written, not trimmed
        Text right;
        int32_t test = kEqual;  // a Test; other values always hold
        int32_t leftSlot = kNoSlot;
        int32_t rightSlot = kNoSlot;
    };
    struct VariableAssignment {
        Text variable;  // a name or path, trimmed
        Text value;     // an expression, trimmed
        int32_t valueSlot = kNoSlot;
    };
    struct BranchOption {
        Text target;  // a label
        Text text;    // shown to the player
    };
    struct AutoLink {
        Text target;  // a label
        Condition condition;
    };
    // A run [first, first + count) of one of the shared arrays.
    struct Range {
        uint32_t first = 0;
        uint32_t count = 0;
    };
    struct Block {
        Text actionName;  // a command of the action libraries
        Text label;
        Text text;  // trimmed
        Range assignments;
        Range options;
        Range links;
        bool hasActionName = false;
        bool hasLabel = false;   // an empty label is still a label
        bool stopAtEnd = false;  // the flow does not fall through to the next block
    };

    // The display text of a link's test; null outside 0..5.
    static const char* TestText(int32_t test);

    // The label's block; -1 when no block has it. Labels compare byte by byte.
    int32_t FindLabel(std::string_view label) const;

    // Valid until the script changes.
    std::string_view View(Text text) const { return {bytes.data() + text.at, text.length}; }
    const char* CString(Text text) const { return text.length != 0 ? bytes.data() + text.at : ""; }
    const char* TextOf(const Block& block) const { return CString(block.text); }
    std::string_view TextView(const Block& block) const { return View(block.text); }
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
    // A copy of the piece at the end of bytes (what was there stays, unused).
    Text Add(std::string_view piece);

    std::vector<Block> blocks;
    DialogScriptLabels labels;
    std::string bytes;  // the script's, with a NUL after each piece; joined and edited texts after them
    std::vector<VariableAssignment> assignments;
    std::vector<BranchOption> options;
    std::vector<AutoLink> links;
    int32_t expressionSlots = 0;  // slots handed out to conditions and assignments
    // What the designer is told about the script: a line (from 1) and what is wrong there.
    struct Problem {
        uint32_t line = 0;
        std::string what;
    };
    std::vector<uint32_t> optionLines;  // the line of each option, from 1
    std::vector<Problem> problems;      // in line order
};

} // namespace KS
