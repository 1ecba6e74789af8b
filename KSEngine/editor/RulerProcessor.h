#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/StringObject.h"
#include "core/Vector2.h"
#include "render/Mesh.h"
#include "render/RenderContext.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

class CameraManager;
class FontAsset;
class Project;

// Draws the stage furniture every frame: the game viewport's outline, and
// when the project shows them, rulers along the window's top and left edges
// and a grid over the viewport. Only what falls inside the window is built,
// whatever the stage size, the units or the zoom, and every piece gives its
// registration back when the processor goes. Serves no component type.
class RulerProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 0> {
public:
    static constexpr float kThickness = 25.0f;
    // Finer ruler units would make the tick steps zero; the project keeps what it stores.
    static constexpr int32_t kMinimumRulerUnits = 10;
    static constexpr int32_t kLabelPixels = 11;
    static constexpr int32_t kGridLayer = 2100000001;
    static constexpr int32_t kOutlineLayer = 2100000002;
    static constexpr int32_t kBackgroundLayer = 2100000006;
    static constexpr int32_t kTickLayer = 2100000008;
    static constexpr int32_t kLabelLayer = 2100000012;

    enum PieceIndex : int32_t {
        kHorizontalBackground,
        kVerticalBackground,
        kHorizontalTicks,
        kVerticalTicks,
        kHorizontalLabels,
        kVerticalLabels,
        kGrid,
        kOutline,
        kPieceCount
    };

    void Init() override;
    // Gives every piece's registration back to the render context.
    void Shutdown() override;
    void Process() override;
    const char* GetName() const override;

    const Mesh& GetPiece(int32_t index) const { return mPieces[size_t(index)].record; }
    uint64_t GetPieceID(int32_t index) const { return mPieces[size_t(index)].identity.GetUniqueID(); }
    // The ruler units drawn with: at least kMinimumRulerUnits.
    static int32_t DrawnRulerUnits(int32_t units) { return units < kMinimumRulerUnits ? kMinimumRulerUnits : units; }

private:
    struct Piece {
        Mesh record;
        Handle<StringObject> identity;  // its unique id keys the registration
    };
    // The window and camera as this frame sees them.
    struct View {
        Vector2 windowLow;   // bottom left, window space
        Vector2 windowHigh;  // top right
        float zoom = 1.0f;
        Vector2 panOffset;   // the stage point at the window origin
        int32_t origin = 0;
    };
    struct BuiltFor {
        Vector2 window;
        Vector2 pan;
        Vector2 stage;
        float zoom = 0.0f;
        int32_t origin = -1;
        int32_t gridUnits = 0;
        int32_t rulerUnits = 0;
    };

    void Draw(RenderContext& context, Piece& piece) const { context.DrawMesh(piece.record); }
    // Takes the range built and the white image's texture.
    void Settle(RenderContext& context, Piece& piece, const RenderContext::MeshRange& range) const;
    void MakeViewportOutline(const Handle<RenderContext>& context, const View& view);
    void MakeRulerBackground(const Handle<RenderContext>& context, Piece& piece, float width, float height);
    void MakeRulerTicks(const Handle<RenderContext>& context, bool horizontal, int32_t rulerUnits, const View& view);
    void MakeRulerUnits(const Handle<RenderContext>& context, bool horizontal, int32_t rulerUnits, const View& view);
    void MakeGrid(const Handle<RenderContext>& context, const Project& project, const View& view);
    // The window point of the ruler that shows the stage value, on its inner edge.
    static Vector2 CalculateRulerPosition(bool horizontal, int64_t value, const View& view);
    static bool IsOnScreen(const Vector2& point, const View& view);
    // First and last multiples of step whose window position along the ruler is inside the window.
    static bool VisibleMultiples(bool horizontal, int64_t step, const View& view, int64_t& first, int64_t& last);
    void AddTickLabel(bool horizontal, int64_t value, const View& view, std::vector<RenderContext::Vertex>& vertices) const;
    Vector2 AppendCharacter(int32_t character, int32_t next, Vector2 pen, std::vector<RenderContext::Vertex>& vertices,
                            bool forward) const;
    void DiscardRulersAndGrid(RenderContext& context);

    std::array<Piece, kPieceCount> mPieces;
    Handle<FontAsset> mFont;  // the editor font, its digits rendered once
    BuiltFor mBuilt;
    Vector2 mOutlineStage{-1.0f, -1.0f};
    float mOutlineZoom = 0.0f;
    int32_t mOutlineOrigin = -1;
    Vector2 mBackgroundWindow;
};

} // namespace KS
