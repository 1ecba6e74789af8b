/*
 * Builds triangle lists and places them in the render context's shared vertex array. Most builders
 * collect vertices in a vector and pass it to WriteMesh, which picks a range and copies them in.
 * Where offset and count are references, the caller keeps them between calls, so that a mesh of
 * unchanged size is rewritten in place. Quad corners run lower left, upper left, upper right,
 * lower right, with y pointing up; the inward normals rely on this clockwise order for polygons
 * too.
 */
#include "render/MeshUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "render/Triangulator.h"

namespace KS {

namespace {

using Vertex = RenderContext::Vertex;

// The colour is opaque white; only the outer edge of a border gets another one.
Vertex MakeVertex(const Vector2& position, float u, float v)
{
    return {position.x, position.y, u, v, 1.0f, 1.0f, 1.0f, 1.0f};
}

// The range rule of every builder that keeps the caller's range; true when a
// new range was taken.
bool TakeRange(RenderContext& context, int32_t needed, int32_t& offset, int32_t& count)
{
    // Meshes sharing a range must not see one of them rewrite it.
    const bool fresh = offset == -1 || count != needed || context.IsSharedRange(offset);
    // A free range of the needed size is preferred; the context allocates new vertices only when
    // none is found. For example, an unshared range of 6 is kept for 6 vertices but exchanged when
    // 12 are needed.
    if (fresh) {
        offset = context.FindFreeVertexOffset(needed);
        if (offset == -1) {
            offset = context.AllocateVerts(needed);
        }
    }
    count = needed;
    return fresh;
}

// The vertices [first, first + count) of the array; null, with a log line,
// for a range the context never handed out.
Vertex* Span(RenderContext& context, int32_t first, int32_t count)
{
    // The sum is made in 64 bits, so a large first plus count cannot overflow and slip past the
    // test.
    const int64_t size = int64_t(context.GetVertexArray().size());
    if (first < 0 || count < 0 || int64_t(first) + count > size) {
        KS_ERROR("Vertex range %d + %d outside the array of %lld", first, count, (long long)size);
        return nullptr;
    }
    return context.GetVertices() + first;
}

// Applies the range rule and copies the list into the range.
bool WriteMesh(RenderContext& context, const std::vector<Vertex>& vertices, int32_t& offset, int32_t& count)
{
    const bool fresh = TakeRange(context, int32_t(vertices.size()), offset, count);
    // The pointer is fetched after the range is taken, because taking one may enlarge the array
    // the pointer leads into.
    Vertex* out = Span(context, offset, count);
    if (out != nullptr && !vertices.empty()) {
        std::memcpy(out, vertices.data(), vertices.size() * sizeof(Vertex));
    }
    return fresh;
}

// Weighting both ends returns exactly b at t = 1, which a + (b - a) * t can miss by rounding.
float Lerp(float a, float b, float t)
{
    return a * (1.0f - t) + b * t;
}

// Divides only the non-zero components, so a zero-length vector stays (0, 0).
Vector2 UnitOrZero(const Vector2& vector)
{
    const float length = std::sqrt(vector.LengthSquared());
    return {vector.x != 0.0f ? vector.x / length : 0.0f, vector.y != 0.0f ? vector.y / length : 0.0f};
}

// The left normal (-dy, dx) of the segment, unit length.
Vector2 LeftNormal(const Vector2& start, const Vector2& end)
{
    // A segment running right from (0, 0) to (10, 0) gives (0, 1), which points up. Coinciding
    // ends give (0, 0).
    const Vector2 d = end - start;
    return UnitOrZero({-d.y, d.x});
}

// The right-hand (inward) unit normal of the segment.
Vector2 RightNormal(const Vector2& start, const Vector2& end)
{
    // Inward holds for clockwise polygons: the left edge runs up, and its right normal is (1, 0).
    return -LeftNormal(start, end);
}

// The four corners of a stroke and its six vertices.
struct Stroke {
    Vector2 startRight, startLeft, endLeft, endRight;

