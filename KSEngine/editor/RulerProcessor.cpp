/*
 * Keeps eight meshes, the pieces, and rebuilds them just when something they depend on has
 * changed. Init gives each piece a draw record and an id that keys its registration, Process
 * compares the window, camera and project with what was last built, and Shutdown gives the
 * registrations back. Process gathers the window and camera into one View and hands it to the Make
 * methods, which collect points or vertices, store a mesh and pass its range to Settle.
 * Backgrounds, ticks and labels are laid out in window space, while the grid and the outline lie
 * in stage space and divide their line widths by the zoom.
 */
#include "editor/RulerProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "assets/FontAsset.h"
#include "assets/ImageAsset.h"
#include "core/Color.h"
#include "core/ObjectTracker.h"
#include "core/Region.h"
#include "core/RootServices.h"
#include "editor/Editor.h"
#include "editor/EditorMesh.h"
#include "editor/EditorOverlay.h"
#include "input/CameraManager.h"
#include "input/Device.h"
#include "project/Project.h"
#include "render/MeshUtils.h"

namespace KS {

namespace {

using EditorOverlay::kAlpha;
using EditorOverlay::kInverse;
using EditorOverlay::kOpaque;
constexpr Color kOutlineColor{0.968f, 0.917f, 0.592f, 0.5f};
constexpr float kTickHalfWidth = 0.5f;
// Ticks closer together than this are thinned out by taking ten times the step.
constexpr float kMinimumTickPixels = 1.0f;
constexpr float kMinimumGridPixels = 2.0f;
// Caps the memory reserved up front, not the number of marks: a longer list still grows as it is
// filled.
constexpr int64_t kReservedMarks = 8192;
// Far past any window: multiples are counted in 64 bits without overflow.
constexpr double kValueLimit = 4.0e18;

// A window point of the ruler's axis turned into a stage value, clamped to what 64 bits hold.
double StageValue(double window, double panOffset, double zoom)
{
    // Window point 400 at zoom 2 with a pan offset of 100 gives 400 / 2 + 100 = 300.
    // CalculateRulerPosition goes the other way.
    return std::clamp(window / zoom + panOffset, -kValueLimit, kValueLimit);
}

} // namespace

const char* RulerProcessor::GetName() const
{
    return "RulerProcessor";
}

void RulerProcessor::Init()
{
    Handle<RenderContext> context = RootServices(GetPool()).Get<RenderContext>();
    struct Look {
        int32_t layer;
        int32_t blend;
        Color colour;
        bool screenFixed;
    };
    // Read by piece index, so the rows must stay in the order of PieceIndex: both backgrounds,
    // both ticks, both labels, grid, outline.
    const Look looks[kPieceCount] = {
        {kBackgroundLayer, kOpaque, Color::WHITE, true}, {kBackgroundLayer, kOpaque, Color::WHITE, true},
        {kTickLayer, kOpaque, Color::BLACK, true},       {kTickLayer, kOpaque, Color::BLACK, true},
        {kLabelLayer, kOpaque, Color::BLACK, true},      {kLabelLayer, kOpaque, Color::BLACK, true},
        {kGridLayer, kInverse, Color::WHITE, false},     {kOutlineLayer, kAlpha, kOutlineColor, false},
    };
    for (int32_t i = 0; i < kPieceCount; ++i) {
        Piece& piece = mPieces[size_t(i)];
        // The string object is created for its unique id, under which the piece's mesh is
        // registered.
        piece.identity = Handle<StringObject>(ObjectTracker::GetInstance()->CreateObject<StringObject>(GetPool()));
        if (context.Valid()) {
            piece.record = EditorMesh::MakeRecord(*context, looks[i].layer, looks[i].blend, looks[i].colour,
                                                  looks[i].screenFixed);
        }
        // Marks a piece that has no mesh yet; DiscardRulersAndGrid tests for this value.
        piece.record.vertexOffset = -1;
    }
}

void RulerProcessor::Shutdown()
{
    Handle<RenderContext> context = RootServices(GetPool()).Get<RenderContext>();
    for (Piece& piece : mPieces) {
        // The mesh has to go before the identity is cleared, since the id is the key it is
        // discarded by.
        if (context.Valid() && piece.identity.Valid()) {
            context->DiscardMesh(piece.identity.GetUniqueID());
        }
        piece.identity.Clear();
    }
    // With the handle empty, MakeRulerUnits would fetch the font and render its digits again.
    mFont.Clear();
}

void RulerProcessor::Settle(RenderContext& context, Piece& piece, const RenderContext::MeshRange& range) const
{
    piece.record.vertexOffset = range.offset;
    piece.record.vertexCount = range.count;
    // Texture ids last only until the context's next reset (a scene switch): taken afresh at every build.
    piece.record.textureId = context.GetTextureHandle(context.GetWhiteImage());
}

void RulerProcessor::Process()
{
    const RootServices root(GetPool());
    Handle<Project> project = root.Get<Project>();
    Handle<CameraManager> camera = root.Get<CameraManager>();
    Handle<Device> device = root.Get<Device>();
    Handle<RenderContext> context = root.Get<RenderContext>();
    if (!project.Valid() || !camera.Valid() || !device.Valid() || !context.Valid()) {
        return;
    }
    // Read once per frame, so that the pieces built in it agree on the window and the zoom.
    View view;
    view.windowLow = device->GetWindowBottomLeft();
    view.windowHigh = device->GetWindowTopRight();
    view.zoom = camera->GetZoom();
    view.panOffset = camera->WindowSpaceToStageSpace(Vector2::ZERO);
    view.origin = project->mOriginLocation;
    const Vector2 stage{float(project->mStageWidth), float(project->mStageHeight)};

    Piece& outline = mPieces[kOutline];
    // The zoom counts because the outline's width is derived from it. A vertex count below 1 means
    // the context holds no mesh for the outline, as on the first frame.
    if ((stage - mOutlineStage).LengthSquared() > 1e-5f || context->GetVertexCountForMesh(GetPieceID(kOutline)) < 1 ||
        view.origin != mOutlineOrigin || view.zoom != mOutlineZoom) {
        MakeViewportOutline(context, view);
        mOutlineStage = stage;
        mOutlineZoom = view.zoom;
        mOutlineOrigin = view.origin;
    }
    Draw(*context, outline);

    const bool rulers = project->mRulersVisible;
    // The outline has been drawn by now, so hiding both the rulers and the grid takes away the
    // other seven pieces alone.
    if (!rulers && !project->mGridVisible) {
        DiscardRulersAndGrid(*context);
        return;
    }
    const Vector2 window = view.windowHigh - view.windowLow;
    const Vector2 pan = camera->GetPan();
    const int32_t rulerUnits = DrawnRulerUnits(project->mRulerUnits);
    // The horizontal background answers for the other ruler pieces and the grid: ticks, labels and
    // grid can rightly be empty, so their vertex counts would not tell a lost mesh from one with
    // nothing to show.
    const bool same = std::fabs(pan.x - mBuilt.pan.x) < 1e-5f && std::fabs(pan.y - mBuilt.pan.y) < 1e-5f &&
                      view.zoom == mBuilt.zoom && mPieces[kHorizontalBackground].record.vertexCount > 0 &&
                      context->GetVertexCountForMesh(GetPieceID(kHorizontalBackground)) > 0 &&
                      (window - mBuilt.window).LengthSquared() <= 1e-5f && view.origin == mBuilt.origin &&
                      project->mGridUnits == mBuilt.gridUnits && rulerUnits == mBuilt.rulerUnits &&
                      stage.x == mBuilt.stage.x && stage.y == mBuilt.stage.y;
    if (!same) {
        // The backgrounds depend on the window's size alone, so panning and zooming rebuild the
        // ticks, labels and grid but leave these two quads.
        if ((window - mBackgroundWindow).LengthSquared() > 1e-5f ||
            context->GetVertexCountForMesh(GetPieceID(kHorizontalBackground)) < 1) {
            MakeRulerBackground(context, mPieces[kHorizontalBackground], window.x, kThickness);
            MakeRulerBackground(context, mPieces[kVerticalBackground], kThickness, window.y);
            mBackgroundWindow = window;
        }
        for (const bool horizontal : {true, false}) {
            MakeRulerTicks(context, horizontal, rulerUnits, view);
            MakeRulerUnits(context, horizontal, rulerUnits, view);
        }
        MakeGrid(context, *project, view);
        // Noted once the pieces are built, in the field order of BuiltFor. The ruler units are the
        // raised ones: a change from 3 to 7 draws with 10 both times and causes no rebuild.
        mBuilt = {window, pan, stage, view.zoom, view.origin, project->mGridUnits, rulerUnits};
    }
    if (rulers) {
        // Position is set on the records for every drawing, not built into the meshes. With a
        // thickness of 25 the top band's middle lies 12.5 below the window's upper edge, and the
        // left band's 12.5 inside its left edge.
        const Vector2 middle = (view.windowLow + view.windowHigh) * 0.5f;
        Mesh& top = mPieces[kHorizontalBackground].record;
        top.x = middle.x;
        top.y = view.windowHigh.y - kThickness * 0.5f;
        Mesh& left = mPieces[kVerticalBackground].record;
        left.x = view.windowLow.x + kThickness * 0.5f;
        left.y = middle.y;
        // Relies on the six ruler pieces being adjacent in PieceIndex, backgrounds first and
        // labels last.
        for (int32_t i = kHorizontalBackground; i <= kVerticalLabels; ++i) {
            Draw(*context, mPieces[size_t(i)]);
        }
    }
    if (project->mGridVisible) {
        Draw(*context, mPieces[kGrid]);
    }
}

void RulerProcessor::DiscardRulersAndGrid(RenderContext& context)
{
    // No background has been built, so there is nothing to give back.
    if (mPieces[kHorizontalBackground].record.vertexOffset == -1) {
        return;
    }
    // Stops before the outline, which stays visible; this needs kOutline to remain the last piece
    // before kPieceCount.
    for (int32_t i = 0; i < kOutline; ++i) {
        Piece& piece = mPieces[size_t(i)];
        context.DiscardMesh(piece.identity.GetUniqueID());
        Settle(context, piece, {});
    }
    // Forgets what the pieces were built for, so that showing the rulers or the grid again starts
    // from nothing.
    mBackgroundWindow = Vector2::ZERO;
    mBuilt = BuiltFor{};
}

void RulerProcessor::MakeViewportOutline(const Handle<RenderContext>& context, const View& view)
{
    Handle<Device> device = RootServices(GetPool()).Get<Device>();
    const Vector2 low = device->GetViewportBottomLeft();
    const Vector2 high = device->GetViewportTopRight();
    Region polygon;
    polygon.points = {{low.x, low.y}, {low.x, high.y}, {high.x, high.y}, {high.x, low.y}};
    // The camera scales stage space by the zoom, so the division keeps the line equally thick on
    // screen: at zoom 2 half the width is 0.5 stage units, which is 1 pixel.
    const float halfWidth = 1.0f / view.zoom;
    const RenderContext::MeshRange range =
        EditorMesh::Rebuild(context, GetPieceID(kOutline), [&](int32_t& offset, int32_t& count) {
            return MeshUtils::CreateOrUpdateOutline(context, polygon, halfWidth, true, offset, count);
        });
    Settle(*context, mPieces[kOutline], range);
}

void RulerProcessor::MakeRulerBackground(const Handle<RenderContext>& context, Piece& piece, float width, float height)
{
    const int32_t offset = MeshUtils::CreateQuad(context, width, height);
    // When no quad could be made the piece keeps its earlier range and registration.
    if (offset < 0) {
        return;
    }
    // Six vertices are the two triangles of the quad.
    context->RegisterMesh(piece.identity.GetUniqueID(), offset, 6);
    Settle(*context, piece, {offset, 6});
}

Vector2 RulerProcessor::CalculateRulerPosition(bool horizontal, int64_t value, const View& view)
{
    // Stage value 300 with a pan offset of 100 at zoom 2 lands on (300 - 100) * 2 = 400. The
    // subtraction is done in double because a float holds whole numbers exactly only up to
    // 16777216, and far from the origin neighbouring marks would fall together.
    const double along = (double(value) - double(horizontal ? view.panOffset.x : view.panOffset.y)) * view.zoom;
    if (horizontal) {
        return {float(along), view.windowHigh.y - kThickness};
    }
    return {view.windowLow.x + kThickness, float(along)};
}

bool RulerProcessor::IsOnScreen(const Vector2& point, const View& view)
{
    // The comparisons are strict, so a point exactly on the window's edge counts as outside.
    return point.x > view.windowLow.x && point.x < view.windowHigh.x && point.y > view.windowLow.y &&
           point.y < view.windowHigh.y;
}

// Gives the factors k, not the values k * step. Rounding down at the low end and up at the high
// end may include one mark beyond either edge, which the callers drop with IsOnScreen. A window
// from 0 to 800 at zoom 1 with an offset of 250 and a step of 100 runs from 2.5 to 10.5, so k goes
// from 2 to 11. The step must not be 0.
bool RulerProcessor::VisibleMultiples(bool horizontal, int64_t step, const View& view, int64_t& first, int64_t& last)
{
    const double low = horizontal ? view.windowLow.x : view.windowLow.y;
    const double high = horizontal ? view.windowHigh.x : view.windowHigh.y;
    const double offset = horizontal ? view.panOffset.x : view.panOffset.y;
    const double from = StageValue(low, offset, view.zoom) / double(step);
    const double to = StageValue(high, offset, view.zoom) / double(step);
    first = int64_t(std::floor(from));
    last = int64_t(std::ceil(to));
    return first <= last;
}

void RulerProcessor::MakeRulerTicks(const Handle<RenderContext>& context, bool horizontal, int32_t rulerUnits,
                                    const View& view)
{
    const float z = view.zoom;
    // At least 10, as DrawnRulerUnits sees to it, so that a tenth of it is still 1 or more and can
    // be divided by. With units of 100 the step is 10 above zoom 0.5, 50 above 0.25 and 100
    // otherwise.
    const int64_t units = rulerUnits;
    // The finest marks this zoom shows, coarsened until they lie a pixel apart.
    int64_t step = z > 0.5f ? units / 10 : z > 0.25f ? units / 2 : units;
    // Units of 10 at zoom 0.0625 lie 0.625 pixels apart, so the step becomes 100, or 6.25 pixels.
    // The second condition ends the loop before a multiplication could overflow 64 bits.
    while (double(step) * z < kMinimumTickPixels && double(step) <= kValueLimit / 10.0) {
        step *= 10;
    }
    Region segments;
    int64_t first = 0;
    int64_t last = 0;
    if (VisibleMultiples(horizontal, step, view, first, last)) {
        // A pixel apart at least, so no more than the window holds.
        segments.points.reserve(size_t(std::min<int64_t>(last - first + 1, kReservedMarks)) * 2);
        // Ticks start on the ruler's inner edge and run outward: up in the top ruler, left in the
        // left one.
        const Vector2 direction = horizontal ? Vector2{0.0f, kThickness} : Vector2{-kThickness, 0.0f};
        for (int64_t k = first; k <= last; ++k) {
            const int64_t value = k * step;
            const Vector2 base = CalculateRulerPosition(horizontal, value, view);
            if (!IsOnScreen(base, view)) {
                continue;
            }
            // The coarsest division is tested first, because a multiple of the units is usually
            // one of the finer divisions too. With units of 100 and a zoom above 0.5, value 200
            // gets 0.8 of the thickness or 20 pixels, 250 gets 10 and 230 gets 5.
            const float factor = value % units == 0                  ? 0.8f
                                 : value % (units / 2) == 0 && z > 0.25f ? 0.4f
                                 : value % (units / 10) == 0 && z > 0.5f ? 0.2f
                                                                        : 0.0f;
            if (factor > 0.0f) {
                segments.points.push_back(base);
                segments.points.push_back(base + direction * factor);
            }
        }
    }
    Piece& piece = mPieces[horizontal ? kHorizontalTicks : kVerticalTicks];
    const RenderContext::MeshRange range =
        EditorMesh::Rebuild(context, piece.identity.GetUniqueID(), [&](int32_t& offset, int32_t& count) {
            return MeshUtils::CreateOrUpdateLines(context, segments, kTickHalfWidth, offset, count);
        });
    Settle(*context, piece, range);
}

void RulerProcessor::MakeRulerUnits(const Handle<RenderContext>& context, bool horizontal, int32_t rulerUnits,
                                    const View& view)
{
    // Fetched at the first build and kept. A font that failed to load is kept too, and the labels
    // then stay empty.
    if (!mFont.Valid()) {
        Handle<Editor> editor = RootServices(GetPool()).Get<Editor>();
        mFont = editor.Valid() ? editor->GetEditorFont() : Handle<FontAsset>();
        if (mFont.Valid() && !mFont->IsLoadFailed()) {
            std::vector<int32_t> glyphs{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '-', '.'};
            mFont->RenderCharacters(kLabelPixels, glyphs);
        }
    }
    std::vector<RenderContext::Vertex> vertices;
    int64_t first = 0;
    int64_t last = 0;
    // At zoom 0.1 and below the ticks remain but carry no numbers.
    if (mFont.Valid() && !mFont->IsLoadFailed() && view.zoom > 0.1f &&
        VisibleMultiples(horizontal, rulerUnits, view, first, last)) {
        for (int64_t k = first; k <= last; ++k) {
            AddTickLabel(horizontal, k * rulerUnits, view, vertices);
        }
    }
    Piece& piece = mPieces[horizontal ? kHorizontalLabels : kVerticalLabels];
    // Settle sets the white image's texture, so the font's texture has to be put in afterwards.
    Settle(*context, piece, EditorMesh::Store(*context, piece.identity.GetUniqueID(), vertices));
    if (mFont.Valid() && piece.record.vertexCount > 0) {
        // One record draws with one texture, so the texture that holds 0 serves the whole run of
        // labels.
        piece.record.textureId = context->GetTextureHandle(mFont->GetTextureForCharacter(kLabelPixels, '0'));
    }
}

void RulerProcessor::AddTickLabel(bool horizontal, int64_t value, const View& view,
                                  std::vector<RenderContext::Vertex>& vertices) const
{
    // Moves from the ruler's inner edge into its band: 12.5 is half the thickness, and 3 sets the
    // text beside its tick.
    Vector2 pen = CalculateRulerPosition(horizontal, value, view) + (horizontal ? Vector2{3.0f, 12.5f}
                                                                                : Vector2{-12.5f, 3.0f});
    // A label is judged by its starting point alone and is kept or dropped as a whole.
    if (!IsOnScreen(pen, view)) {
        return;
    }
    char text[32];
    // The longest 64-bit value takes 20 characters with its sign, so the buffer holds any of them.
    const int written = std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    const int length = std::clamp(written, 0, int(sizeof text) - 1);
    // The vertical ruler's labels end at the pen and grow leftward.
    for (int i = 0; i < length; ++i) {
        // The vertical ruler reads the text backwards: 150 is placed as 0, then 5, then 1, with
        // the pen moving left each time.
        const int at = horizontal ? i : length - 1 - i;
        const int nextAt = horizontal ? at + 1 : at - 1;
        // The neighbour in writing direction, or 0 after the last character, which tells
        // AppendCharacter to leave the pen where it is.
        const int32_t next = i + 1 < length ? text[nextAt] : 0;
        pen = AppendCharacter(text[at], next, pen, vertices, horizontal);
    }
}

Vector2 RulerProcessor::AppendCharacter(int32_t character, int32_t next, Vector2 pen,
                                        std::vector<RenderContext::Vertex>& vertices, bool forward) const
{
    float s0 = 0.0f;
    float t0 = 0.0f;
    float s1 = 0.0f;
    float t1 = 0.0f;
    Vector2 low;
    Vector2 high;
    mFont->GetQuadForCharacter(kLabelPixels, 1.0f, character, s0, t0, s1, t1, low, high, pen);
    const Color& c = Color::BLACK;
    // Two triangles sharing the diagonal from lower left to upper right. The texture's t0 goes
    // with the upper edge and t1 with the lower.
    const RenderContext::Vertex corners[6] = {
        {low.x, low.y, s0, t1, c.r, c.g, c.b, c.a},   {low.x, high.y, s0, t0, c.r, c.g, c.b, c.a},
        {high.x, high.y, s1, t0, c.r, c.g, c.b, c.a}, {low.x, low.y, s0, t1, c.r, c.g, c.b, c.a},
        {high.x, high.y, s1, t0, c.r, c.g, c.b, c.a}, {high.x, low.y, s1, t1, c.r, c.g, c.b, c.a},
    };
    vertices.insert(vertices.end(), std::begin(corners), std::end(corners));
    if (next > 0) {
        const float advance = mFont->GetAdvanceForCharacter(kLabelPixels, character, next);
        pen.x += forward ? advance : -advance;
    }
    return pen;
}

void RulerProcessor::MakeGrid(const Handle<RenderContext>& context, const Project& project, const View& view)
{
    Region segments;
    const int64_t g = project.mGridUnits;
    Handle<Device> device = RootServices(GetPool()).Get<Device>();
    const Vector2 low = device->GetViewportBottomLeft();
    const Vector2 high = device->GetViewportTopRight();
    const Vector2 centre = device->GetViewportCenter();
    const bool centred = view.origin == Project::kOriginCenter;
    // No lines for no spacing, nor while they would lie under two pixels apart.
    if (g > 0 && double(g) * view.zoom >= kMinimumGridPixels) {
        for (const bool vertical : {true, false}) {
            const double stageSize = vertical ? project.mStageWidth : project.mStageHeight;
            // Line k of the axis is at base + k g for k in [lowest, highest].
            const double base = centred ? (vertical ? centre.x : centre.y) : 0.0;
            // Whole spacings that fit into half the stage: a centred stage of 800 with a spacing
            // of 100 gives 4, so the lines run from -4 to 4 around the centre.
            const int64_t half = int64_t(stageSize * 0.5 / double(g));
            const int64_t lowest = centred ? -half : 0;
            // Counted from 0 without centring: 800 / 100 + 1 - 1 = 8, so the lines stand at 0 to
            // 800, both edges included.
            const int64_t highest = centred ? half : int64_t(stageSize / double(g) + 1.0) - 1;
            const double windowLow = vertical ? view.windowLow.x : view.windowLow.y;
            const double windowHigh = vertical ? view.windowHigh.x : view.windowHigh.y;
            const double offset = vertical ? view.panOffset.x : view.panOffset.y;
            const double from = (StageValue(windowLow, offset, view.zoom) - base) / double(g);
            const double to = (StageValue(windowHigh, offset, view.zoom) - base) / double(g);
            // The stage's lines are cut down to those near the window. When the two ranges do not
            // meet, first exceeds last and the loop adds nothing.
            const int64_t first = std::max(lowest, int64_t(std::floor(from)));
            const int64_t last = std::min(highest, int64_t(std::ceil(to)));
            // The count is negative when the ranges do not meet, and turned into a size it would
            // be huge, hence the lower bound of 0.
            segments.points.reserve(segments.points.size() +
                                    size_t(std::clamp<int64_t>(last - first + 1, 0, kReservedMarks)) * 2);
            for (int64_t k = first; k <= last; ++k) {
                const double exact = base + double(k) * double(g);
                const float at = float(centred ? std::ceil(exact) : exact);
                // A vertical line keeps x and spans the viewport's height; a horizontal one keeps
                // y and spans its width.
                if (vertical) {
                    segments.points.push_back({at, low.y});
                    segments.points.push_back({at, high.y});
                } else {
                    segments.points.push_back({high.x, at});
                    segments.points.push_back({low.x, at});
                }
            }
        }
    }
    // Divided by the zoom so that a line stays one pixel wide on screen.
    const float halfWidth = 0.5f / view.zoom;
    const RenderContext::MeshRange range =
        EditorMesh::Rebuild(context, GetPieceID(kGrid), [&](int32_t& offset, int32_t& count) {
            return MeshUtils::CreateOrUpdateLines(context, segments, halfWidth, offset, count);
        });
    Settle(*context, mPieces[kGrid], range);
}

} // namespace KS
