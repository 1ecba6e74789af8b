#pragma once

#include <cstdint>
#include <string>

#include "core/Handle.h"
#include "core/StringObject.h"
#include "scene/TypedComponent.h"

namespace KS {

class FlipbookAsset;
class ImageAsset;

// Plays a flipbook asset on its object: decodes its frames, each a delta of
// the one before, into one private frame image that the object's image
// component shows. Playback follows the clock time handed to RenderFrame.
// Main thread only; the asset's frames are read only once it is loaded.
//
// States: stopped (start time < 0), playing, paused, and finished (the frame
// index past the last frame, only without loop; the last frame stays shown).
class FlipbookComponent : public TypedComponent<'FLIP'> {
public:
    // Frame steps decoded per RenderFrame at most; the rest are caught up later.
    static constexpr int32_t kStepBudget = 3;

    static Object* Factory(int32_t pool);

    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // Drops the frame image and rewinds; nothing for the current asset.
    void SetAsset(const Handle<FlipbookAsset>& asset);
    const Handle<FlipbookAsset>& GetAsset() const { return mAsset; }
    // Frame 0, shown at once when the frame image exists.
    void Reset();
    bool CheckLoadCompleted() const;
    void Play(float time);
    void Stop();
    void Pause() { mPaused = true; }
    // Skips the time spent paused instead of catching it up.
    void Resume(float time);
    // Steps the playback to the clock time.
    void RenderFrame(float time);
    // A new frame image showing frame 0; false when the asset has no usable frame size.
    bool CreateCurrentFrame();
    void UpdateStatsString();

    // Playing or paused, and not past the last frame.
    bool IsRunning() const;
    bool IsPaused() const { return mPaused; }
    const Handle<ImageAsset>& GetFrameImage() const { return mFrameImage; }
    int32_t GetFrameIndex() const { return mFrameIndex; }
    float GetAccountedTime() const { return mAccountedTime; }
    float GetStartTime() const { return mStartTime; }
    const Handle<StringObject>& GetFrameStats() const { return mFrameStats; }
    const Handle<StringObject>& GetCompressionStats() const { return mCompressionStats; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    void DecodeFrame(int32_t index);
    // The frame image exists and has the asset's frame size.
    bool FrameImageFits() const;
    // A flipbook stored inside the scene entry becomes an asset of its own and,
    // in the editor, a file of its own.
    void DeserializeLegacy(const Handle<Archive>& archive, int32_t entry);

    Handle<FlipbookAsset> mAsset;
    Handle<ImageAsset> mFrameImage;        // private to this component, not in the asset database
    Handle<StringObject> mFrameStats;      // editor only
    Handle<StringObject> mCompressionStats;
    int32_t mFrameIndex = 0;               // grows past the last frame without loop
    float mAccountedTime = 0.0f;           // seconds after the start time stepped so far
    float mStartTime = -1.0f;              // clock time playback started; negative: stopped
    bool mPaused = false;
    std::string mPathCell;                 // the text the asset cell borrows
};

} // namespace KS