    // From (0, 0) to (10, 0) with half width 2, the left corners are (0, 2) and (10, 2), the right
    // ones (0, -2) and (10, -2). A zero-length segment collapses to a single point.
    Stroke(const Vector2& start, const Vector2& end, float halfWidth)
    {
        const Vector2 n = LeftNormal(start, end) * halfWidth;
        startRight = start - n;
        startLeft = start + n;
        endLeft = end + n;
        endRight = end - n;
    }
    void Append(std::vector<Vertex>& out) const
    {
        // Two triangles share the diagonal from startRight to endLeft. The texture's u runs along
        // the stroke, v from the left side to the right.
        out.push_back(MakeVertex(startRight, 0.0f, 1.0f));
        out.push_back(MakeVertex(startLeft, 0.0f, 0.0f));
        out.push_back(MakeVertex(endLeft, 1.0f, 0.0f));
        out.push_back(MakeVertex(startRight, 0.0f, 1.0f));
        out.push_back(MakeVertex(endLeft, 1.0f, 0.0f));
        out.push_back(MakeVertex(endRight, 1.0f, 1.0f));
    }
};

// Where line a0-a1 meets line b0-b1, when that replaces plain by at most the
// limit; plain for lines parallel within rounding.
Vector2 Mitre(const Vector2& plain, const Vector2& a0, const Vector2& a1, const Vector2& b0, const Vector2& b1,
              float limitSquared)
{
    const Vector2 a = a0 - a1;
    const Vector2 b = b0 - b1;
    // The cross product equals both lengths times the sine of the angle between the lines, so
    // comparing it with the product of the lengths tests the angle alone, whatever the size of the
    // strokes.
    const double denominator = double(a.x) * b.y - double(a.y) * b.x;
    const double scale = std::sqrt(double(a.LengthSquared())) * std::sqrt(double(b.LengthSquared()));
    // Written as a negated "greater", the test also catches NaN and zero-length lines, where 0 > 0
    // is false.
    if (!(std::fabs(denominator) > 1e-6 * scale)) {
        return plain;
    }
    const Vector2 crossing = Vector2::Intersection(a0, a1, b0, b1);
    // Nearly reversed strokes cross far away from the corner; beyond the limit the plain, square
    // end is kept instead of a long spike.
    return (crossing - plain).LengthSquared() <= limitSquared ? crossing : plain;
}

// Shared by the two line builders; step decides which points are connected. For four points, step
// 2 draws 0-1 and 2-3 (12 vertices), while step 1 draws 0-1, 1-2 and 2-3 (18 vertices).
bool Lines(Handle<RenderContext>& context, const Region& points, float halfWidth, size_t step, int32_t& offset,
           int32_t& count)
{
    if (!context.Valid()) {
        return false;
    }
    std::vector<Vertex> vertices;
    vertices.reserve(points.points.size() / step * 6);
    // Comparing i + 1 with the size avoids subtracting from an unsigned 0 when there are no
    // points, and leaves an odd last point undrawn at step 2.
    for (size_t i = 0; i + 1 < points.points.size(); i += step) {
        const Vector2& start = points.points[i];
        const Vector2& end = points.points[i + 1];
        // Such a short segment has no usable direction. Skipping it lowers the vertex count, so
        // the mesh may move to another range.
        if (std::fabs(start.x - end.x) < 1e-5f && std::fabs(start.y - end.y) < 1e-5f) {
            continue;
        }
        Stroke(start, end, halfWidth).Append(vertices);
    }
    return WriteMesh(*context, vertices, offset, count);
}

} // namespace

// ---------------------------------------------------------------------------
// Quads, regions and tessellation

int32_t MeshUtils::CreateQuad(Handle<RenderContext> context, float width, float height)
{
    if (!context.Valid()) {
        return -1;
    }
    const float w = width / 2.0f;
    const float h = height / 2.0f;
    const std::vector<Vertex> vertices = {
        MakeVertex({-w, -h}, 0, 1), MakeVertex({-w, h}, 0, 0), MakeVertex({w, h}, 1, 0),
        MakeVertex({-w, -h}, 0, 1), MakeVertex({w, h}, 1, 0), MakeVertex({w, -h}, 1, 1),
    };
    // Offset -1 forces a new range on each call; the caller gets no count back, as it is 6.
    int32_t offset = -1;
    int32_t count = 0;
    WriteMesh(*context, vertices, offset, count);
    return offset;
}

void MeshUtils::CreateQuadFromRegion(Handle<RenderContext> context, const Region& corners, int32_t subdivisions,
                                     int32_t& offset, int32_t& count)
{
    if (context.Valid()) {
        WriteMesh(*context, QuadFromRegion(corners, subdivisions), offset, count);
    }
}

std::vector<Vertex> MeshUtils::QuadFromRegion(const Region& corners, int32_t subdivisions)
{
    // Fewer than one cell would step by infinity, or backwards forever.
    const float step = 1.0f / float(std::max(1, subdivisions));
    const Vector2 p0 = corners.GetPoint(0);
    const Vector2 p1 = corners.GetPoint(1);
    const Vector2 p2 = corners.GetPoint(2);
    const Vector2 p3 = corners.GetPoint(3);
    // Blends the four corners: s runs from the left side to the right, t from the bottom to the
    // top. The v coordinate is turned round because it is 0 at the top.
    auto point = [&](float s, float t) {
        const Vector2 position{(1.0f - t) * Lerp(p0.x, p3.x, s) + t * Lerp(p1.x, p2.x, s),
                               (1.0f - s) * Lerp(p0.y, p1.y, t) + s * Lerp(p3.y, p2.y, t)};
        return MakeVertex(position, s, 1.0f - t);
    };
    std::vector<Vertex> vertices;
    // With 4 subdivisions, s and t take 0, 0.25, 0.5 and 0.75, giving 16 cells and 96 vertices.
    for (float s = 0.0f; s < 1.0f; s += step) {
        for (float t = 0.0f; t < 1.0f; t += step) {
            const Vertex bottomLeft = point(s, t);
            const Vertex topRight = point(s + step, t + step);
            vertices.insert(vertices.end(), {bottomLeft, point(s, t + step), topRight, bottomLeft, topRight,
                                             point(s + step, t)});
        }
    }
    return vertices;
}

// Halves the triangle at the middle of its longest side and repeats this on both halves. A depth d
// of at least 1 yields 2 to the power d triangles, so depth 3 appends 8 triangles or 24 vertices.
// The vertices passed in are not changed, and the context is merely handed down.
void MeshUtils::TesselateTriangle(Handle<RenderContext> context, std::vector<Vertex>& out, Vertex& a, Vertex& b,
                                  Vertex& c, int32_t depth)
{
    // Squared lengths order the sides just as well and save the roots.
    auto lengthSquared = [](const Vertex& p, const Vertex& q) {
        return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
    };
    // The colour is set to white here, not averaged from the two ends.
    auto middle = [](const Vertex& p, const Vertex& q) {
        return Vertex{(p.x + q.x) / 2.0f, (p.y + q.y) / 2.0f, (p.u + q.u) / 2.0f, (p.v + q.v) / 2.0f,
                      1.0f, 1.0f, 1.0f, 1.0f};
    };
    const float ab = lengthSquared(a, b);
    const float bc = lengthSquared(b, c);
    const float ca = lengthSquared(c, a);
    Vertex m;
    // The halves keep the order of a, b and c, so they wind the same way round as the whole
    // triangle.
    Vertex* halves[2][3];
    if (ab > bc && ab > ca) {
        m = middle(a, b);
        halves[0][0] = &a, halves[0][1] = &m, halves[0][2] = &c;
        halves[1][0] = &m, halves[1][1] = &b, halves[1][2] = &c;
    } else if (bc > ca) {
        m = middle(b, c);
        halves[0][0] = &a, halves[0][1] = &b, halves[0][2] = &m;
        halves[1][0] = &a, halves[1][1] = &m, halves[1][2] = &c;
    } else {
        m = middle(c, a);
        halves[0][0] = &a, halves[0][1] = &b, halves[0][2] = &m;
        halves[1][0] = &m, halves[1][1] = &b, halves[1][2] = &c;
    }
    for (Vertex** half : halves) {
        // Depth 1 or less ends the split, so a bad depth cannot recurse forever.
        if (depth > 1) {
            TesselateTriangle(context, out, *half[0], *half[1], *half[2], depth - 1);
        } else {
            out.insert(out.end(), {*half[0], *half[1], *half[2]});
        }
    }
}

void MeshUtils::CreateTesselatedQuadFromRegion(Handle<RenderContext> context, const Region& corners, int32_t depth,
                                               int32_t& offset, int32_t& count)
{
    if (!context.Valid()) {
        return;
    }
    Vertex p0 = MakeVertex(corners.GetPoint(0), 0, 1);
    Vertex p1 = MakeVertex(corners.GetPoint(1), 0, 0);
    Vertex p2 = MakeVertex(corners.GetPoint(2), 1, 0);
    Vertex p3 = MakeVertex(corners.GetPoint(3), 1, 1);
    std::vector<Vertex> vertices;
    // The quad is cut along p0-p2 before tessellation. Depth 3 makes 8 triangles of each half, 48
    // vertices in all; depth 0 or less leaves the two halves whole.
    if (depth > 0) {
        TesselateTriangle(context, vertices, p0, p1, p2, depth);
        TesselateTriangle(context, vertices, p0, p2, p3, depth);
    } else {
        vertices = {p0, p1, p2, p0, p2, p3};
    }
    WriteMesh(*context, vertices, offset, count);
}

bool MeshUtils::TesselatePolygon(Handle<RenderContext> context, const Vector2& size, const Region& polygon,
                                 int32_t& offset, int32_t& count)
{
    if (!context.Valid()) {
        return false;
    }
    std::vector<uint32_t> indices;
    Triangulator::Triangulate(polygon.points, indices);
    // One vertex is written per index, so corners shared by triangles are repeated and the range
    // needs as many vertices as there are indices.
    const bool fresh = TakeRange(*context, int32_t(indices.size()), offset, count);
    Vertex* out = Span(*context, offset, count);
    if (out == nullptr) {
        return fresh;
    }
    for (uint32_t index : indices) {
        const Vector2& p = polygon.points[index];
        // Maps a box of the given size around the origin to the whole texture. For size 200 by
        // 100, the point (-100, 50) gets (0, 0) and (100, -50) gets (1, 1).
        float u = p.x + size.x / 2.0f;
        float v = size.y / 2.0f - p.y;
        // A zero size leaves the coordinate undivided instead of making it infinite or NaN.
        if (size.x != 0.0f) {
            u /= size.x;
        }
        if (size.y != 0.0f) {
            v /= size.y;
        }
        *out++ = MakeVertex(p, u, v);
    }
    return fresh;
}

// Replaces only the texture coordinates of vertices already in the array, deriving them from their
// position in the region's bounding box. Unlike the builders above, v grows upwards with y. In a
// box from (-10, 0) to (30, 20), a vertex at (10, 5) gets u 0.5 and v 0.25.
void MeshUtils::StampParametricUVs(Handle<RenderContext> context, const Region& region, int32_t firstVertex,
                                   int32_t vertexCount)
{
    if (!context.Valid() || vertexCount <= 0 || region.points.empty()) {
        return;
    }
    Vertex* out = Span(*context, firstVertex, vertexCount);
    if (out == nullptr) {
        return;
    }
    Vector2 min;
    Vector2 max;
    region.GetExtents(min, max);
    const Vector2 extent = max - min;
    // A flat box has no extent to divide by; a factor of 0 gives all vertices the coordinate 0 on
    // that axis.
    const Vector2 factor{extent.x > 0.0f ? 1.0f / extent.x : 0.0f, extent.y > 0.0f ? 1.0f / extent.y : 0.0f};
    for (int32_t i = 0; i < vertexCount; ++i, ++out) {
        out->u = (out->x - min.x) * factor.x;
        out->v = (out->y - min.y) * factor.y;
    }
}

// ---------------------------------------------------------------------------
// Nine-slice meshes

namespace {

// The 4 by 4 grid points of a nine-slice mesh, rows from the bottom up.
struct NineSliceGrid {
    Vector2 position[4][4];  // [row][column]
    float u[4];
    float v[4];

