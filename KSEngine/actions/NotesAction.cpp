#include "actions/NotesAction.h"

#include "core/Archive.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "online/PackageBuilder.h"

namespace KS {

namespace {

const FieldInfo kFields[] = {
    {.id = DesignerNote::kFieldID, .label = "", .type = FieldType::kMultilineString},
};

} // namespace

const ActionDescription NotesAction::sDescription('NTSA', "Editor-Only: Holds user written notes.", kFields);

int32_t NotesAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    const Handle<PackageBuilder> builder = RootServices(GetPool()).Get<PackageBuilder>();
    const bool exporting = exportFlag || (builder.Valid() && builder->IsExportInProgress());
    if (entry >= 0 && !exporting) {
        mNote.Write(*archive, entry);
    }
    return entry;
}

void NotesAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (archive.Valid()) {
        mNote.Read(*archive, entry, GetPool());
    }
}

Handle<StringObject> NotesAction::GetSummary()
{
    if (!mNote.Get().Valid()) {
        mNote.Set("", GetPool());
    }
    return mNote.Get();
}

} // namespace KS
