/*
 * Drives the root's screen overlay through one fade, or through two with a hold between them. Run
 * stamps the start time and begins the first fade, Update begins the second when the hold has
 * passed, and Complete compares the clock with that same start time. Start time and Complete use
 * the action clock, while the overlay's progress is asked for in TimeManager seconds. Deserialize
 * accepts both the tagged children that Serialize writes and a packed record.
 */
#include "actions/FadeScreenAction.h"

#include <cstring>
#include <string>

#include "actions/ActionArchive.h"
#include "actions/ActionClock.h"
#include "actions/ActionFields.h"
#include "assets/LoadImageAsset.h"
#include "components/ComponentArchive.h"
#include "components/ScreenEffects.h"
#include "core/Archive.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "core/TimeManager.h"

namespace KS {

// Indexed by FadeType, both as the options of the 'FDTP' field and in GetSummary, so the order has
// to follow the enum.
const char* const FadeScreenAction::sFadeTypeNames[kFadeTypeCount] = {"Fade Out", "Fade In", "Fade to Color",
                                                                      "Fade Out, Fade In"};

namespace {

enum Cell : int32_t {
    kCellWait, kCellType, kCellDuration, kCellColor, kCellHold, kCellUseMask, kCellMask, kCellReverse,
    kCellAnimateTint, kCellCount
};

// Fade In is left out because Run takes its colour from the overlay and ignores the target colour.
constexpr int32_t kColorTypes[] = {FadeScreenAction::kFadeOut, FadeScreenAction::kFadeToColor,
                                   FadeScreenAction::kFadeOutFadeIn};
constexpr int32_t kHoldTypes[] = {FadeScreenAction::kFadeOutFadeIn};
constexpr int32_t kMaskShown[] = {1};

constexpr FieldInfo kFields[kCellCount] = {
    {.id = 'WAIT', .label = nullptr, .type = FieldType::kBoolean},
    {.id = 'FDTP', .label = "Fade type", .type = FieldType::kStringList, .options = FadeScreenAction::sFadeTypeNames,
     .optionCount = FadeScreenAction::kFadeTypeCount},
    {.id = 'FDWS', .label = "Fade duration", .type = FieldType::kFloat},
    ShownIf({.id = 'FDTC', .label = "Target color", .type = FieldType::kColor}, 'FDTP', kColorTypes),
    ShownIf({.id = 'FDHT', .label = "Fade out hold time", .type = FieldType::kFloat}, 'FDTP', kHoldTypes),
    {.id = 'FDM0', .label = "Use fade mask", .type = FieldType::kBoolean},
    ShownIf({.id = 'FDM1', .label = "Fade mask texture", .type = FieldType::kAssetReference}, 'FDM0', kMaskShown),
    ShownIf({.id = 'FDRV', .label = "Reverse", .type = FieldType::kBoolean}, 'FDM0', kMaskShown),
    ShownIf({.id = 'FDAT', .label = "Animate Tint", .type = FieldType::kBoolean}, 'FDM0', kMaskShown),
};

constexpr const char* kNoMask = "none";

// The older record: wait, the duration, the colour and the two mask flags.
constexpr size_t kRecordSize = 42;
constexpr size_t kRecordWait = 0;
constexpr size_t kRecordDuration = 8;
// Sixteen bytes of colour run from 24 up to 40, where the two flag bytes follow and bring the
// record to 42.
constexpr size_t kRecordColor = 24;
constexpr size_t kRecordReverse = 40;
constexpr size_t kRecordAnimateTint = 41;

} // namespace

const ActionDescription FadeScreenAction::sDescription('FDSC', "Fades the screen out, in, or to a color.", kFields);

void FadeScreenAction::Init()
{
    mStartTime = -1.0f;
    mDuration = ValueReference(0.0);
    mTargetColor = Color::WHITE;
    mWait = true;
    mMask.Clear();
    mReverse = false;
    mAnimateTint = true;
    mFadeType = kFadeOutFadeIn;
    mHoldTime = ValueReference(0.0);
    mUseMask = false;
    mSecondFadeStarted = false;
}

void FadeScreenAction::Shutdown()
{
    mMask.Clear();
    Action::Shutdown();
}

Handle<ScreenEffects> FadeScreenAction::Effects() const
{
    return RootServices::Of<ScreenEffects>(GetPool());
}

void FadeScreenAction::StartFade(ScreenEffects& effects, const Color& color, bool reverse) const
{
    // A mask file that failed to load would show its placeholder: the fade goes without.
    const Handle<ImageAsset> mask = mMask.Valid() && !mMask->IsLoadFailed() ? mMask : Handle<ImageAsset>();
    // The duration is evaluated here, at the start of each fade, so a bound value may differ
    // between the two. Tint animation is passed on only together with a usable mask.
    effects.StartScreenFade(color, float(mDuration.Get(GetPool())), mask, reverse, mAnimateTint && mask.Valid());
}

void FadeScreenAction::Run()
{
    // Stamped before the effects are looked up, so that without them Complete still turns true
    // once the fade's time has passed.
    mStartTime = GetActionClockTime(*this);
    mSecondFadeStarted = false;
    const Handle<ScreenEffects> effects = Effects();
    if (!effects.Valid()) {
        return;
    }
    Color color = mTargetColor;
    if (mFadeType == kFadeIn) {
        const Handle<TimeManager> time = RootServices::Of<TimeManager>(GetPool());
        // A fade in keeps the red, green and blue now on screen and takes only the alpha to zero:
        // an overlay of (1, 0, 0, 1) heads for (1, 0, 0, 0) without changing hue.
        color = effects->GetCurrentFadeColor(time.Valid() ? time->SecondsSinceStart() : 0.0f);
        color.a = 0.0f;
    }
    StartFade(*effects, color, mReverse);
}

void FadeScreenAction::Update()
{
    if (mFadeType != kFadeOutFadeIn || mSecondFadeStarted) {
        return;
    }
    const float t = GetActionClockTime(*this);
    const float d = float(mDuration.Get(GetPool()));
    const float h = float(mHoldTime.Get(GetPool()));
    const Handle<ScreenEffects> effects = Effects();
    const Handle<TimeManager> time = RootServices::Of<TimeManager>(GetPool());
    // With a start of 10, a duration of 2 and a hold of 3, nothing happens until the clock is past
    // 15.
    if (!effects.Valid() || !(t > mStartTime + d + h)) {
        return;
    }
    // The screen effect keeps game seconds, whatever clock the invocation runs on.
    if (effects->GetPercentComplete(time.Valid() ? time->SecondsSinceStart() : 0.0f) >= 1.0f) {
        // The second fade keeps the target's colour channels and goes to zero alpha, with the mask
        // run the opposite way from the first.
        Color clear = mTargetColor;
        clear.a = 0.0f;
        StartFade(*effects, clear, !mReverse);
        mSecondFadeStarted = true;
    }
}

// Judges by the clock alone. Started at 10 with a duration of 2, a single fade is complete at 12;
// with a hold of 3 as well, the pair is complete at 10 + 2 * 2 + 3 = 17.
bool FadeScreenAction::Complete() const
{
    const float t = GetActionClockTime(*this);
    const float d = float(mDuration.Get(GetPool()));
    if (mFadeType == kFadeOutFadeIn) {
        return t >= mStartTime + 2.0f * d + float(mHoldTime.Get(GetPool()));
    }
    return t >= mStartTime + d;
}

int32_t FadeScreenAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    if (entry >= 0) {
        ActionArchive::WriteChoice(*archive, 'FDTP', entry, mFadeType);
        AddChildReference(*archive, 'FDWS', entry, mDuration);
        AddChildValue(*archive, 'FDTC', entry, mTargetColor);
        AddChildReference(*archive, 'FDHT', entry, mHoldTime);
        AddChildFlag(*archive, 'FDM0', entry, mUseMask);
        AddChildFlag(*archive, 'FDRV', entry, mReverse);
        AddChildFlag(*archive, 'FDAT', entry, mAnimateTint);
        AddChildFlag(*archive, 'WAIT', entry, mWait);
        // The mask path is stored even while mUseMask is off, and a missing mask as a word that
        // Deserialize tells apart from a path.
        ActionArchive::WriteText(*archive, 'FDAI', entry, mMask.Valid() ? mMask->GetPath() : kNoMask);
    }
    return entry;
}