    // Rows count upwards while v counts downwards, so row 0 has v = 1 and lowerSlice.y is the
    // larger of the two v values in an ordinary image.
    NineSliceGrid(Vector2 lowerSlice, Vector2 upperSlice)
        : u{0.0f, lowerSlice.x, upperSlice.x, 1.0f}, v{1.0f, lowerSlice.y, upperSlice.y, 0.0f}
    {
    }

    // Up the left column, along the top, down the right, back along the
    // bottom, and the centre last.
    std::vector<Vertex> Emit() const
    {
        // Pairs are column, then row, the reverse of the order At takes.
        static const int32_t kCells[9][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}, {1, 1}};
        std::vector<Vertex> vertices;
        // Nine cells of six vertices.
        vertices.reserve(54);
        for (const auto& cell : kCells) {
            const int32_t c = cell[0];
            const int32_t r = cell[1];
            const Vertex bottomLeft = At(r, c);
            const Vertex topRight = At(r + 1, c + 1);
            vertices.insert(vertices.end(), {bottomLeft, At(r + 1, c), topRight, bottomLeft, topRight, At(r, c + 1)});
        }
        return vertices;
    }
    Vertex At(int32_t row, int32_t column) const { return MakeVertex(position[row][column], u[column], v[row]); }
};

// Border widths in image pixels, from the slice positions in texture coordinates. A 64 by 64 image
// with slices (0.25, 0.75) and (0.75, 0.25) has borders of 16 on all four sides.
struct Borders {
    float left, right, bottom, top;

