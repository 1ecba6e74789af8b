/*
 * Stops one exclusive sound channel, fading it out, and can hold the sequence until the fade time
 * has passed. Run picks the channel from the sample type, starts the stop and notes in mEndTime
 * when the wait is over; Complete compares the same clock with that time, so it means something
 * only after Run. The settings reach the members by two routes, the archive through Deserialize
 * and the editor cells through ApplyFields, and neither checks the sample type's range.
 */
#include "actions/StopSoundAction.h"

#include "actions/ActionArchive.h"
#include "actions/ActionFields.h"
#include "actions/ActionMonitor.h"
#include "audio/SoundManager.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"

namespace KS {

namespace {

// These values index both kFields and the cell array, so a new field needs its row and its
// enumerator at the same position.
enum Cell : int32_t { kCellWait, kCellType, kCellCategory, kCellFade, kCellCount };

constexpr int32_t kEffectOnly[] = {0};

const FieldInfo kFields[kCellCount] = {
    {.id = 'WAIT', .type = FieldType::kBoolean},
    {.id = 'SNDM', .label = "Stop category", .type = FieldType::kStringList, .options = SoundManager::sSampleTypeNames,
     .optionCount = SoundManager::kSampleTypeCount},
    ShownIf({.id = 'SNCC', .label = "Custom category name", .type = FieldType::kString}, 'SNDM', kEffectOnly),
    {.id = 'FADE', .label = "Fade out time", .type = FieldType::kFloat},
};

// The archive tags for the type and the category differ from the field ids 'SNDM' and 'SNCC';
// renaming a field id therefore leaves stored entries readable.
constexpr int32_t kFadeTag = 'FADE';
constexpr int32_t kTypeTag = 'TYPE';
constexpr int32_t kCategoryTag = 'CHAN';

} // namespace

const ActionDescription StopSoundAction::sDescription(
    'ATSM', "Stops background music or sound effects with an optional fade out.", kFields);

void StopSoundAction::Init()
{
    mWait = true;
    mFadeSeconds = 0.5f;
    mEndTime = 0.0f;
    mSampleType = SoundManager::kMusic;
    mCategory.clear();
}

void StopSoundAction::Run()
{
    TimeManager* time = ActionMonitor::TimeManagerOf(GetPool());
    const TimeManager::Clock clock = time != nullptr ? time->GetClock(GetClockID()) : TimeManager::Clock();
    // A stopped clock stops the sound at once.
    const float fade = mFadeSeconds * clock.scale;
    // Without a sound manager nothing is stopped, but the end time below is still set, so a
    // waiting action ends normally.
    if (Handle<SoundManager> sound = RootServices::Of<SoundManager>(GetPool()); sound.Valid()) {
        if (mSampleType == SoundManager::kSoundEffect) {
            sound->StopExclusive(sound->GetExclusiveChannel(mCategory.c_str()), fade);
        } else {
            // Every type other than sound effect and music, an out-of-range one included, stops
            // the voice-over channel.
            const bool music = mSampleType == SoundManager::kMusic;
            sound->StopExclusive(music ? SoundManager::kMusicExclusive : SoundManager::kVoiceOverExclusive, fade);
        }
    }
    // The sum is taken in double and then narrowed: 0.5 seconds from clock time 10 gives 10.5, and
    // Complete turns true once the clock has passed 10.5, not at 10.5 itself.
    mEndTime = float(double(mFadeSeconds) + clock.time);
}

bool StopSoundAction::Complete() const
{
    TimeManager* time = ActionMonitor::TimeManagerOf(GetPool());
    // With no time manager there is no clock to wait for, so the action counts as complete.
    return time == nullptr || time->GetClock(GetClockID()).time > double(mEndTime);
}

int32_t StopSoundAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    ActionArchive::WriteFlag(out, 'WAIT', entry, mWait);
    AddChildValue(out, kFadeTag, entry, mFadeSeconds);
    ActionArchive::WriteChoice(out, kTypeTag, entry, mSampleType);
    // An empty category gets no child, which is why Deserialize clears the member before reading.
    if (!mCategory.empty()) {
        ActionArchive::WriteText(out, kCategoryTag, entry, mCategory.c_str());
    }
    return entry;
}

void StopSoundAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& in = *archive;
    // The fallback here is false although Init starts with true.
    mWait = ActionArchive::ReadFlag(in, 'WAIT', entry, false);
    mFadeSeconds = 0.5f;
    ReadChildValue(in, kFadeTag, entry, mFadeSeconds);
    mSampleType = SoundManager::kMusic;
    ReadChildValue(in, kTypeTag, entry, mSampleType);
    mCategory.clear();
    ActionArchive::ReadText(in, kCategoryTag, entry, mCategory);
}

Handle<StringObject> StopSoundAction::GetSummary()
{
    if (!mCategory.empty()) {
        return FormatSummary("Stop sound effects in category %s", mCategory.c_str());
    }
    // The type may come unchecked from an archive or a cell, so it is bounded before it indexes
    // the name table.
    const bool named = mSampleType >= 0 && mSampleType < SoundManager::kSampleTypeCount;
    return FormatSummary("Stop %s", named ? SoundManager::sSampleTypeNames[mSampleType] : "");
}

void StopSoundAction::FillFields(FieldInstance* cells)
{
    cells[kCellWait].value.boolValue = mWait ? 1 : 0;
    cells[kCellType].value.intValue = mSampleType;
    // The cell borrows the string's buffer, so the pointer holds only until mCategory changes or
    // the action goes away.
    cells[kCellCategory].value.text = mCategory.c_str();
    cells[kCellFade].value.floatValue = mFadeSeconds;
}

void StopSoundAction::ApplyFields(const FieldInstance* cells)
{
    mWait = cells[kCellWait].value.boolValue != 0;
    mSampleType = cells[kCellType].value.intValue;
    const char* category = cells[kCellCategory].value.text;
    mCategory = category != nullptr ? category : "";
    mFadeSeconds = cells[kCellFade].value.floatValue;
}

} // namespace KS
