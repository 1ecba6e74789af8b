#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

class GameObject;
class RenderContext;
class RenderImageComponent;

// Draws the image components of a scene: keeps each object's bounds in step
// with its image's size, rebuilds an image's vertices only when something
// that shapes them changed, and draws one record per visible image.
class RenderImageProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'RDIM'> {
public:
    // Upright rectangles closer than this to axis-aligned take one quad.
    static constexpr float kUprightTolerance = 1e-5f;
    static constexpr int32_t kSkewedSubdivisions = 8;

    void Process() override;
    const char* GetName() const override;

private:
    // Writes the image's vertices and registers them; returns the offset.
    static int32_t RebuildVertices(RenderContext& context, const Handle<RenderContext>& contextHandle,
                                   RenderImageComponent& image, const GameObject& object, int32_t offset);
};

} // namespace KS