    Borders(float imageWidth, float imageHeight, Vector2 lowerSlice, Vector2 upperSlice)
        : left(imageWidth * lowerSlice.x),
          right(imageWidth * (1.0f - upperSlice.x)),
          bottom(imageHeight * (1.0f - lowerSlice.y)),
          top(imageHeight * upperSlice.y)
    {
    }
};

} // namespace

void MeshUtils::Create9Patch(Handle<RenderContext> context, float imageWidth, float imageHeight, float width,
                             float height, Vector2 lowerSlice, Vector2 upperSlice, int32_t& offset, int32_t& count)
{
    if (!context.Valid()) {
        return;
    }
    const Borders borders(imageWidth, imageHeight, lowerSlice, upperSlice);
    const float hw = width / 2.0f;
    const float hh = height / 2.0f;
    // The borders keep their image size and the middle takes up the rest: width 200 with borders
    // of 16 gives columns at -100, -84, 84 and 100.
    const float columns[4] = {-hw, -hw + borders.left, hw - borders.right, hw};
    const float rows[4] = {-hh, -hh + borders.bottom, hh - borders.top, hh};
    NineSliceGrid grid(lowerSlice, upperSlice);
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            grid.position[r][c] = {columns[c], rows[r]};
        }
    }
    WriteMesh(*context, grid.Emit(), offset, count);
}

