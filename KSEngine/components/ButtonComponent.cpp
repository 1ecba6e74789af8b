/*
 * Switches a button between three scene objects, its idle, hover and down looks, and runs its
 * action on release. The looks are held as references and resolved in the current scene for each
 * hit test or state change, so no object handles are kept between calls. Init creates the
 * references and the action sequence, which loading and the editor then fill; SetIdle, SetHover
 * and SetDown drive the state through Show. The button stores no state of its own: whether it is
 * down is read from the enabled flag of the down look.
 */
#include "components/ButtonComponent.h"

#include "components/ComponentArchive.h"
#include "components/ComponentSequence.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// Field ids, which are also the tags of the stored references, in Look order.
constexpr uint32_t kLookTags[ButtonComponent::kLookCount] = {'IDLE', 'HOVR', 'DOWN'};
// Archive tag of the action. Its editor field has a separate id, so the two can't be used for each
// other.
constexpr int32_t kActionTag = 'ACTN';
// The action's cell comes straight after the looks, which lets the loops use a Look value as a
// cell index.
constexpr int32_t kActionCell = ButtonComponent::kLookCount;

// Rows must stay in Look order with the action last, matching the indices used by FillFields and
// ApplyFields.
const FieldInfo kFields[] = {
    {.id = kLookTags[ButtonComponent::kIdle], .label = "Idle Object", .type = FieldType::kObjectReference},
    {.id = kLookTags[ButtonComponent::kHover], .label = "Hover Object", .type = FieldType::kObjectReference},
    {.id = kLookTags[ButtonComponent::kDown], .label = "Down Object", .type = FieldType::kObjectReference},
    {.id = 'CLAT', .label = "Action", .type = FieldType::kActionObject},
};
const StructDescription kDescription{'BUTT', "Button", nullptr, kActionCell + 1, kFields};

} // namespace

Object* ButtonComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<ButtonComponent>(pool);
}

void ButtonComponent::Init()
{
    for (Handle<GameObjectReference>& look : mLooks) {
        // Each look gets its own reference object, initially pointing at nothing, for Deserialize
        // and ApplyFields to work on.
        look = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    }
    mAction = ComponentSequence::Create(GetPool());
}

void ButtonComponent::Shutdown()
{
    for (Handle<GameObjectReference>& look : mLooks) {
        look.Clear();
    }
    mAction.Clear();
    // The button lets go of its own handles before the base class shuts down.
    GameComponent::Shutdown();
}

const StructDescription* ButtonComponent::Describe() const
{
    return &kDescription;
}

FieldInstance* ButtonComponent::GetInfo(bool copy)
{
    FieldInstance* cells = GameComponent::GetInfo(copy);
    // The base class can return null, in which case there are no cells to mark.
    if (cells != nullptr) {
        for (int32_t look = 0; look < kLookCount; ++look) {
            cells[look].pickerKind = kLookPickerBehaviour;
        }
    }
    return cells;
}

int32_t ButtonComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    const int32_t entry = AddMarkerEntry(archive, parent);
    if (entry < 0) {
        return entry;
    }
    // Looks and action are stored under their own tags, the same ones Deserialize asks for; a
    // changed tag would cut off saved buttons.
    for (int32_t look = 0; look < kLookCount; ++look) {
        AddChildObjectReference(*archive, int32_t(kLookTags[look]), entry, mLooks[look]);
    }
    ComponentSequence::WriteUnderMarker(archive, kActionTag, entry, mAction, exportFlag);
    return entry;
}

void ButtonComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    for (int32_t look = 0; look < kLookCount; ++look) {
        ReadChildObjectReference(*archive, int32_t(kLookTags[look]), entry, mLooks[look]);
    }
    ComponentSequence::ReadUnderMarker(archive, kActionTag, entry, mAction);
}

Handle<GameObject> ButtonComponent::ResolveLook(Look look) const
{
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(RootServices(GetPool()));
    // Without a current scene the handle is null, which callers treat as a look that isn't there.
    return scene.Valid() ? scene->FindObjectByReference(mLooks[look]) : Handle<GameObject>();
}

bool ButtonComponent::InBounds(float x, float y) const
{
    for (int32_t look = 0; look < kLookCount; ++look) {
        Handle<GameObject> object = ResolveLook(Look(look));
        // The hit area is the union of the looks: a point inside any one of them counts, whichever
        // look is showing.
        if (object.Valid() && object->PointInBounds({x, y})) {
            return true;
        }
    }
    return false;
}

void ButtonComponent::Show(Look shown) const
{
    for (int32_t look = 0; look < kLookCount; ++look) {
        Handle<GameObject> object = ResolveLook(Look(look));
        if (object.Valid()) {
            // Enables the chosen look and disables the others in one pass; looks that don't
            // resolve are skipped.
            object->SetEnabledFlag(look == shown);
        }
    }
}

void ButtonComponent::SetIdle(const Handle<GameObject>& button)
{
    (void)button;
    Show(kIdle);
}

void ButtonComponent::SetDown(const Handle<GameObject>& button)
{
    (void)button;
    Show(kDown);
}

void ButtonComponent::SetHover(const Handle<GameObject>& button)
{
    // Down to hover is the release over the button; a down look hidden meanwhile runs nothing.
    Handle<GameObject> down = ResolveLook(kDown);
    // Must be tested before Show, which disables the down look and with it the only sign that the
    // button was pressed. Coming from idle, the down look is disabled, so merely moving over the
    // button doesn't run the action.
    if (down.Valid() && down->GetEnabled()) {
        ComponentSequence::Run(mAction, "Button", button, kDebugTagHover);
    }
    Show(kHover);
}

void ButtonComponent::FillFields(FieldInstance* cells)
{
    for (int32_t look = 0; look < kLookCount; ++look) {
        cells[look].value.objectID = GetObjectIDFromReference(mLooks[look], GetPool());
    }
    cells[kActionCell].value.id = ComponentSequence::CellValue(mAction);
}

void ButtonComponent::ApplyFields(const FieldInstance* cells)
{
    // Only the looks are copied back. The action cell is not read here, so mAction stays the
    // sequence it was.
    for (int32_t look = 0; look < kLookCount; ++look) {
        SetGameObjectReferenceFromObjectID(mLooks[look], cells[look].value.objectID);
    }
}

} // namespace KS
