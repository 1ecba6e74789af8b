/*
 * Sends each enabled effect layer to the render context as a mesh record that carries a command
 * instead of geometry. Process places the record with the object's transform and layer, and
 * FillParameters then packs the effect's values into the record's uvOffsetScale and, where four
 * slots are too few, its scale. The noise time is kept in the processor from one frame to the
 * next, as the components do not store it.
 */
#include "components/RenderEffectProcessor.h"

#include "components/RenderEffectComponent.h"
#include "core/RootServices.h"
#include "render/Mesh.h"
#include "render/RenderContext.h"

namespace KS {

namespace {

using C = RenderEffectComponent;

// The command of each effect index; the sphere's code is not -12.
constexpr RenderCommands kCodes[C::kEffectCount] = {RenderCommands(0),
                                                     BLOOM,
                                                     BLUR,
                                                     NOISE,
                                                     COLOR_CONTROL,
                                                     COLOR_DESATURATE,
                                                     COLOR_SEPIA,
                                                     COLOR_FILMIC,
                                                     COLOR_CHROMATIC_ABERRATION,
                                                     VHS,
                                                     PIXELATE,
                                                     DISTORT_WAVE,
                                                     DISTORT_SPHERE};

float OnOff(bool on)
{
    return on ? 1.0f : 0.0f;
}

// The effect's parameters in uvOffsetScale and, for two effects, the scale.
void FillParameters(const C& c, float noiseTime, Mesh& mesh)
{
    // Slots an effect does not set keep these values: Blur sends its amount, 0, 1, 1. Sepia and
    // Filmic have no parameters and send all four unchanged.
    float p[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    switch (c.GetEffect()) {
    case C::kBloom:
        p[0] = c.Evaluate(C::kIntensity);
        p[1] = c.Evaluate(C::kThreshold);
        break;
    case C::kBlur: p[0] = c.Evaluate(C::kBlurAmount); break;
    case C::kNoise:
        p[0] = c.Evaluate(C::kNoiseAlpha);
        p[1] = OnOff(c.GetFlag(C::kBlackAndWhite));
        p[2] = float(c.GetBlending());
        p[3] = noiseTime;
        break;
    case C::kColorControl:
        p[0] = c.Evaluate(C::kHue);
        p[1] = c.Evaluate(C::kColorSaturation);
        p[2] = c.Evaluate(C::kValue);
        // Colour control has five values, so the last two replace the object's scale in the
        // record.
        mesh.scaleX = c.Evaluate(C::kBrightness);
        mesh.scaleY = c.Evaluate(C::kContrast);
        break;
    case C::kDesaturate:
        p[0] = c.Evaluate(C::kDesaturation);
        p[1] = OnOff(c.GetFlag(C::kApplyThreshold));
        p[2] = c.Evaluate(C::kDesaturateThreshold);
        break;
    case C::kChromaticAberration:
        // The setting runs from -100 to 100 and is sent as -1 to 1. An offset of 50 gives 0.5 here
        // and -0.5 in the opposite slot below.
        p[0] = c.Evaluate(C::kHorizontalOffset) / 100.0f;
        p[1] = c.Evaluate(C::kVerticalOffset) / 100.0f;
        p[2] = -p[0];
        p[3] = -p[1];
        break;
    case C::kVHS:
        p[0] = c.Evaluate(C::kNoiseBoost);
        p[1] = c.Evaluate(C::kTrackingError);
        p[2] = c.Evaluate(C::kVignetteFlicker);
        p[3] = OnOff(c.GetFlag(C::kVignette));
        // VHS has six values; its last two flags take the place of the object's scale.
        mesh.scaleX = OnOff(c.GetFlag(C::kScreenDistortion));
        mesh.scaleY = OnOff(c.GetFlag(C::kScanLines));
        break;
    case C::kPixelate: p[0] = c.Evaluate(C::kGranularity); break;
    case C::kWave:
        p[0] = c.Evaluate(C::kWaveStrength);
        p[1] = c.Evaluate(C::kWaveFrequency);
        p[2] = c.Evaluate(C::kWaveSpeed);
        break;
    case C::kSphere:
        p[0] = c.Evaluate(C::kSphereAmount);
        // Mode 1, pull in, sends 1; any other mode sends 0.
        p[1] = OnOff(c.GetSphereMode() == 1);
        break;
    default: break;
    }
    for (int i = 0; i < 4; ++i) {
        mesh.uvOffsetScale[i] = p[i];
    }
}

} // namespace

// Starting from 0, the first noise pattern holds until the clock has passed that layer's Delay.
void RenderEffectProcessor::Init()
{
    mNoiseTime = 0.0f;
}

const char* RenderEffectProcessor::GetName() const
{
    return "RenderEffectProcessor";
}

void RenderEffectProcessor::Process()
{
    RenderContext* context = RootServices::Find<RenderContext>(GetPool());
    if (context == nullptr) {
        return;
    }
    for (int32_t index = 0; index < GetCount(); ++index) {
        Handle<GameObject> object = GetObjectAt(index);
        // The cast is unchecked and relies on this processor's list holding
        // RenderEffectComponents.
        auto* effect = static_cast<C*>(GetComponentAt(index).Get());
        // An index outside the table (only a damaged file holds one) has no command.
        if (effect == nullptr || !object.Valid() || !object->GetEnabledFlag() || effect->GetEffect() <= C::kNone ||
            effect->GetEffect() >= C::kEffectCount) {
            continue;
        }
        const GameObject::WorldTransform world = object->GetWorldTransform();
        // The offset is scaled, then rotated, then added to the position. Without rotation,
        // position (10, 5), offset (1, 0) and scale 2 give (12, 5).
        const Vector2 pivot = world.position + object->GetPivotOffset().Scaled(world.scale).Rotated(world.rotation);
        Mesh mesh;
        // The vertex offset holds the command code here. The range test above keeps the index
        // inside kCodes.
        mesh.vertexOffset = kCodes[effect->GetEffect()];
        mesh.vertexCount = 1;
        mesh.x = pivot.x;
        mesh.y = pivot.y;
        mesh.scaleX = world.scale.x;
        mesh.scaleY = world.scale.y;
        mesh.layer = object->GetLayer();
        mesh.rotation = world.rotation;
        mesh.tintColor[3] = 1.0f;
        mesh.blendMode = 1;
        if (effect->GetEffect() == C::kNoise) {
            // One time serves all noise layers of this processor, so a layer that moves it on does
            // so for the layers after it as well.
            mNoiseTime = effect->GetNoiseTime(mNoiseTime);
        }
        // Must follow the scale assignments above, because colour control and VHS overwrite the
        // scale with parameters.
        FillParameters(*effect, mNoiseTime, mesh);
        context->DrawMesh(mesh);
    }
}

} // namespace KS
