#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/RootServices.h"
#include "render/Mesh.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

class RenderContext;

// Draws the root's screen fade as one stage-sized quad above every scene
// layer, in screen space. It serves no component type: every scene has one.
class FadeScreenProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, -1> {
public:
    // The quad's record as it stands before its first frame.
    void Init() override;
    void Process() override;
    const char* GetName() const override;

    // The record drawn last, kept from frame to frame.
    const Mesh& GetRecord() const { return mRecord; }

    // Far above every layer a scene uses.
    static constexpr int32_t kLayer = 2100000000;

private:
    // Builds the quad again after the window changed size, or when the
    // context forgot it (a reset).
    void UpdateQuad(const RootServices::Found& root, const Handle<RenderContext>& context);

    Mesh mRecord;
    Handle<Object> mShownMask;     // the image the quad samples: a mask, or the white image
    int32_t mQuadBuiltFrame = -1;  // frame number of the last rebuild
};

} // namespace KS
