/*
 * Makes a sequence wait until a text box reports its current page complete. The target is kept as
 * a reference and resolved at each poll, so the wait itself remembers nothing between polls. The
 * archive and the editor cells both go through that one reference, which Init creates without a
 * target.
 */
#include "actions/WaitForText.h"

#include "actions/ActionArchive.h"
#include "components/TextComponent.h"
#include "core/Archive.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

const FieldInfo kFields[] = {
    {.id = 'TARG', .label = "Target text box", .type = FieldType::kObjectReference},
};

} // namespace

const ActionDescription WaitForText::sDescription(
    'ATWX', "Waits until the target text box has finished typing out the current page.", kFields);

void WaitForText::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
}

void WaitForText::Shutdown()
{
    mTarget.Clear();
    Action::Shutdown();
}

bool WaitForText::Complete() const
{
    Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    Handle<TextComponent> box = target.Valid() ? target->GetComponent<TextComponent>() : Handle<TextComponent>();
    // A missing object and an object without a text box both end up as an invalid handle, which
    // ends the wait; the page is asked about only when there is a box.
    return !box.Valid() || box->CurrentPageComplete();
}

int32_t WaitForText::Serialize(const Handle<Archive>& archive, int32_t parent, bool) const
{
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    if (entry >= 0) {
        ActionArchive::WriteObject(*archive, 'TARG', entry, mTarget);
    }
    return entry;
}

void WaitForText::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    // The old target is cleared before reading, so it cannot survive a load whose entry supplies
    // none.
    if (mTarget.Valid()) {
        mTarget->SetValue(0);
    }
    ActionArchive::ReadObject(*archive, 'TARG', entry, GetPool(), mTarget);
}

Handle<StringObject> WaitForText::GetSummary()
{
    return FormatSummary("Wait for %s to finish typing.", GetGameObjectReferenceName(mTarget));
}

void WaitForText::FillFields(FieldInstance* cells)
{
    cells[0].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
}

void WaitForText::ApplyFields(const FieldInstance* cells)
{
    SetGameObjectReferenceFromObjectID(mTarget, cells[0].value.objectID);
}

} // namespace KS
