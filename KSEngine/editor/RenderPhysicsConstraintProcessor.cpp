/*
 * Draws the joints of the current selection from two kinds of mesh: one circle shared by all pins,
 * kept under the processor's own id, and one line per constraint, kept under the constraint's id.
 * For each selected constraint, Process resolves both bodies, works out the anchors with Anchor,
 * and lets HasLine decide whether the second pin and the line are drawn. The line's vertices are
 * reused until the zoom, the anchors or the constraint's settings change. Shutdown discards the
 * circle.
 */
#include "editor/RenderPhysicsConstraintProcessor.h"

#include <vector>

#include "components/DiscardComponentMesh.h"
#include "components/PhysicsConstraintComponent.h"
#include "core/RootServices.h"
#include "editor/EditorMesh.h"
#include "editor/EditorOverlay.h"
#include "editor/SelectionManager.h"
#include "input/CameraManager.h"
#include "scene/GameObject.h"
#include "scene/ResolveGameObjectReference.h"

namespace KS {

namespace {

constexpr float kPinRadius = 10.0f;
constexpr int32_t kPinSegments = 36;
constexpr Color kPinColour{Color::VIOLET.r, Color::VIOLET.g, Color::VIOLET.b, 0.7f};
// Squared, so that lengths are compared without a root: pins up to 1 stage unit apart get no line.
constexpr float kNoLineDistanceSquared = 1.0f;
// Also squared: the sum of the anchors has to shift by about 0.32 stage units before the line is
// rebuilt.
constexpr float kMovedSumSquared = 0.1f;

// The body's position with its pin turned with it (pins are not scaled).
Vector2 Anchor(const GameObject& body, const PhysicsConstraintComponent& constraint,
               PhysicsConstraintComponent::Setting x, PhysicsConstraintComponent::Setting y)
{
    // Only the world position and rotation are used; the pin is rotated about the body's position
    // and then added to it, so an unrotated body at (100, 50) with pin (10, 0) gives (110, 50).
    const GameObject::WorldTransform world = body.GetWorldTransform();
    const int32_t pool = constraint.GetPool();
    const Vector2 pin{float(constraint.GetSetting(x).Get(pool)), float(constraint.GetSetting(y).Get(pool))};
    return world.position + pin.Rotated(world.rotation);
}

// Drawn with a line between the pins; the unnamed 2 and 6 as a distance.
bool HasLine(int32_t type)
{
    return type == PhysicsConstraintComponent::kDistance || type == 2 || type == 6;
}

} // namespace

const char* RenderPhysicsConstraintProcessor::GetName() const
{
    return "RenderPhysicsConstraintProcessor";
}

void RenderPhysicsConstraintProcessor::Process()
{
    const RootServices root(GetPool());
    Handle<RenderContext> context = root.Get<RenderContext>();
    Handle<SelectionManager> selection = root.Get<SelectionManager>();
    Handle<CameraManager> camera = root.Get<CameraManager>();
    if (!context.Valid() || !selection.Valid()) {
        return;
    }
    const float zoom = EditorOverlay::ZoomOf(camera);
    // Compared before the new value is stored. The member starts at 0, so the first frame at any
    // other zoom counts as zoomed.
    const bool zoomed = zoom != mZoom;
    mZoom = zoom;
    // Made when first needed: a scene without joints takes no vertices.
    const auto drawPin = [&](const Vector2& at) {
        RenderContext::MeshRange pin = context->GetMeshRange(GetUniqueID());
        if (pin.count <= 0) {
            pin = EditorMesh::Rebuild(context, GetUniqueID(), [&](int32_t& offset, int32_t& count) {
                return MeshUtils::CreateCircle(context, kPinRadius, kPinSegments, offset, count);
            });
        }
        // The circle is built around the origin and placed by its position here, so one mesh
        // serves all the pins. Its radius is in stage units and, unlike the line's width, is not
        // divided by the zoom.
        EditorMesh::Submit(*context, pin, EditorOverlay::kLayer, EditorOverlay::kAlpha, kPinColour, at, 0.0f,
                           Vector2::ONE);
    };
    const int32_t frame = RootServices::FrameNumberOf(GetPool());
    EditorOverlay::ForEachSelectedComponent<PhysicsConstraintComponent>(
        *selection, [&](const Handle<GameObject>& object, const Handle<PhysicsConstraintComponent>& constraint) {
            using Setting = PhysicsConstraintComponent::Setting;
            Handle<GameObject> a = ResolveGameObjectReference(object, constraint->GetBodyA());
            Handle<GameObject> b = ResolveGameObjectReference(object, constraint->GetBodyB());
            Vector2 anchorA;
            if (a.Valid()) {
                anchorA = Anchor(*a, *constraint, Setting::kPinAX, Setting::kPinAY);
                drawPin(anchorA);
            }
            // Joints without a line end here with body A's pin alone; body B's pin is drawn only
            // together with a line type.
            if (!b.Valid() || !HasLine(constraint->GetJointType())) {
                return;
            }
            const Vector2 anchorB = Anchor(*b, *constraint, Setting::kPinBX, Setting::kPinBY);
            const uint64_t id = constraint.GetUniqueID();
            RenderContext::MeshRange line = context->GetMeshRange(id);
            if ((anchorB - anchorA).LengthSquared() > kNoLineDistanceSquared) {
                const Vector2 sum = anchorA + anchorB;
                // Compared with the sum at the last build, not at the last frame, so a slow drift
                // adds up until it counts. With anchors (0, 0) and (10, 0), moving the second to
                // (10, 1) shifts the sum by 1, and 1 exceeds 0.1.
                const bool moved = (sum - constraint->GetLineEndpointSum()).LengthSquared() > kMovedSumSquared;
                if (zoomed || line.count <= 0 || moved ||
                    constraint->GetLastChangeFrame() > constraint->GetLineBuiltFrame()) {
                    // The ends are stage positions already, which is why the line is submitted at
                    // zero with no rotation, and why moved bodies need new vertices.
                    const Region ends{{anchorA, anchorB}};
                    line = EditorMesh::Rebuild(context, id, [&](int32_t& offset, int32_t& count) {
                        return MeshUtils::CreateOrUpdateSegmentedLine(context, ends, 1.0f / zoom, offset, count);
                    });
                    // Both values feed the tests above: the frame shows later setting changes, the
                    // sum later movement.
                    constraint->SetLineBuilt(frame, sum);
                }
            } else {
                // Clears just the local range, so nothing of the old line is submitted; the
                // constraint's build record stays as it was.
                line = {};
            }
            drawPin(anchorB);
            EditorMesh::Submit(*context, line, EditorOverlay::kLayer, EditorOverlay::kOpaque, Color::VIOLET,
                               Vector2::ZERO, 0.0f, Vector2::ONE);
        });
}

void RenderPhysicsConstraintProcessor::Shutdown()
{
    // The circle is held under this processor's id, so the processor itself is passed, ahead of
    // the base class's shutdown.
    DiscardComponentMesh(*this);
    ComponentProcessor::Shutdown();
}

} // namespace KS
