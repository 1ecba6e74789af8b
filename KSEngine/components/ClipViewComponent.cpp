/*
 * Holds the settings of a clipped view and moves them between three forms: members, archive
 * children and editor cells. Two free functions serve the processors: ResolveFocalPoint turns the
 * stored reference into a usable object, and RemapWorldPointToFocal carries a point over the view
 * to the area around that object. The component also remembers when its mesh was last built, but
 * that state is neither saved nor shown in the editor.
 */
#include "components/ClipViewComponent.h"

#include "components/ComponentArchive.h"
#include "components/WorldPivotPoint.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"
#include "core/StructDescription.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"

namespace KS {

namespace {

// The position in this table is the cell index: 0 focal point, 1 feather, 2 pass-through. GetInfo,
// FillFields and ApplyFields use those indices directly, so a reordering or insertion has to be
// matched there and in the count given to sDescription.
constexpr FieldInfo kFields[] = {
    {.id = 'CFOC', .label = "Focal point", .type = FieldType::kObjectReference},
    {.id = 'CFTH', .label = "Feather", .type = FieldType::kFloat},
    {.id = 'CPCT', .label = "Pass clicks through", .type = FieldType::kBoolean},
};
const StructDescription sDescription{'CLPV', "Clipped View",
                                     "Draws objects under the focal point into a region defined by this object.", 3,
                                     kFields};

} // namespace

Object* ClipViewComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<ClipViewComponent>(pool);
}

void ClipViewComponent::Init()
{
    // Created even while it names nothing, because Deserialize only writes into an existing
    // reference.
    mFocalPoint = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mFocalPointKind = 0;
    mFeather = 0.0f;
    mPassClicksThrough = false;
    // A feather is never negative, so -1 differs from every real one and the first UpdateMesh is
    // sure to build.
    mBuiltFeather = -1.0f;
    mBuiltFrame = -1;
}

void ClipViewComponent::Shutdown()
{
    mFocalPoint.Clear();
    GameComponent::Shutdown();
}

const StructDescription* ClipViewComponent::Describe() const
{
    return &sDescription;
}

int32_t ClipViewComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    const int32_t entry = GameComponent::Serialize(archive, parent, exportFlag);
    // A negative entry is handed back before any child is added, as there is nothing to attach
    // children to.
    if (entry < 0) {
        return entry;
    }
    Archive& a = *archive;
    AddChildValue(a, 'CFOC', entry, mFocalPoint.Valid() ? mFocalPoint->GetValue() : uint64_t(0));
    AddChildValue(a, 'CFCT', entry, mFocalPointKind);
    AddChildValue(a, 'CFTH', entry, mFeather);
    AddChildFlag(a, 'CPCT', entry, mPassClicksThrough);
    return entry;
}

void ClipViewComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    const Archive& a = *archive;
    // Starting from kNone means a missing child clears a focal point set earlier instead of
    // keeping it.
    uint64_t focal = GameObjectReference::kNone;
    ReadChildValue(a, 'CFOC', entry, focal);
    // Written into the monitored reference, so the monitor keeps following it.
    if (mFocalPoint.Valid()) {
        mFocalPoint->SetValue(focal);
    }
    mFocalPointKind = 0;
    ReadChildValue(a, 'CFCT', entry, mFocalPointKind);
    float feather = 0.0f;
    ReadChildValue(a, 'CFTH', entry, feather);
    // Goes through the setter so that a stored negative or NaN feather becomes 0.
    SetFeather(feather);
    mPassClicksThrough = ReadChildFlag(a, 'CPCT', entry, false);
}

FieldInstance* ClipViewComponent::GetInfo(bool copy)
{
    FieldInstance* cells = GameComponent::GetInfo(copy);
    if (cells != nullptr) {
        cells[0].pickerKind = kFocalPickerBehaviour;
    }
    return cells;
}

void ClipViewComponent::FillFields(FieldInstance* cells)
{
    cells[0].value.objectID = GetObjectIDFromReference(mFocalPoint, GetPool());
    // The kind has no cell of its own; it travels in the focal cell's nameFlag and comes back the
    // same way in ApplyFields.
    cells[0].nameFlag = uint32_t(mFocalPointKind);
    cells[1].value.floatValue = mFeather;
    cells[2].value.boolValue = mPassClicksThrough ? 1 : 0;
}

void ClipViewComponent::ApplyFields(const FieldInstance* cells)
{
    // The reference and its kind change only when their cell is marked modified, so an edit to
    // another field leaves them alone. Feather and flag are copied every time.
    if (cells[0].modified != 0) {
        mFocalPointKind = int32_t(cells[0].nameFlag);
        SetGameObjectReferenceFromObjectID(mFocalPoint, cells[0].value.objectID);
    }
    SetFeather(cells[1].value.floatValue);
    mPassClicksThrough = cells[2].value.boolValue != 0;
}

Handle<GameObject> ResolveFocalPoint(const Handle<ClipViewComponent>& component, const Handle<Scene>& scene)
{
    if (!component.Valid() || !scene.Valid() || !component->GetFocalPoint().Valid()) {
        return Handle<GameObject>();
    }
    Handle<GameObject> focal = scene->FindObjectByReference(component->GetFocalPoint());
    // A disabled focal object counts as none: the input processor then ignores the view, and the
    // drawing processor captures around the view itself.
    return focal.Valid() && focal->GetEnabled() ? focal : Handle<GameObject>();
}

Vector2 RemapWorldPointToFocal(const Handle<GameObject>& clip, const Handle<GameObject>& focal,
                               const Vector2& point)
{
    if (!clip.Valid() || !focal.Valid()) {
        return point;
    }
    Vector2 minimum;
    Vector2 maximum;
    clip->GetBounds().GetExtents(minimum, maximum);
    const Vector2 extent = maximum - minimum;
    const GameObject::WorldTransform world = clip->GetWorldTransform();
    // Back into the view's unrotated, unscaled frame: its local polygon coordinates.
    const Vector2 local =
        (point - WorldPivotPoint(*clip)).Rotated(360.0f - world.rotation).DividedWhereNonZero(world.scale);
    // Position within the bounds as a fraction from the centre, -0.5 to 0.5 inside them. With x
    // bounds -50 to 50, a local x of 25 gives 75 / 100 - 0.5 = 0.25; at a world width of 200 that
    // is 50 right of the focal object.
    const Vector2 t{extent.x > 0.0f ? (local.x - minimum.x) / extent.x - 0.5f : 0.0f,
                    extent.y > 0.0f ? (local.y - minimum.y) / extent.y - 0.5f : 0.0f};
    // Has to match the capture size in ClipViewProcessor::Process, or clicks would land beside
    // what the picture shows.
    const Vector2 size = clip->LocalToWorldSpace(clip->GetBounds()).GetSize();
    return focal->GetPosition() + size.Scaled(t);
}

} // namespace KS
