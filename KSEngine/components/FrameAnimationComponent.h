#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/FrameAnimationTarget.h"
#include "core/Handle.h"
#include "core/StringObject.h"
#include "core/Vector2.h"
#include "data/GameObjectReference.h"
#include "scene/TypedComponent.h"

namespace KS {

// Animates the sprite sheet shown by its object's image component: the
// sheet's frame rectangles, named sequences of frames (a rectangle and a hold
// time each) with a play mode, frame events, and the playback state the
// sprite animation processor advances. No reflected fields: every edit goes
// through the operations below, where an index outside its list is ignored.
class FrameAnimationComponent : public TypedComponent<'FRAN'>, public FrameAnimationTarget {
public:
    // In pixels of the sheet as authored.
    using FrameRect = FrameAnimationTarget::Rect;
    using ClipPlayMode = int32_t;       // FrameAnimationTarget::Mode
    using Transition = int32_t;         // stored and saved; playback does not read it
    enum ClipFrameEventType : int32_t { kTrigger = 0, kActionLibrary = 1 };

    static constexpr uint64_t kNoTarget = ~uint64_t(0);

    struct FrameEvent {
        int32_t type = kTrigger;
        uint64_t targetId = kNoTarget;        // persistent identifier or special reference value
        Handle<GameObjectReference> target;   // null without a target
        Handle<StringObject> text;            // an "Action Library" event's action name
        float time = 0.0f;                    // seconds from the sequence's start
    };

    struct Sequence {
        Handle<StringObject> name;
        std::vector<int32_t> frames;   // rectangle index of each frame
        std::vector<float> holdTimes;  // seconds; as long as frames
        std::vector<FrameEvent> events;
        ClipPlayMode mode = kOnce;
        Transition transition = 0;
        float length = 0.0f;  // sum of holdTimes
    };

    static Object* Factory(int32_t pool);

    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // ---- Editing ----
    int32_t AddRect(const FrameRect& rect) override;
    int32_t AddAuthoringRect(const FrameRect& rect);
    int32_t CreateSequence(const char* name);
    int32_t CreateSequence(const std::string& name) override { return CreateSequence(name.c_str()); }
    // Later sequences move down; the current and queued indices follow, and
    // a destroyed current sequence leaves none current and stops playback.
    void DestroySequence(int32_t index);
    int32_t GetSequenceIndex(const char* name) const;
    void SetMode(int32_t sequence, ClipPlayMode mode) override;
    void SetTransition(int32_t sequence, Transition transition);
    void AddFrame(int32_t sequence, int32_t rectIndex, float holdTime) override;
    void MoveFrame(int32_t sequence, int32_t from, int32_t to);
    void MoveFrameToSequence(int32_t fromSequence, int32_t frame, int32_t toSequence, int32_t toIndex);
    void RemoveFrame(int32_t sequence, int32_t frame);
    void AddEvent(int32_t sequence, ClipFrameEventType type, float time, uint64_t targetId, const char* text);
    // The event's text (empty for null), its target from an editor object id
    // (a reference is made for an event without one), time and type.
    void SetEvent(int32_t sequence, int32_t event, int32_t type, float time, int64_t targetObjectID,
                  const char* text);
    void SetEventTime(int32_t sequence, int32_t event, float time);
    // Later events move down.
    void RemoveEvent(int32_t sequence, int32_t event);
    // Null outside the lists.
    const FrameEvent* GetEvent(int32_t sequence, int32_t event) const;
    void RenameSequence(int32_t sequence, const char* name);
    // Overwrites one rectangle; every frame using its index shows the change.
    void SetRect(int32_t index, const FrameRect& rect);
    // Replaces the whole authoring list.
    void SetAuthoringRects(const FrameRect* rects, int32_t count);
    // The length becomes the sum of the holds, in frame order.
    void SetHoldTime(int32_t sequence, int32_t frame, float holdTime);
    // Overwrites the stored length, which the frame operations keep as the sum of the holds.
    void SetLength(int32_t sequence, float length);
    // Appends the source's frames and copies of its events to the destination,
    // which then takes the source's mode, transition and length. A sequence
    // copied onto itself is read whole first.
    void CopySequence(int32_t destination, int32_t source);
    void ClearAll() override;
    void SetAuthoredImageSize(const Vector2& size) override { mAuthoredImageSize = size; }
    void SetPlayOnStart(int32_t sequence) override { mPlayOnStart = sequence; }

