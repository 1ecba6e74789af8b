/*
 * Does the timeline's arithmetic in functions that keep no state: the tick step for a zoom, the
 * ticks in view, and the limits of zoom and pan. RulerFor comes before VisibleTicks, which takes
 * its ruler and needs the same zoom. WheelZoom relies on the caller for its lower limit, which
 * MinZoom works out.
 */
#include "panes/SequencerGeometry.h"

#include <algorithm>
#include <cmath>

namespace KS {

// Rounds the least step up to 1, 2, 5 or 10 times a power of ten: a zoom of 50 needs 1.8 seconds,
// so the step becomes 2 and the ticks lie 100 points apart.
SequencerGeometry::Ruler SequencerGeometry::RulerFor(float zoom) {
    const double raw = double(kTickSpacing) / std::max(double(zoom), 1e-6);
    const double p = std::pow(10.0, std::floor(std::log10(std::max(raw, 0.000001))));
    const double ratio = raw / p;
    Ruler ruler;
    ruler.step = ratio > 5.0 ? 10.0 * p : ratio > 2.0 ? 5.0 * p : ratio > 1.0 ? 2.0 * p : p;
    ruler.decimals = ruler.step < 0.01 ? 3 : ruler.step < 0.1 ? 2 : ruler.step < 1.0 ? 1 : 0;
    return ruler;
}

SequencerGeometry::Ticks SequencerGeometry::VisibleTicks(const Ruler& ruler, float zoom, float panX,
                                                       float visibleWidth) {
    Ticks ticks;
    const double spacing = ruler.step * double(zoom);
    if (!(spacing > 0.0) || !std::isfinite(spacing) || !std::isfinite(panX) || !(visibleWidth > 0.0f))
        return ticks;
    // A spacing of 100, a pan of -250 and a width of 400 give first 2 and last 7, so 6 ticks.
    ticks.first = std::floor(-double(panX) / spacing);
    const double last = std::ceil((double(visibleWidth) - double(panX)) / spacing);
    // Bounded by the width: spacing is at least the tick spacing.
    const double most = std::ceil(double(visibleWidth) / std::min(spacing, double(kTickSpacing))) + 2.0;
    ticks.count = int(std::clamp(last - ticks.first + 1.0, 0.0, most));
    return ticks;
}

float SequencerGeometry::MinZoom(float visibleWidth, float rangeEnd) {
    const float fit = std::max(visibleWidth, 1.0f) / std::max(rangeEnd, 0.0001f) * 0.5f;
    return std::clamp(fit, kMinZoom, kMaxZoom);
}

float SequencerGeometry::FitZoom(float visibleWidth, float length) {
    constexpr float kFitShare = 0.9f;
    return std::clamp(visibleWidth * kFitShare / length, kMinZoom, kMaxZoom);
}

void SequencerGeometry::WheelZoom(float wheel, float mouseX, float minZoom, float& zoom, float& panX) {
    const float z0 = std::max(zoom, minZoom);
    const float z1 = std::clamp(z0 * (1.0f + kHeaderWheelStep * wheel), minZoom, kMaxZoom);
    panX = mouseX - (mouseX - panX) / z0 * z1;
    zoom = z1;
}

float SequencerGeometry::ClampPan(float pan, float visible, float content) {
    return std::clamp(pan, std::min(0.0f, visible - content - kPanMargin), kPanMargin);
}

} // namespace KS
