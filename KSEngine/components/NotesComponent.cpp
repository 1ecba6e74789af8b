/*
 * Connects a DesignerNote to the component interface: one multiline field describes it, and the
 * note is written below the component's marker entry and read back from there.
 */
#include "components/NotesComponent.h"

#include "core/Archive.h"
#include "core/ObjectTracker.h"

namespace KS {

namespace {

const FieldInfo kFields[] = {
    {.id = DesignerNote::kFieldID, .label = "", .type = FieldType::kMultilineString},
};

const StructDescription kDescription{'NTSC', "Notes", nullptr, 1, kFields};

} // namespace

Object* NotesComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<NotesComponent>(pool);
}

const StructDescription* NotesComponent::Describe() const
{
    return &kDescription;
}

int32_t NotesComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    // Returns before touching the archive, so an exported game holds neither the text nor an empty
    // marker.
    if (exportFlag) {
        return -1;
    }
    const int32_t entry = AddMarkerEntry(archive, parent);
    // The archive is dereferenced only once the marker entry exists.
    if (entry >= 0) {
        mNote.Write(*archive, entry);
    }
    return entry;
}

void NotesComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (archive.Valid()) {
        mNote.Read(*archive, entry, GetPool());
    }
}

} // namespace KS