    // ---- Playback ----
    void Play();
    void Play(int32_t sequence);
    void SetCurrentSequence(int32_t sequence);
    void Stop();
    // Back to frame 0 of the current sequence; playing is unchanged.
    void Reset();
    void Pause();
    void SetCurrentSequenceTime(float time);
    void SetCurrentFrameIndex(int32_t frame);
    // Whether the shown frame must be applied to the image.
    bool AdvanceFrame(float deltaSeconds, bool force);
    // The frame shown at time of that sequence; 0 for time <= 0.
    int32_t SeekToFrame(int32_t sequence, float time) const;
    int32_t GetNextFrameIndex() const;
    // The frame's rectangle divided by the image size (a component or
    // divisor of 0 stays undivided); a unit rectangle centred at (0.5, 0.5)
    // when there is no such frame.
    FrameRect GetFrame(int32_t frame, const Vector2& imageSize) const;
    // Width and height of that frame's rectangle; (0, 0) outside the lists.
    Vector2 GetFrameRectSize(int32_t sequence, int32_t frame) const;

    // ---- State ----
    const std::vector<FrameRect>& GetRects() const { return mRects; }
    const std::vector<FrameRect>& GetAuthoringRects() const { return mAuthoringRects; }
    int32_t GetSequenceCount() const { return int32_t(mSequences.size()); }
    // Null outside the list.
    const Sequence* GetSequence(int32_t index) const;
    // The current sequence; null when none is current.
    const Sequence* GetCurrent() const { return GetSequence(mCurrentSequence); }
    int32_t GetCurrentSequence() const { return mCurrentSequence; }
    int32_t GetCurrentFrame() const { return mCurrentFrame; }
    float GetTime() const { return mTime; }
    float GetFrameEndTime() const { return mFrameEndTime; }
    bool IsPlaying() const { return mPlaying; }
    int32_t GetPlayOnStart() const { return mPlayOnStart; }
    bool GetRewindWhenDisabled() const { return mRewindWhenDisabled; }
    void SetRewindWhenDisabled(bool rewind) { mRewindWhenDisabled = rewind; }
    const Vector2& GetAuthoredImageSize() const { return mAuthoredImageSize; }
    int32_t GetQueuedSequence() const { return mQueuedSequence; }
    void SetQueuedSequence(int32_t sequence) { mQueuedSequence = sequence; }
    int32_t GetEditRevision() const { return mEditRevision; }
    // What it stores changed, so the image takes the shown frame again at the next advance:
    // a frame moved, a rectangle changed or a sequence gone may show another cell.
    void BumpEditRevision()
    {
        ++mEditRevision;
        mFrameDirty = true;
    }

private:
    bool IsSequence(int32_t index) const { return index >= 0 && index < GetSequenceCount(); }
    // The frame reached after time played from the start of the sequence.
    int32_t FrameWalk(const Sequence& sequence, float time) const;
    static void RecomputeLength(Sequence& sequence);
    static float ValidHold(float holdTime);
    FrameEvent* FindEvent(int32_t sequence, int32_t event);
    // Frame 0 of the sequence when it is the current one.
    void RewindIfCurrent(int32_t sequence);
    void ReadSequence(const Archive& archive, int32_t entry);

    std::vector<FrameRect> mRects;           // referenced by index from the frames
    std::vector<FrameRect> mAuthoringRects;  // the animation editor's own; project saves only
    std::vector<Sequence> mSequences;
    int32_t mCurrentSequence = -1;  // -1: none
    int32_t mCurrentFrame = 0;      // into the current sequence's frames
    float mTime = 0.0f;             // seconds played since the current sequence (re)started
    float mFrameEndTime = 0.0f;     // value of mTime at which the current frame ends
    bool mPlaying = false;
    int32_t mPlayOnStart = -1;      // started when a player root loads the component
    bool mFrameDirty = false;       // apply the shown frame again at the next advance
    bool mRewindWhenDisabled = false;
    Vector2 mAuthoredImageSize;     // pixel size of the sheet the rectangles were authored against
    int32_t mQueuedSequence = -1;   // played as soon as playback has stopped
    int32_t mEditRevision = 0;      // raised when a command, undo or redo changes what is stored
};

} // namespace KS
