/*
 * Switches the game window between full screen and windowed through the pool's Device service,
 * with the choice kept as one integer that Run, the archive code and the summary share.
 */
#include "actions/AdjustWindowAction.h"

#include "actions/ActionArchive.h"
#include "core/Archive.h"
#include "core/RootServices.h"
#include "input/Device.h"

namespace KS {

namespace {

// The option text as the inspector has always shown it.
const char* const kModes[] = {"Ful Screen", "Windowed"};

// The option's position is the stored number: 0 is full screen and 1 windowed, so reordering the
// options would change what saved entries mean.
const FieldInfo kFields[] = {
    {.id = 'ADJS', .label = "Window Mode", .type = FieldType::kStringList, .options = kModes, .optionCount = 2},
};

} // namespace

const ActionDescription AdjustWindowAction::sDescription('ATAW', "Changes settings about the game window.", kFields);

void AdjustWindowAction::Run()
{
    if (Handle<Device> device = RootServices::Of<Device>(GetPool()); device.Valid()) {
        device->SetWindowMode(mWindowMode != 0 ? Device::kWindowed : Device::kFullScreen);
    }
}

int32_t AdjustWindowAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    // A negative entry means none was added; it goes back to the caller without a child written.
    if (entry >= 0) {
        ActionArchive::WriteChoice(*archive, 'ADJS', entry, mWindowMode);
    }
    return entry;
}

void AdjustWindowAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    // Without a usable entry the mode stays as it is; 0, full screen, is the fallback handed to
    // the read.
    if (archive.Valid() && entry >= 0) {
        mWindowMode = ActionArchive::ReadChoice(*archive, 'ADJS', entry, 0);
    }
}

Handle<StringObject> AdjustWindowAction::GetSummary()
{
    return FormatSummary("%s", mWindowMode != 0 ? "Set the window to windowed mode."
                                                : "Set the window to full screen mode.");
}

} // namespace KS
