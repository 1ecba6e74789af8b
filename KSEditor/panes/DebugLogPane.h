#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <imgui_internal.h>

#include "shell/Pane.h"

namespace KS {

// The designer debug log of the running or last game, a coloured line per
// event, filtered by tag and by text, and the engine's frame profile. Only
// the lines the clipper shows are fetched, so a log of any length scrolls at
// the cost of one screen.
class DebugLogPane : public Pane {
public:
    // What a clipper step last fetched. A step is fetched again when its
    // range, the filters or the log's counts moved since.
    struct DebugCache {
        int32_t first = -1;
        int32_t end = -1; // exclusive
        uint64_t mask = 0;
        std::string search;
        int32_t count = -1;      // GetDebugLogCount when fetched
        int32_t totalCount = -1; // GetDebugLogTotalCount when fetched
        std::vector<std::string> texts;
        std::vector<int> tags;
    };

    // One profile row: the samples of one name over every stored frame.
    struct AveragedSample {
        const char* name = nullptr; // the profiler's static text, grouped by pointer
        uint64_t totalTime = 0;     // ns
        int32_t count = 0;
        std::vector<float> frameShares; // the name's part of each frame it ran in, 0 to 1
    };

    static constexpr uint64_t kInitialMask = 0x3FFFF;
    static constexpr uint64_t kAllTags = 0x00FFFFFFFFFFFFFFull;
    // A played game's line is cut for drawing at this many bytes.
    static constexpr size_t kMaxDrawnBytes = 4096;

    DebugLogPane(const char* title, uint32_t identifier) : Pane(title, identifier, true) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    void DrawProfile();
    static bool AveragedSampleCompare(const AveragedSample& a, const AveragedSample& b)
    {
        return a.totalTime > b.totalTime;
    }
    // The profile rows of the stored frames, largest total first; the grand total of top-level time in ns.
    static std::vector<AveragedSample> AverageSamples(uint64_t* grandTotal);
    // How much of a line is drawn: at most kMaxDrawnBytes, never ending inside a character.
    static size_t DrawnLength(const std::string& line);
    static void PushFontColorForTag(int tag);

    uint64_t GetMask() const { return mMask; }
    const std::string& GetSearchText() const { return mSearch; }
    // Clipper steps that fetched lines since the pane was made.
    size_t FetchCount() const { return mFetches; }
    // The "Filter" text that opens the tag menu, as last drawn.
    const ImRect& GetFilterRect() const { return mFilterRect; }
    // The log positions of the lines drawn last frame, in order.
    const std::vector<int>& DrawnPositions() const { return mDrawn; }

private:
    void DrawFilterRow(bool* copy);
    void DrawLog(bool copy);
    void FetchStep(size_t step, int first, int end);

    uint64_t mMask = kInitialMask;
    std::string mSearch;
    std::vector<DebugCache> mCaches;
    std::vector<int> mDrawn;
    size_t mFetches = 0;
    ImRect mFilterRect;
    // The list as last drawn; a count of -1 when none was.
    int mListCount = -1;
    float mListScroll = 0.0f;
    float mListScrollMax = 0.0f;
    bool mListAtBottom = true;
};

} // namespace KS