// Expects at least kRecordSize readable bytes. The record has no hold time, which keeps its value,
// and no fade type, which is worked out from the colour.
void FadeScreenAction::ReadRecord(const uint8_t* record)
{
    mWait = record[kRecordWait] != 0;
    const ValueReference::Info duration = ValueReference::Info::Load(record + kRecordDuration);
    mDuration.DeserializeFromInfo(&duration, GetPool());
    // Four floats, stored as the colour children are.
    std::memcpy(&mTargetColor, record + kRecordColor, sizeof(mTargetColor));
    mReverse = record[kRecordReverse] != 0;
    mAnimateTint = record[kRecordAnimateTint] != 0;
    // The alpha tells the direction: (0, 0, 0, 1) becomes a fade out, (0, 0, 0, 0) a fade in.
    mFadeType = mTargetColor.a != 0.0f ? kFadeOut : kFadeIn;
}

void FadeScreenAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& a = *archive;
    const int32_t pool = GetPool();
    // Serialize writes 'FDTP' for each entry, so its presence marks the tagged form. With neither
    // that child nor a payload, the settings other than the mask stay as they were.
    const bool tagged = a.FindChildIDByType('FDTP', entry) >= 0;
    if (tagged) {
        mFadeType = ActionArchive::ReadChoice(a, 'FDTP', entry, 0);
        mDuration = ReadChildReference(a, 'FDWS', entry, 0.0, pool);
        mTargetColor = Color::BLACK;
        ReadChildValue(a, 'FDTC', entry, mTargetColor);
        mHoldTime = ReadChildReference(a, 'FDHT', entry, 0.0, pool);
        mUseMask = ReadChildFlag(a, 'FDM0', entry, false);
        mReverse = ReadChildFlag(a, 'FDRV', entry, false);
        mAnimateTint = ReadChildFlag(a, 'FDAT', entry, false);
        mWait = ReadChildFlag(a, 'WAIT', entry, true);
    } else if (const uint8_t* record = GetArchivePayload(a, entry, kRecordSize)) {
        ReadRecord(record);
    }
    std::string path;
    // The mask path is a child in both forms; the old mask goes first, so an entry without a path
    // ends up with none.
    mMask.Clear();
    if (ActionArchive::ReadText(a, 'FDAI', entry, path) && !path.empty() && path != kNoMask) {
        mMask = LoadImageAsset(path.c_str(), false, pool);
    }
    // The packed record has no use-mask flag, so it follows from whether a mask was obtained,
    // which is why this comes after the load.
    if (!tagged && GetArchivePayload(a, entry, kRecordSize) != nullptr) {
        mUseMask = mMask.Valid();
    }
}