// Does the same as Create9Patch for a quad with free corners. The borders are measured along each
// side of the quad, so they keep their length there when the quad is slanted.
void MeshUtils::Create9PatchFromRegion(Handle<RenderContext> context, float imageWidth, float imageHeight,
                                       const Region& corners, Vector2 lowerSlice, Vector2 upperSlice,
                                       int32_t& offset, int32_t& count)
{
    if (!context.Valid()) {
        return;
    }
    const Borders borders(imageWidth, imageHeight, lowerSlice, upperSlice);
    const Vector2 p0 = corners.GetPoint(0);
    const Vector2 p1 = corners.GetPoint(1);
    const Vector2 p2 = corners.GetPoint(2);
    const Vector2 p3 = corners.GetPoint(3);
    // Where two corners coincide the direction is (0, 0), and the cuts on that side fall onto the
    // corners.
    const Vector2 bottomDirection = UnitOrZero(p3 - p0);
    const Vector2 topDirection = UnitOrZero(p2 - p1);
    const Vector2 leftDirection = UnitOrZero(p1 - p0);
    const Vector2 rightDirection = UnitOrZero(p2 - p3);

    // All four arrays run from left to right or from bottom to top, matching the grid's columns
    // and rows.
    const Vector2 bottom[4] = {p0, p0 + bottomDirection * borders.left, p3 - bottomDirection * borders.right, p3};
    const Vector2 top[4] = {p1, p1 + topDirection * borders.left, p2 - topDirection * borders.right, p2};
    const Vector2 left[4] = {p0, p0 + leftDirection * borders.bottom, p1 - leftDirection * borders.top, p1};
    const Vector2 right[4] = {p3, p3 + rightDirection * borders.bottom, p2 - rightDirection * borders.top, p2};

    NineSliceGrid grid(lowerSlice, upperSlice);
    for (int32_t c = 0; c < 4; ++c) {
        grid.position[0][c] = bottom[c];
        grid.position[3][c] = top[c];
    }
    // The corner points were already set with the bottom and top rows, so only the two middle rows
    // are left.
    for (int32_t r = 1; r < 3; ++r) {
        grid.position[r][0] = left[r];
        grid.position[r][3] = right[r];
    }
    // The inner points take x from the cuts of the bottom or top side and y from those of the left
    // or right side. For an upright rectangle centred on the origin this gives the same grid as
    // Create9Patch.
    grid.position[1][1] = {bottom[1].x, left[1].y};
    grid.position[1][2] = {bottom[2].x, right[1].y};
    grid.position[2][1] = {top[1].x, left[2].y};
    grid.position[2][2] = {top[2].x, right[2].y};
    WriteMesh(*context, grid.Emit(), offset, count);
}

