#pragma once

#include "core/Handle.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

class GameObject;
class PathComponent;
class RenderContext;

// Draws the paths of a scene as line meshes: every path in the editor (a
// hairline unless it is drawn), only drawn paths in a game, plus the outlines
// of the editor's control-point handles. A mesh is rebuilt only when its
// vertices would change: the points, the object's scale, or the zoom that
// hairlines depend on; otherwise a path costs one draw record a frame.
class RenderPathProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'PTHC'> {
public:
    RenderPathProcessor() : FixedPhaseProcessor(kIdleWithoutEntries) {}
    // Samples along a path's line: t from 0 in steps of this while below 1.
    static constexpr float kSampleStep = 0.01f;

    void Process() override;
    const char* GetName() const override;

private:
    // What one frame's draws share.
    struct Frame {
        Handle<RenderContext> context;
        int32_t number = 0;
        float zoom = 1.0f;  // positive: a hairline is 1 / zoom wide
        bool zoomChanged = false;
        bool editor = false;
        int32_t whiteTexture = 0;
    };

    void DrawPath(const Frame& frame, const GameObject& object, PathComponent& path) const;
    void DrawHandle(const Frame& frame, const GameObject& object, PathComponent& path) const;

    float mPreviousZoom = 0.0f;  // the camera's zoom in the last frame
};

} // namespace KS
