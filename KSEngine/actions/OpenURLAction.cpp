#include "actions/OpenURLAction.h"

#include "actions/ActionArchive.h"
#include "core/Archive.h"
#include "core/RootServices.h"
#include "input/Device.h"

namespace KS {

namespace {

const FieldInfo kFields[] = {
    {.id = 'URL!', .label = "URL", .type = FieldType::kString},
};

} // namespace

const ActionDescription OpenURLAction::sDescription('ATOU', "Opens a web browser with a specific URL.", kFields);

void OpenURLAction::Run()
{
    if (mAddress.empty()) {
        return;
    }
    if (Handle<Device> device = RootServices::Of<Device>(GetPool()); device.Valid()) {
        device->OpenURL(mAddress.c_str());
    }
}

int32_t OpenURLAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    // An empty address is stored as no child at all, so it comes back as empty only if Init
    // cleared the action before Deserialize.
    if (entry >= 0 && !mAddress.empty()) {
        ActionArchive::WriteText(*archive, 'URL!', entry, mAddress.c_str());
    }
    return entry;
}

void OpenURLAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (archive.Valid() && entry >= 0) {
        ActionArchive::ReadText(*archive, 'URL!', entry, mAddress);
    }
}

Handle<StringObject> OpenURLAction::GetSummary()
{
    return FormatSummary("Open %s", mAddress.empty() ? "????" : mAddress.c_str());
}

void OpenURLAction::ApplyFields(const FieldInstance* cells)
{
    // A null text cell counts as empty, since assigning a null pointer to a std::string is
    // undefined.
    const char* address = cells[0].value.text;
    mAddress = address != nullptr ? address : "";
}

} // namespace KS