// ---------------------------------------------------------------------------
// Lines, outlines, borders and circles

bool MeshUtils::CreateOrUpdateLines(Handle<RenderContext> context, const Region& points, float halfWidth,
                                    int32_t& offset, int32_t& count)
{
    return Lines(context, points, halfWidth, 2, offset, count);
}

bool MeshUtils::CreateOrUpdateSegmentedLine(Handle<RenderContext> context, const Region& points, float halfWidth,
                                            int32_t& offset, int32_t& count)
{
    return Lines(context, points, halfWidth, 1, offset, count);
}

bool MeshUtils::CreateOrUpdateOutline(Handle<RenderContext> context, const Region& polygon, float halfWidth,
                                      bool joinClosingCorner, int32_t& offset, int32_t& count)
{
    if (!context.Valid()) {
        return false;
    }
    const size_t n = polygon.points.size();
    // Strokes are first built without joins, because each corner needs the straight sides of both
    // neighbours and must not see one that is already mitred.
    std::vector<Stroke> plain;
    plain.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // The modulo links the last point back to the first. Zero-length edges are kept, so the
        // mesh has 6 vertices per point and can stay in its range while the points move.
        plain.emplace_back(polygon.points[i], polygon.points[(i + 1) % n], halfWidth);
    }
    std::vector<Vertex> vertices;
    vertices.reserve(6 * n);
    // Four half widths: with half width 2 a corner may move by up to 8 units, compared as 64. A
    // right-angled turn needs only one half width.
    const float limitSquared = (4.0f * halfWidth) * (4.0f * halfWidth);
    for (size_t i = 0; i < n; ++i) {
        Stroke stroke = plain[i];
        // Fewer than three points form no polygon and their strokes stay unjoined.
        if (n >= 3) {
            // Adding n before subtracting keeps the unsigned index from wrapping at the first
            // stroke.
            const Stroke& before = plain[(i + n - 1) % n];
            const Stroke& own = plain[i];
            stroke.startRight = Mitre(own.startRight, own.startRight, own.endRight, before.startRight,
                                      before.endRight, limitSquared);
            stroke.startLeft =
                Mitre(own.startLeft, own.startLeft, own.endLeft, before.startLeft, before.endLeft, limitSquared);
            // The next stroke's start is mitred with the same pair of lines, so both meet at one
            // point. Without joinClosingCorner only the end of the last stroke stays square; the
            // start of the first is still mitred.
            if (i + 1 < n || joinClosingCorner) {
                const Stroke& after = plain[(i + 1) % n];
                stroke.endRight =
                    Mitre(own.endRight, own.startRight, own.endRight, after.startRight, after.endRight, limitSquared);
                stroke.endLeft =
                    Mitre(own.endLeft, own.startLeft, own.endLeft, after.startLeft, after.endLeft, limitSquared);
            }
        }
        stroke.Append(vertices);
    }
    return WriteMesh(*context, vertices, offset, count);
}

