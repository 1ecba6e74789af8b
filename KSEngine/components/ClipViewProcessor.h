#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

class ClipViewComponent;
class GameObject;
class RenderContext;

// Draws the clipped views of a scene, after everything else of the drawing
// phase. Each view keeps a textured mesh of its object's bounds polygon (with
// a fading band when feathered) in the render context, rebuilt only when the
// bounds or the feather change, and appends two command records per frame:
// a capture of the area around the focal point and a draw of that capture
// through the mesh. The render system carries both out.
class ClipViewProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'CLPV', 1000> {
public:
    ClipViewProcessor() : FixedPhaseProcessor(kIdleWithoutEntries) {}
    const char* GetName() const override;
    void Process() override;

    // The view's mesh, rebuilt when needed; its offset and count in the render context.
    static void UpdateMesh(RenderContext& context, ClipViewComponent& view, const GameObject& object, int32_t frame,
                           int32_t& offset, int32_t& count);
};

} // namespace KS
