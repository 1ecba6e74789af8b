#include "render/Triangulator.h"

namespace KS {

namespace {

// Twice the signed area of a, b, c: positive when they turn counter-clockwise.
// In double, so long thin ears keep their sign.
double Turn(const Vector2& a, const Vector2& b, const Vector2& c)
{
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// The ring as a circular list of the points still to clip.
struct Ring {
    const std::vector<Vector2>& points;
    std::vector<uint32_t> index;  // point index of each ring entry
    std::vector<int32_t> next;
    std::vector<int32_t> previous;
    double winding = 1.0;  // +1 counter-clockwise, -1 clockwise

    const Vector2& At(int32_t entry) const { return points[index[size_t(entry)]]; }
    double Convexity(int32_t entry) const
    {
        return winding * Turn(At(previous[size_t(entry)]), At(entry), At(next[size_t(entry)]));
    }

    // A convex corner whose triangle holds no other remaining point, on its
    // edges included. In a simple ring only reflex or straight corners can
    // lie there; points at one of the ear's corners (a ring touching itself)
    // do not block it.
    bool IsEar(int32_t entry) const
    {
        if (Convexity(entry) <= 0.0) {
            return false;
        }
        const Vector2& a = At(previous[size_t(entry)]);
        const Vector2& b = At(entry);
        const Vector2& c = At(next[size_t(entry)]);
        for (int32_t other = next[size_t(next[size_t(entry)])]; other != previous[size_t(entry)];
             other = next[size_t(other)]) {
            const Vector2& p = At(other);
            if (p == a || p == b || p == c || Convexity(other) > 0.0) {
                continue;
            }
            if (winding * Turn(a, b, p) >= 0.0 && winding * Turn(b, c, p) >= 0.0 && winding * Turn(c, a, p) >= 0.0) {
                return false;
            }
        }
        return true;
    }
};

} // namespace

void Triangulator::Triangulate(const std::vector<Vector2>& points, std::vector<uint32_t>& indices)
{
    indices.clear();
    Ring ring{points, {}, {}, {}};
    for (uint32_t i = 0; i < points.size(); ++i) {
        if (ring.index.empty() || points[ring.index.back()] != points[i]) {
            ring.index.push_back(i);
        }
    }
    while (ring.index.size() > 1 && points[ring.index.back()] == points[ring.index.front()]) {
        ring.index.pop_back();
    }
    const int32_t count = int32_t(ring.index.size());
    if (count < 3) {
        return;
    }
    double area = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const Vector2& p = points[ring.index[size_t(i)]];
        const Vector2& q = points[ring.index[size_t((i + 1) % count)]];
        area += double(p.x) * q.y - double(q.x) * p.y;
    }
    if (area == 0.0) {
        return;
    }
    ring.winding = area > 0.0 ? 1.0 : -1.0;
    ring.next.resize(size_t(count));
    ring.previous.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        ring.next[size_t(i)] = (i + 1) % count;
        ring.previous[size_t(i)] = (i + count - 1) % count;
    }
    indices.reserve(size_t(count - 2) * 3);

    int32_t entry = 0;
    for (int32_t left = count; left > 3; --left) {
        // One lap looking for an ear. A ring that is not simple may have
        // none: then the most convex corner goes, so clipping always ends.
        int32_t ear = -1;
        int32_t best = entry;
        for (int32_t tried = 0, at = entry; tried < left; ++tried, at = ring.next[size_t(at)]) {
            if (ring.IsEar(at)) {
                ear = at;
                break;
            }
            if (ring.Convexity(at) > ring.Convexity(best)) {
                best = at;
            }
        }
        if (ear < 0) {
            ear = best;
        }
        const int32_t before = ring.previous[size_t(ear)];
        const int32_t after = ring.next[size_t(ear)];
        indices.insert(indices.end(), {ring.index[size_t(before)], ring.index[size_t(ear)], ring.index[size_t(after)]});
        ring.next[size_t(before)] = after;
        ring.previous[size_t(after)] = before;
        // Carry on beside the cut, where the next ear usually is.
        entry = after;
    }
    indices.insert(indices.end(), {ring.index[size_t(ring.previous[size_t(entry)])], ring.index[size_t(entry)],
                                   ring.index[size_t(ring.next[size_t(entry)])]});
}

} // namespace KS