// Returns how far to move one vertex so that its two edges shift inwards by distance. It works
// from the bisector of the edge normals and then shortens the move to keep clear of the other
// edges.
Vector2 InwardOffsetForVertex(const Region& polygon, int32_t index, float distance)
{
    const int32_t n = int32_t(polygon.points.size());
    // The negated comparison also turns away a NaN distance.
    if (!(distance > 0.0f) || n <= 2 || index < 0 || index >= n) {
        return Vector2::ZERO;
    }
    const Vector2& vertex = polygon.points[size_t(index)];
    const Vector2& previous = polygon.points[size_t((index + n - 1) % n)];
    const Vector2& next = polygon.points[size_t((index + 1) % n)];
    constexpr float kShortest = 1e-4f;
    // An edge this short gives no dependable normal, so its vertex stays where it is.
    if (std::sqrt((vertex - previous).LengthSquared()) < kShortest ||
        std::sqrt((next - vertex).LengthSquared()) < kShortest) {
        return Vector2::ZERO;
    }
    const Vector2 n1 = RightNormal(previous, vertex);
    const Vector2 n2 = RightNormal(vertex, next);
    const Vector2 sum = n1 + n2;
    const float sumLength = std::sqrt(sum.LengthSquared());
    // When the edge doubles back on itself the normals cancel out, and the first one serves as the
    // direction.
    Vector2 direction = n1;
    if (sumLength >= kShortest) {
        direction = sum / sumLength;
        // c is the cosine of half the turn. At a square corner it is 0.707, so distance 10 becomes
        // 14.14 along the diagonal, which moves both edges by 10. The factor 4 bounds the move at
        // sharp corners.
        const float c = n1.Dot(direction);
        if (c > kShortest) {
            distance *= std::min(4.0f, 1.0f / c);
        }
    }
    // Never past half the way to an edge the vertex is not on.
    for (int32_t j = 0; j < n; ++j) {
        const int32_t end = (j + 1) % n;
        // The two edges meeting at the vertex are at distance 0 and would cancel the move
        // altogether.
        if (j == index || end == index) {
            continue;
        }
        const Vector2& a = polygon.points[size_t(j)];
        const Vector2& b = polygon.points[size_t(end)];
        const Vector2 edge = b - a;
        const float length = std::sqrt(edge.LengthSquared());
        Vector2 closest = a;
        if (length >= kShortest) {
            // Clamping t keeps the nearest point on the edge itself, not on the line through it.
            const float t = std::clamp((vertex - a).Dot(edge) / (length * length), 0.0f, 1.0f);
            closest = a + edge * t;
        }
        // For a square of side 20 and distance 15, the diagonal move of 21.2 is cut to 10, half
        // the way to the opposite edges.
        distance = std::min(distance, std::sqrt((vertex - closest).LengthSquared()) / 2.0f);
    }
    return direction * distance;
}

Region MeshUtils::OffsetPolygon(const Region& polygon, BorderSide side, float distance)
{
    // The outside uses the same offset turned round, so the limits of InwardOffsetForVertex hold
    // for it as well.
    const float sign = side == INSIDE ? 1.0f : -1.0f;
    Region result = polygon;
    for (size_t i = 0; i < polygon.points.size(); ++i) {
        // Reads from the original polygon, so a vertex already moved does not alter the normals of
        // its neighbours.
        result.points[i] = polygon.points[i] + InwardOffsetForVertex(polygon, int32_t(i), distance) * sign;
    }
    return result;
}

