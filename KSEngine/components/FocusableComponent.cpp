/*
 * Stores what the focus movement needs on an object: links to its neighbours and the sequences run
 * on gaining and losing the focus. The links are kept as persistent identifiers, which are what
 * the archive stores, while the inspector works with runtime unique ids. FillFields and
 * ApplyFields translate between the two, with 0 for no link on the stored side and -1 in the
 * cells.
 */
#include "components/FocusableComponent.h"

#include "components/ComponentArchive.h"
#include "components/ComponentSequence.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

using F = FocusableComponent;

// Stored tags, in Neighbour order; the inspector lists them next, previous, up, down, left, right too.
constexpr uint32_t kNeighbourTags[F::kNeighbourCount] = {'NFOC', 'PFOC', 'UFOC', 'DFOC', 'LFOC', 'RFOC'};

constexpr int32_t kAcquiredTag = 'FACQ';
constexpr int32_t kLostTag = 'FLST';
// The two sequence cells come first, then the neighbours in Neighbour order.
constexpr int32_t kFirstNeighbourCell = 2;

// The row order is a contract with FillFields, ApplyFields and GetInfo, which address cells by
// position: rows 0 and 1 are the sequences, and a neighbour sits at 2 plus its enum value. Moving
// a row without them would show or store links under the wrong label.
const FieldInfo kFields[] = {
    {.id = uint32_t(kAcquiredTag), .label = "Focus Acquired Action", .type = FieldType::kActionObject},
    {.id = uint32_t(kLostTag), .label = "Focus Lost Action", .type = FieldType::kActionObject},
    {.id = kNeighbourTags[F::kNext], .label = "Next Object", .type = FieldType::kObjectReference},
    {.id = kNeighbourTags[F::kPrevious], .label = "Previous Object", .type = FieldType::kObjectReference},
    {.id = kNeighbourTags[F::kUp], .label = "Object Up", .type = FieldType::kObjectReference},
    {.id = kNeighbourTags[F::kDown], .label = "Object Down", .type = FieldType::kObjectReference},
    {.id = kNeighbourTags[F::kLeft], .label = "Object Left", .type = FieldType::kObjectReference},
    {.id = kNeighbourTags[F::kRight], .label = "Object Right", .type = FieldType::kObjectReference},
};
const StructDescription kDescription{'FOCS', "Focusable", nullptr, kFirstNeighbourCell + F::kNeighbourCount,
                                     kFields};

// The persistent identifier of the game object with this unique id; 0 when it names no live one.
uint64_t IdentifierOfObjectID(int64_t objectID)
{
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    // Cells use -1 for no object, so the sign is tested before the cast, which would turn -1 into
    // a huge unsigned id.
    Object* object = objectID > 0 ? tracker->AcquireObject(uint64_t(objectID)) : nullptr;
    if (object == nullptr) {
        return 0;
    }
    // The handle takes its own reference before the acquired one is given back; in the other order
    // the object could be destroyed in between.
    Handle<Object> held(object);
    object->ReleaseReference();
    // The id may belong to an object of another kind, which yields 0 like a dead one.
    const auto* gameObject = dynamic_cast<const GameObject*>(object);
    return gameObject != nullptr ? gameObject->GetIdentifier() : 0;
}

} // namespace

Object* FocusableComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<FocusableComponent>(pool);
}

void FocusableComponent::Init()
{
    mAcquiredActions = ComponentSequence::Create(GetPool());
    mLostActions = ComponentSequence::Create(GetPool());
    for (uint64_t& neighbour : mNeighbours) {
        neighbour = 0;
    }
}

void FocusableComponent::Shutdown()
{
    mAcquiredActions.Clear();
    mLostActions.Clear();
    GameComponent::Shutdown();
}

const StructDescription* FocusableComponent::Describe() const
{
    return &kDescription;
}

FieldInstance* FocusableComponent::GetInfo(bool copy)
{
    FieldInstance* cells = GameComponent::GetInfo(copy);
    if (cells != nullptr) {
        for (int32_t neighbour = 0; neighbour < kNeighbourCount; ++neighbour) {
            cells[kFirstNeighbourCell + neighbour].pickerKind = kNeighbourPickerBehaviour;
        }
    }
    return cells;
}

int32_t FocusableComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    const int32_t entry = AddMarkerEntry(archive, parent);
    // A negative entry means there is no marker to write under, so it goes back to the caller
    // before any child is added.
    if (entry < 0) {
        return entry;
    }
    for (int32_t neighbour = 0; neighbour < kNeighbourCount; ++neighbour) {
        AddChildValue(*archive, int32_t(kNeighbourTags[neighbour]), entry, mNeighbours[neighbour]);
    }
    ComponentSequence::WriteUnderMarker(archive, kAcquiredTag, entry, mAcquiredActions, exportFlag);
    ComponentSequence::WriteUnderMarker(archive, kLostTag, entry, mLostActions, exportFlag);
    return entry;
}

void FocusableComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    for (int32_t neighbour = 0; neighbour < kNeighbourCount; ++neighbour) {
        // Cleared first, so that a link from before the load does not survive when the entry lacks
        // this tag.
        mNeighbours[neighbour] = 0;
        ReadChildValue(*archive, int32_t(kNeighbourTags[neighbour]), entry, mNeighbours[neighbour]);
    }
    ComponentSequence::ReadUnderMarker(archive, kAcquiredTag, entry, mAcquiredActions);
    ComponentSequence::ReadUnderMarker(archive, kLostTag, entry, mLostActions);
}

void FocusableComponent::FillFields(FieldInstance* cells)
{
    cells[0].value.id = ComponentSequence::CellValue(mAcquiredActions);
    cells[1].value.id = ComponentSequence::CellValue(mLostActions);
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(RootServices(GetPool()));
    for (int32_t neighbour = 0; neighbour < kNeighbourCount; ++neighbour) {
        // The identifier is looked up in the current scene; with no scene, or no match, the cell
        // shows -1.
        Handle<GameObject> object =
            scene.Valid() ? scene->FindObjectByIdentifier(mNeighbours[neighbour]) : Handle<GameObject>();
        cells[kFirstNeighbourCell + neighbour].value.objectID = object.Valid() ? int64_t(object.GetUniqueID()) : -1;
    }
}

void FocusableComponent::ApplyFields(const FieldInstance* cells)
{
    // The two sequence cells are not read back here; only the links change. A cell of -1 comes out
    // as 0, which clears that link.
    for (int32_t neighbour = 0; neighbour < kNeighbourCount; ++neighbour) {
        mNeighbours[neighbour] = IdentifierOfObjectID(cells[kFirstNeighbourCell + neighbour].value.objectID);
    }
}

} // namespace KS
