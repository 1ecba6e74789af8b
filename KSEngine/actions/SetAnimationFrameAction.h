#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "actions/TypedAction.h"
#include "data/ValueReference.h"

namespace KS {

class AnimationComponent;
class FlipbookComponent;
class FrameAnimationComponent;
class GameObjectReference;
class ParticleComponent;

// Plays, pauses, stops or rewinds everything that animates an object (sprite
// animations, tweens, flipbooks, particle emitters), in component order;
// jumps a sprite animation or a tween to a time, a sprite animation to a
// frame, or queues its next clip.
class SetAnimationFrameAction : public TypedAction<SetAnimationFrameAction, 'STAF'> {
public:
    enum Command : int32_t {
        kSetFrame = 0,
        kPause = 1,
        kPlay = 2,
        kRewind = 3,
        kStop = 4,
        kQueueNextClip = 5,
        kSetTime = 6,
        kPlayIfNotPlaying = 7,
        kCommandCount
    };

    static const ActionDescription sDescription;
    static const char* const sAnimCommandNames[kCommandCount];

    void Init() override;
    void Shutdown() override;
    void Run() override;

    // Children 'SETO', 'ANLP', 'SEAF', 'ANSL' and 'SEAT'.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // Without 'SETO' the entry holds the older 24-byte record: target and frame.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Set animation on %s to frame %d", "... to time %g", or "%s animation on %s".
    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    int32_t GetCommand() const { return mCommand; }
    void SetCommand(int32_t command) { mCommand = command; }
    int32_t GetClip() const { return mClip; }
    void SetClip(int32_t clip) { mClip = clip; }
    const ValueReference& GetFrame() const { return mFrame; }
    void SetFrame(const ValueReference& frame) { mFrame = frame; }
    const ValueReference& GetTime() const { return mTime; }
    void SetTime(const ValueReference& time) { mTime = time; }

protected:
    // Also lists the target's clips in the clip cell.
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    void Apply(FrameAnimationComponent& animation) const;
    void Apply(AnimationComponent& tween) const;
    void Apply(FlipbookComponent& flipbook, float clockTime) const;
    void Apply(ParticleComponent& emitter) const;
    int32_t FrameIndex() const;

    Handle<GameObjectReference> mTarget;  // monitored
    ValueReference mFrame;                // a frame of the current clip
    ValueReference mTime;                 // seconds into the current clip
    int32_t mCommand = kPlay;
    int32_t mClip = -1;                   // a sequence of the target's sprite animation; -1 none
    std::vector<std::string> mClipNames;  // the editor's clip list
    std::vector<const char*> mClipOptions;
};

} // namespace KS
