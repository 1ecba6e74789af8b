/*
 * Turns outline components into command records, which travel through the render context as
 * meshes. For each entry, Process evaluates the settings, gathers the layers involved and sends
 * the main record on the lowest layer, then the shadow, then the remaining layers. The records of
 * one component share its unique id as their objectId, which ties them together.
 */
#include "components/OutlineProcessor.h"

#include <algorithm>
#include <cmath>

#include "components/OutlineComponent.h"
#include "core/RootServices.h"
#include "render/Mesh.h"
#include "render/RenderContext.h"

namespace KS {

namespace {

using C = OutlineComponent;

// Single bits of the object's flags, tested only under a player root.
constexpr uint64_t kIgnoreCameraPan = 2;
constexpr uint64_t kIgnoreCameraZoom = 4;

// A command carries its code in vertexOffset instead of a position in a vertex buffer.
Mesh Command(RenderCommands code, int32_t layer, uint64_t objectId)
{
    Mesh mesh;
    mesh.vertexOffset = code;
    mesh.vertexCount = 1;
    mesh.layer = layer;
    mesh.objectId = objectId;
    return mesh;
}

void CopyColor(const Color& colour, float* out)
{
    out[0] = colour.r;
    out[1] = colour.g;
    out[2] = colour.b;
    out[3] = colour.a;
}

} // namespace

const char* OutlineProcessor::GetName() const
{
    return "OutlineProcessor";
}

void OutlineProcessor::CollectChildLayers(const Handle<GameObject>& object, std::set<int32_t>& layers)
{
    if (!object.Valid()) {
        return;
    }
    // Depth first without recursion: the children of each object in child order.
    std::vector<Handle<GameObject>> pending(object->GetChildren().rbegin(), object->GetChildren().rend());
    // Children go onto the stack in reverse, so the first child is popped first: for children A
    // and B, B is pushed before A. A skipped child never pushes its own children, which leaves out
    // its whole subtree.
    while (!pending.empty()) {
        Handle<GameObject> child = pending.back();
        pending.pop_back();
        if (!child.Valid() || !child->GetEnabledFlag()) {
            continue;
        }
        layers.insert(child->GetLayer());
        pending.insert(pending.end(), child->GetChildren().rbegin(), child->GetChildren().rend());
    }
}

void OutlineProcessor::Process()
{
    const RootServices::Found root(GetPool());
    RenderContext* context = root.Get<RenderContext>();
    if (context == nullptr) {
        return;
    }
    const bool player = root.IsPlayer();
    for (int32_t index = 0; index < GetCount(); ++index) {
        Handle<GameObject> object = GetObjectAt(index);
        auto* outline = static_cast<C*>(GetComponentAt(index).Get());
        if (outline == nullptr || !object.Valid()) {
            continue;
        }
        const float width = outline->Evaluate(C::kWidth);
        // A width of 0 or less switches the outline off even when its flag is set.
        const bool outlineOn = width > 0.0f && outline->GetFlag(C::kOutline);
        const bool shadowOn = outline->GetFlag(C::kDropShadow);
        if (!object->GetEnabledFlag() || (!outlineOn && !shadowOn)) {
            continue;
        }
        // The set is sorted and starts with the object's own layer, so it is never empty and its
        // first element is the lowest layer.
        std::set<int32_t> layers{object->GetLayer()};
        if (outline->GetFlag(C::kIncludeChildren)) {
            CollectChildLayers(object, layers);
        }
        const int32_t lowest = *layers.begin();
        const uint64_t id = outline->GetUniqueID();

        Mesh record = Command(OUTLINE, lowest, id);
        // Carries the object's own layer, which can differ from the record's. With the object on 5
        // and a child on 3, the record goes to layer 3, textureId is 5, and layer 5 gets an
        // OUTLINE_LAYER record.
        record.textureId = object->GetLayer();
        CopyColor(outline->GetColor(C::kOutlineColor), record.tintColor);
        // The record is sent for a shadow alone too; width 0 then says there is no outline.
        record.uvOffsetScale[0] = outlineOn ? width : 0.0f;
        record.ignoreCameraZoom = player && (object->GetFlags() & kIgnoreCameraZoom) != 0;
        record.ignoreCameraPan = player && (object->GetFlags() & kIgnoreCameraPan) != 0;
        record.blendMode = 1;
        context->DrawMesh(record);

        if (shadowOn) {
            const float angle = outline->Evaluate(C::kAngle) * kDegreesToRadians;
            const float offset = outline->Evaluate(C::kOffset);
            Mesh shadow = Command(DROP_SHADOW, lowest, id);
            CopyColor(outline->GetColor(C::kShadowColor), shadow.tintColor);
            // Angle 0 points along positive y and 90 along positive x. The defaults, angle 135 and
            // offset 2, give about (1.41, -1.41).
            shadow.uvOffsetScale[0] = offset * std::sin(angle);
            shadow.uvOffsetScale[1] = offset * std::cos(angle);
            shadow.uvOffsetScale[2] = std::max(outline->Evaluate(C::kSoftness), 0.0f);
            context->DrawMesh(shadow);
        }
        for (int32_t layer : layers) {
            if (layer != lowest) {
                context->DrawMesh(Command(OUTLINE_LAYER, layer, id));
            }
        }
    }
}

} // namespace KS
