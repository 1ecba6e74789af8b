#pragma once

#include <cstdint>
#include <vector>

#include "core/Color.h"
#include "core/Handle.h"
#include "core/Region.h"
#include "core/Vector2.h"
#include "render/Mesh.h"
#include "render/RenderContext.h"

namespace KS {

// Builders that write triangle lists straight into a render context's vertex
// array, in the mesh's local space with y up. Texture v = 0 is the image's top
// row; vertices are white and opaque unless a builder says otherwise. Points a
// builder reads past the end of a region count as (0, 0).
//
// Builders taking int& offset and int& count keep the caller's range when the
// new mesh has exactly count vertices and offset is not -1; otherwise they
// take a new one (an exact-size free range, else appended) and store it in
// offset. They always store the new count, never free the old range and
// never register: the caller's RegisterMesh does both.
//
// Region corners are read as bottom-left, top-left, top-right, bottom-right
// (points 0 to 3, the order object bounds are kept in), with texture
// coordinates (0, 1), (0, 0), (1, 0), (1, 1); each quad is the triangles
// (0, 1, 2) and (0, 2, 3).
class MeshUtils {
public:
    using Vertex = RenderContext::Vertex;

    // Which side of a polygon a border or offset goes to. Inward is the
    // right-hand side of travel: the inside of a clockwise polygon with y up.
    enum BorderSide : int32_t {
        INSIDE = 0,
        OUTSIDE = 1,
    };

    // ---- Quads, regions and tessellation ----

    // A new 6-vertex quad centred on the origin; returns its first vertex.
    static int32_t CreateQuad(Handle<RenderContext> context, float width, float height);
    // The quad spanned by four corners, cut into a grid of subdivisions by
    // subdivisions cells (at least 1).
    static void CreateQuadFromRegion(Handle<RenderContext> context, const Region& corners, int32_t subdivisions,
                                     int32_t& offset, int32_t& count);
    // The vertices CreateQuadFromRegion writes.
    static std::vector<RenderContext::Vertex> QuadFromRegion(const Region& corners, int32_t subdivisions);
    // The quad spanned by four corners, its two triangles split depth times
    // (0: the plain quad).
    static void CreateTesselatedQuadFromRegion(Handle<RenderContext> context, const Region& corners, int32_t depth,
                                               int32_t& offset, int32_t& count);
    // Appends 2^depth triangles of a, b, c (depth at least 1), each split at
    // its longest edge; the context is not touched.
    static void TesselateTriangle(Handle<RenderContext> context, std::vector<Vertex>& out, Vertex& a, Vertex& b,
                                  Vertex& c, int32_t depth);
    // The polygon triangulated, mapped onto an image of the given size centred
    // on the origin. True when a new range was taken; no triangles for fewer
    // than three points or no area.
    static bool TesselatePolygon(Handle<RenderContext> context, const Vector2& size, const Region& polygon,
                                 int32_t& offset, int32_t& count);
    // Rewrites the texture coordinates of a range to span the region's
    // bounding box, v growing upwards; positions and colours stay.
    static void StampParametricUVs(Handle<RenderContext> context, const Region& region, int32_t firstVertex,
                                   int32_t vertexCount);

    // ---- Nine-slice meshes ----

    // 54 vertices: an image of imageWidth by imageHeight pixels stretched to
    // width by height around the origin, its borders keeping their pixel size.
    // lowerSlice is (left u, bottom v), upperSlice (right u, top v).
    static void Create9Patch(Handle<RenderContext> context, float imageWidth, float imageHeight, float width,
                             float height, Vector2 lowerSlice, Vector2 upperSlice, int32_t& offset, int32_t& count);
    // The same inside four corners; inner points take x from the nearer
    // horizontal edge and y from the nearer vertical edge.
    static void Create9PatchFromRegion(Handle<RenderContext> context, float imageWidth, float imageHeight,
                                       const Region& corners, Vector2 lowerSlice, Vector2 upperSlice, int32_t& offset,
                                       int32_t& count);

    // ---- Lines, outlines, borders and circles ----
    // Strokes are quads of half-width w along a segment: u runs along it, v is
    // 1 on its right side and 0 on its left. True when a new range was taken.

    // One stroke per point pair (0, 1), (2, 3), ...; a last odd point is
    // ignored and pairs closer than 1e-5 in both axes are skipped.
    static bool CreateOrUpdateLines(Handle<RenderContext> context, const Region& points, float halfWidth,
                                    int32_t& offset, int32_t& count);
    // One stroke per consecutive pair: an open polyline with no joins.
    static bool CreateOrUpdateSegmentedLine(Handle<RenderContext> context, const Region& points, float halfWidth,
                                            int32_t& offset, int32_t& count);
    // One stroke per point around the closed polygon, 6 vertices each, with
    // mitred corners up to four half-widths; the closing edge joins edge 0
    // only when joinClosingCorner.
    static bool CreateOrUpdateOutline(Handle<RenderContext> context, const Region& polygon, float halfWidth,
                                      bool joinClosingCorner, int32_t& offset, int32_t& count);
    // Each point moved by InwardOffsetForVertex, inwards or outwards.
    static Region OffsetPolygon(const Region& polygon, BorderSide side, float distance);
    // Copies the mesh into a new range of count + 6 n vertices and appends a
    // ring between the polygon and its offset by width: white on the inner
    // side, colour (r, g, b, a) on the outer. False, with nothing changed,
    // for fewer than three points or a width of 0 or less.
    static bool AddBorderToMesh(Handle<RenderContext> context, const Region& polygon, BorderSide side, float width,
                                const float* colour, int32_t& offset, int32_t& count);
    // A filled circle of segments points from the top clockwise, texture
    // coordinates (x + 0.5, 0.5 - y).
    static bool CreateCircle(Handle<RenderContext> context, float radius, int32_t segments, int32_t& offset,
                             int32_t& count);

    // ---- Draw records ----

    // A record of the range at the origin, unscaled, unturned, with the
    // identity texture mapping and the tint.
    static Mesh TintedRecord(int32_t offset, int32_t count, int32_t texture, int32_t layer, const Color& tint);
};

// How far and where vertex index moves to inset the polygon by distance:
// along the bisector of its edges' inward normals, mitred up to four times
// distance, and never past half its distance to any edge it does not touch.
// (0, 0) for a distance of 0 or less, fewer than three points, or an edge at
// the vertex shorter than 1e-4.
Vector2 InwardOffsetForVertex(const Region& polygon, int32_t index, float distance);

} // namespace KS