// Appends a ring between the polygon and a moved copy of it, and returns false without changing
// offset or count when there is nothing to draw or the old range is invalid. A quad of 6 vertices
// with 4 corners grows to 30.
bool MeshUtils::AddBorderToMesh(Handle<RenderContext> context, const Region& polygon, BorderSide side, float width,
                                const float* colour, int32_t& offset, int32_t& count)
{
    const size_t n = polygon.points.size();
    if (!context.Valid() || n <= 2 || !(width > 0.0f) || colour == nullptr) {
        return false;
    }
    const Region moved = OffsetPolygon(polygon, side, width);
    // Whichever side the border lies on, the ring runs from the inner outline to the outer one;
    // inner vertices stay white and outer ones take the colour.
    const Region& inner = side == INSIDE ? moved : polygon;
    const Region& outer = side == INSIDE ? polygon : moved;
    auto innerVertex = [&](size_t i) { return MakeVertex(inner.points[i % n], 0.0f, 0.0f); };
    auto outerVertex = [&](size_t i) {
        Vertex vertex = MakeVertex(outer.points[i % n], 0.0f, 0.0f);
        vertex.r = colour[0];
        vertex.g = colour[1];
        vertex.b = colour[2];
        vertex.a = colour[3];
        return vertex;
    };
    // The mesh as it is, then the ring.
    const int32_t existing = std::max(0, count);
    std::vector<Vertex> vertices(static_cast<size_t>(existing));
    // The old vertices are copied out before a new range is taken, since the mesh and its ring
    // must lie in one unbroken range.
    if (existing > 0) {
        const Vertex* old = Span(*context, offset, existing);
        if (old == nullptr) {
            return false;
        }
        std::memcpy(vertices.data(), old, size_t(existing) * sizeof(Vertex));
    }
    for (size_t i = 0; i < n; ++i) {
        vertices.insert(vertices.end(), {innerVertex(i), innerVertex(i + 1), outerVertex(i + 1), innerVertex(i),
                                         outerVertex(i + 1), outerVertex(i)});
    }
    // Forces a new range, so anything still drawing from the old one is unaffected.
    offset = -1;
    WriteMesh(*context, vertices, offset, count);
    return true;
}

bool MeshUtils::CreateCircle(Handle<RenderContext> context, float radius, int32_t segments, int32_t& offset,
                             int32_t& count)
{
    Region circle;
    // A negative number of segments counts as none; the loop then does not run and nothing is
    // divided by 0.
    const int32_t points = std::max(0, segments);
    circle.points.reserve(size_t(points));
    for (int32_t j = 0; j < points; ++j) {
        const float angle = float(j) * (360.0f / float(points)) * kDegreesToRadians;
        // Sine for x and cosine for y start at the top and go clockwise: four segments of radius
        // 10 give (0, 10), (10, 0), (0, -10) and (-10, 0).
        circle.points.push_back({radius * std::sin(angle), radius * std::cos(angle)});
    }
    // Size 1 by 1 makes u = x + 0.5 and v = 0.5 - y, so a radius of 0.5 spans the texture exactly
    // and a larger one runs past 0 and 1.
    return TesselatePolygon(context, {1.0f, 1.0f}, circle, offset, count);
}

Mesh MeshUtils::TintedRecord(int32_t offset, int32_t count, int32_t texture, int32_t layer, const Color& tint)
{
    // The record starts with zeros, so both scales must be raised to 1 or the mesh would shrink to
    // a point. Position, rotation and modes stay 0.
    Mesh mesh;
    mesh.vertexOffset = offset;
    mesh.vertexCount = count;
    mesh.textureId = texture;
    mesh.scaleX = 1.0f;
    mesh.scaleY = 1.0f;
    mesh.layer = layer;
    mesh.tintColor[0] = tint.r;
    mesh.tintColor[1] = tint.g;
    mesh.tintColor[2] = tint.b;
    mesh.tintColor[3] = tint.a;
    // With offset 0 and scale 1 the four values add up to 2, which makes the renderer clamp the
    // texture coordinates.
    mesh.uvOffsetScale[2] = 1.0f;
    mesh.uvOffsetScale[3] = 1.0f;
    return mesh;
}

} // namespace KS