Handle<StringObject> FadeScreenAction::GetSummary()
{
    const bool known = mFadeType >= 0 && mFadeType < kFadeTypeCount;
    return FormatSummary("%s in %g seconds", known ? sFadeTypeNames[mFadeType] : "????", mDuration.Get(GetPool()));
}

void FadeScreenAction::FillFields(FieldInstance* cells)
{
    cells[kCellWait].value.boolValue = mWait ? 1 : 0;
    cells[kCellType].value.intValue = mFadeType;
    mDuration.InitFieldInstance(cells[kCellDuration], kFields[kCellDuration]);
    const float color[4] = {mTargetColor.r, mTargetColor.g, mTargetColor.b, mTargetColor.a};
    std::memcpy(cells[kCellColor].value.color, color, sizeof(color));
    mHoldTime.InitFieldInstance(cells[kCellHold], kFields[kCellHold]);
    cells[kCellUseMask].value.boolValue = mUseMask ? 1 : 0;
    cells[kCellMask].value.text = mMask.Valid() ? mMask->GetPath() : nullptr;
    cells[kCellReverse].value.boolValue = mReverse ? 1 : 0;
    cells[kCellAnimateTint].value.boolValue = mAnimateTint ? 1 : 0;
}

void FadeScreenAction::ApplyFields(const FieldInstance* cells)
{
    mWait = cells[kCellWait].value.boolValue != 0;
    mFadeType = cells[kCellType].value.intValue;
    mDuration.UpdateByFieldInstance(cells[kCellDuration], kFields[kCellDuration], GetPool());
    const float* color = cells[kCellColor].value.color;
    mTargetColor = {color[0], color[1], color[2], color[3]};
    mHoldTime.UpdateByFieldInstance(cells[kCellHold], kFields[kCellHold], GetPool());
    mUseMask = cells[kCellUseMask].value.boolValue != 0;
    // A null or empty path leaves the current mask in place.
    const char* path = cells[kCellMask].value.text;
    if (path != nullptr && path[0] != '\0') {
        // A path that does not load (a failed image shows a placeholder) keeps the mask there was.
        const Handle<ImageAsset> mask = LoadImageAsset(path, true, GetPool());
        if (mask.Valid() && mask->Loaded() && !mask->IsLoadFailed()) {
            mMask = mask;
        }
    }
    mReverse = cells[kCellReverse].value.boolValue != 0;
    mAnimateTint = cells[kCellAnimateTint].value.boolValue != 0;
}

} // namespace KS
