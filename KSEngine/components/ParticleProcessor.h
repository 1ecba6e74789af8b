#pragma once

#include <cstdint>
#include <set>

#include "core/Handle.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

class GameObject;
class ParticleComponent;
class RenderContext;

// Simulates and draws the particle emitters of a scene. Each emitter keeps a
// block of Max Particles vertices in the render context, in which it writes
// one instance record per live particle, and costs one PARTICLES command
// record per frame. In the editor only the emitters of selected objects (and
// those that follow them) play; the others are held paused and shown frozen.
class ParticleProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'PART'> {
public:
    const char* GetName() const override;
    void Process() override;

    // Rebuilds the preview set when the editor's selection changed.
    void UpdateEditorPreview();
    // The first vertex of the emitter's block, taken or resized as needed.
    static int32_t ReserveInstanceBlock(const Handle<RenderContext>& context,
                                        const Handle<ParticleComponent>& emitter);
    static void SubmitParticles(const Handle<RenderContext>& context, const Handle<ParticleComponent>& emitter,
                                const Handle<GameObject>& object, int32_t firstVertex, bool player);

    const std::set<uint64_t>& GetPreviewSet() const { return mPreviewSet; }

private:
    std::set<uint64_t> mPreviewSet;      // persistent identifiers of the objects whose emitters play
    uint64_t mLastSelectionSignature = 0;
};

} // namespace KS
