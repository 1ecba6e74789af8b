/*
 * Sets the master volume or that of one kind of sound on the pool's SoundManager. Run picks the
 * setter from mVolumeType: the master level has its own, and the other three share one that takes
 * a sample type. The volume is a ValueReference, edited and stored as such, and GetSummary reads a
 * number from it for display.
 */
#include "actions/SetVolumeAction.h"

#include "actions/ActionArchive.h"
#include "audio/SoundManager.h"
#include "core/Archive.h"
#include "core/RootServices.h"

namespace KS {

namespace {

// GetSummary indexes these names with mVolumeType, so their order must stay in step with the
// constants Run switches on.
const char* const kTypeNames[] = {"Master Volume", "Sound Effects", "Music", "Voice"};
constexpr int32_t kTypeCount = 4;

const FieldInfo kFields[] = {
    {.id = 'SVAT', .label = "Type", .type = FieldType::kStringList, .options = kTypeNames, .optionCount = kTypeCount},
    {.id = 'SVAV', .label = "Volume", .type = FieldType::kFloat},
};

} // namespace

const ActionDescription SetVolumeAction::sDescription(
    'VOLM', "Sets the volume of sound effects, music, voice, or everything.", kFields);

void SetVolumeAction::Init()
{
    mVolumeType = kMaster;
    mVolume = ValueReference(1.0);
}

void SetVolumeAction::Run()
{
    Handle<SoundManager> sound = RootServices::Of<SoundManager>(GetPool());
    if (!sound.Valid()) {
        return;
    }
    switch (mVolumeType) {
    case kMaster:
        sound->SetMasterVolume(mVolume);
        break;
    case kSoundEffects:
        // The action's own type numbers are mapped to SoundManager's case by case, so the two sets
        // need not share values.
        sound->SetSampleTypeVolume(SoundManager::kSoundEffect, mVolume);
        break;
    case kMusic:
        sound->SetSampleTypeVolume(SoundManager::kMusic, mVolume);
        break;
    case kVoice:
        sound->SetSampleTypeVolume(SoundManager::kVoice, mVolume);
        break;
    // An unlisted type leaves the volumes as they are.
    default:
        break;
    }
}

int32_t SetVolumeAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    if (entry >= 0) {
        ActionArchive::WriteChoice(*archive, 'SVAT', entry, mVolumeType);
        ActionArchive::WriteNumber(*archive, 'SVAV', entry, mVolume);
    }
    return entry;
}

void SetVolumeAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    mVolumeType = ActionArchive::ReadChoice(*archive, 'SVAT', entry, kMaster);
    // Drops the earlier value before the read so that nothing of it carries over. The starting
    // point here is 0, whereas Init gives a new action 1.
    mVolume = ValueReference(0.0);
    ActionArchive::ReadNumber(*archive, 'SVAV', entry, GetPool(), mVolume);
}

Handle<StringObject> SetVolumeAction::GetSummary()
{
    // Types 0 to 3 index the name table; -1 or 4 would read outside it, so they print an empty
    // name instead.
    const bool named = mVolumeType >= 0 && mVolumeType < kTypeCount;
    return FormatSummary("Set %s volume to %g", named ? kTypeNames[mVolumeType] : "", mVolume.Get(GetPool()));
}

void SetVolumeAction::FillFields(FieldInstance* cells)
{
    cells[0].value.intValue = mVolumeType;
    mVolume.InitFieldInstance(cells[1], kFields[1]);
}

void SetVolumeAction::ApplyFields(const FieldInstance* cells)
{
    mVolumeType = cells[0].value.intValue;
    mVolume.UpdateByFieldInstance(cells[1], kFields[1], GetPool());
}

} // namespace KS
