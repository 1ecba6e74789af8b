#pragma once

#include <cstdint>

#include "shell/PlayerStage.h"

namespace KS {

struct DirectoryItem;

// A player's image with what the editor does around it: the render size
// asked for once it holds, project files dropped into the scene, the mouse
// handed to the scene only where no UI item claims it, the keyboard handed
// to the game while focused, and the running game's frame rate.
class StagePane : public PlayerStage {
public:
    // Nanoseconds of a monotonic clock.
    using Clock = uint64_t (*)();

    // Player 0 is the docked "Stage"; players 1 to 3 float as "Player 2" to "Player 4".
    explicit StagePane(int playerIndex);
    ~StagePane() override;

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;
    void EndPane(const EditorUIFrameParameters& parameters) override;

    // Some UI item over the window is hovered, or active other than the window's move handle.
    bool MouseBusyWithUIOperation() const;
    float GetFPS() const { return mFPS; }
    // Tests drive the frame-rate counter's clock; null restores the steady clock.
    static void SetClock(Clock clock);

private:
    void UpdateSizeHandshake(EditorUIFrameParameters& parameters, float width, float height);
    void AcceptDrop();
    void DrawFPS(const ImVec2& cursor);
    // Builds what the file or folder makes in the scene at a world position.
    static void AddToScene(const DirectoryItem& item, int32_t x, int32_t y);

    bool mPlaced = false;
    float mReportedSize[2] = {};
    float mCandidateSize[2] = {};
    int32_t mCandidateFrames = 0;
    uint64_t mLastTick = 0;
    float mCountedFrames = 0.0f;
    float mElapsed = 0.0f;
    float mFPS = 0.0f;
};

} // namespace KS
