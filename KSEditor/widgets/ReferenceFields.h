#pragma once

#include <imgui.h>

#include <cstdint>
#include <vector>

namespace KS {

// The special references an object or channel field offers, by list:
// 0 objects, 1 objects and layer folders, 2 channels, 3 relatives only;
// each ends with the colour channels and the project's custom channels.
class IndirectOptionsBuilder {
public:
    struct IndirectOptions {
        const char* name;
        uint64_t id; // a special reference id; 0 for a separator
        ImVec4 colour;
        int style;
    };
    static constexpr int kListCount = 4;

    IndirectOptionsBuilder();
    // Built once a frame however many fields ask, so renamed channels show at once.
    static const IndirectOptionsBuilder& ForFrame();
    const std::vector<IndirectOptions>& List(int list) const { return mLists[list]; }

private:
    std::vector<IndirectOptions> mLists[kListCount];
};

// Index of the first option with that id, -1 when none (0, a separator's, included).
int FindIndirectIndex(uint64_t id, const IndirectOptionsBuilder::IndirectOptions* options, int count);

} // namespace KS
