#pragma once

namespace KS {

// The timeline sequencer's time ruler, zoom and pan limits, apart from its
// drawing. Times are seconds, lengths points, zoom points per second.
struct SequencerGeometry {
    static constexpr float kMinZoom = 2.0f;
    static constexpr float kMaxZoom = 4000.0f;
    static constexpr float kTickSpacing = 90.0f; // the least points between two labelled ticks
    static constexpr float kHeaderWheelStep = 0.15f;
    static constexpr float kPanMargin = 20.0f;

    struct Ruler {
        double step = 1.0;  // seconds between labelled ticks
        int decimals = 0;   // of the tick labels
    };
    // The visible ticks: indexes first .. first + count - 1, at
    // origin + pan + index × step × zoom. Ticks lie at least kTickSpacing
    // apart, so count is bounded by the width whatever the pan or the holds.
    struct Ticks {
        double first = 0.0;
        int count = 0;
    };

    static Ruler RulerFor(float zoom);
    static Ticks VisibleTicks(const Ruler& ruler, float zoom, float panX, float visibleWidth);
    // The least zoom: the whole range in no less than half the visible
    // width, never below kMinZoom and never above kMaxZoom (a range end of 0 would ask for more).
    static float MinZoom(float visibleWidth, float rangeEnd);
    // The zoom that shows a length of more than 0 across nine tenths of the
    // visible width, within [kMinZoom, kMaxZoom].
    static float FitZoom(float visibleWidth, float length);
    // One header wheel turn: the zoom by 1.15 per notch within [MinZoom,
    // kMaxZoom], the time under the mouse (mouseX points into the events) kept in place.
    static void WheelZoom(float wheel, float mouseX, float minZoom, float& zoom, float& panX);
    // A pan within [min(0, visible - content - margin), margin]; callers
    // raise the content width, not the height, to at least 1.
    static float ClampPan(float pan, float visible, float content);
};

} // namespace KS
