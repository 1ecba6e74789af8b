#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "components/FrameAnimationComponent.h"
#include "components/RenderImageComponent.h"
#include "core/Handle.h"
#include "core/Region.h"
#include "editor/UndoManager.h"

namespace KS {

// One bracket of sprite-animation edits of one object: the component's whole
// editable content before and after, with what the object's image showed and
// its bounds, and undo or redo rebuilds the component from one of them. Keyed
// by the object's unique id, not a handle: ids are never reused, so once the
// object is gone both do nothing.
class UndoChangeFrameAnimation : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UFRA';

    using FrameRect = FrameAnimationComponent::FrameRect;

    struct EventState {
        int32_t type = 0;
        uint64_t target = FrameAnimationComponent::kNoTarget;  // the reference's identifier; all ones for none
        std::string text;
        float time = 0.0f;
    };

    struct SequenceState {
        std::string name;  // empty for a sequence without a name string
        std::vector<int32_t> frames;
        std::vector<float> holdTimes;
        std::vector<EventState> events;
        int32_t mode = 0;
        int32_t transition = 0;
        float length = 0.0f;  // as stored, which may differ from the sum of the holds
    };

    // Owns all its data and points at nothing in the component.
    struct State {
        std::vector<FrameRect> rectangles;
        std::vector<FrameRect> authoringRectangles;
        std::vector<SequenceState> sequences;
        int32_t playOnStart = -1;
        bool rewindWhenDisabled = false;
        // What the image showed: its cell is saved with it and follows these.
        int32_t currentSequence = -1;
        int32_t currentFrame = 0;

        // The object's sprite animation; null for an invalid id or none.
        static Handle<FrameAnimationComponent> GetAnimation(uint64_t objectID);
        // The empty state when the object has no sprite animation.
        void CaptureFromObject(uint64_t objectID);
        // Rebuilds the component (playback stops; the sequence and frame shown
        // at capture are shown again) and raises its edit revision by one;
        // nothing without one.
        void ApplyToObject(uint64_t objectID) const;
        // Floats compare exactly: a NaN equals nothing, not even itself.
        bool Equals(const State& other) const;

        static bool RectsMatch(const FrameRect& a, const FrameRect& b);
        static bool RectListsMatch(const std::vector<FrameRect>& a, const std::vector<FrameRect>& b);
    };

    // What the object's image shows and the object's bounds, saved with the
    // scene: a frame derives them from the frame an edit leaves shown, which
    // may differ from what they were (an image no frame of the animation had
    // sized yet), so a step keeps them beside each state.
    struct Shown {
        std::optional<RenderImageComponent::Shown> image;  // none without an image
        Region bounds;

        // The frame an edit left to show written into the image and the
        // bounds fitted, at once, as the next frame would: what the step
        // keeps then is what the scene holds after it.
        static void ShowEditedFrame(uint64_t objectID);
        // Nothing for an invalid id.
        void CaptureFromObject(uint64_t objectID);
        void ApplyToObject(uint64_t objectID) const;
    };

    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    void Set(uint64_t objectID, State before, State after, Shown shownBefore, Shown shownAfter);
    uint64_t GetObjectID() const { return mObjectID; }

private:
    // Rebuilds the component from state, then puts back what was shown with it.
    void Apply(const State& state, const Shown& shown) const;

    uint64_t mObjectID = kNullObjectID;
    State mBefore;
    State mAfter;
    Shown mShownBefore;
    Shown mShownAfter;
};

} // namespace KS
