/*
 * Resolves a stored object reference and assigns the result to a channel in the action's pool. The
 * target is a monitored reference, resolved afresh at each run and each summary, while the channel
 * is a plain number that doubles as a reference value. Init creates the reference that loading
 * then writes into. The editor cells hold object IDs instead, so filling and applying them
 * translates both settings.
 */
#include "actions/SetCurrentObjectAction.h"

#include "actions/ActionArchive.h"
#include "actions/ObjectChannel.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/EngineUtilities.h"
#include "core/StringObject.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// The order is fixed by FillFields and ApplyFields: cell 0 is the channel, cell 1 the target.
const FieldInfo kFields[] = {
    {.id = 'CHAN', .label = "Channel", .type = FieldType::kChannelList},
    {.id = 'SETO', .label = "Target object", .type = FieldType::kObjectReference},
};

constexpr int32_t kCurrentObjectChannel = int32_t(GameObjectReference::kCurrentObject);

// The object must be valid; one without a name gives an empty string, so the summary's %s has text
// to print.
const char* NameOf(const Handle<GameObject>& object)
{
    return object->GetName().Valid() ? object->GetName()->CString() : "";
}

} // namespace

const ActionDescription SetCurrentObjectAction::sDescription('STCO', "Assigns an object to an object channel.",
                                                             kFields);

void SetCurrentObjectAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(0, GetPool());
    mChannel = kCurrentObjectChannel;
}

void SetCurrentObjectAction::Run()
{
    // An unresolved target is passed on rather than skipped, since that is what clears the
    // channel.
    ObjectChannel::Assign(GetPool(), mChannel, ResolveGameObjectReference(mTarget));
}

int32_t SetCurrentObjectAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    if (entry >= 0) {
        ActionArchive::WriteObject(*archive, kTargetTag, entry, mTarget);
        AddChildValue(*archive, 'CHAN', entry, mChannel);
    }
    return entry;
}

void SetCurrentObjectAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    if (mTarget.Valid()) {
        mTarget->SetValue(0);  // a missing child gives no object
    }
    ActionArchive::ReadObject(*archive, kTargetTag, entry, GetPool(), mTarget);
    // Set before reading, since a missing or short child leaves the value as it is.
    mChannel = kCurrentObjectChannel;
    ReadChildValue(*archive, 'CHAN', entry, mChannel);
}

Handle<StringObject> SetCurrentObjectAction::GetSummary()
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    if (mChannel == kCurrentObjectChannel) {
        return target.Valid() ? FormatSummary("Set current object to %s", NameOf(target))
                              : FormatSummary("Clear current object.");
    }
    // Widening through uint32_t avoids sign extension: a channel of -1 becomes 0xFFFFFFFF, not
    // 0xFFFFFFFFFFFFFFFF.
    const char* channel = GameObjectReference::GetReferenceValueName(uint64_t(uint32_t(mChannel)), GetPool());
    return target.Valid() ? FormatSummary("Assign %s to %s Channel", NameOf(target), channel)
                          : FormatSummary("Clear the %s channel.", channel);
}

void SetCurrentObjectAction::FillFields(FieldInstance* cells)
{
    cells[0].value.objectID = IndirectReferenceToObjectID(mChannel);
    cells[1].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
}

void SetCurrentObjectAction::ApplyFields(const FieldInstance* cells)
{
    mChannel = ObjectIDToIndirectReference(cells[0].value.objectID);
    SetGameObjectReferenceFromObjectID(mTarget, cells[1].value.objectID);
}

} // namespace KS
