/*
 * Holds the clock, settings and storage of one tween and turns elapsed time into an eased value or
 * colour. Playback calls only move mTime and the paused flag; each question then reads the timing
 * settings, places the time in a cycle, eases that fraction through TweenCurve and blends start
 * and end with it. Settings are read through mConstants, so code that writes mSettings has to call
 * KeepConstants before the next question. Archive entries and editor cells are two further ways in
 * and out of the same fields, tied together by the tag and cell tables at the top.
 */
#include "components/AnimationComponent.h"

#include <cmath>
#include <cstring>

#include "components/ComponentArchiveFields.h"
#include "components/TweenCurve.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/FloatRemainder.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"

namespace KS {

const char* const AnimationComponent::sTargetNames[kTargetCount] = {
    "X Position", "Y Position",       "Rotation",         "Scale X",        "Scale Y",       "Tint Color",
    "Opacity",    "Local X Position", "Local Y Position", "Local Rotation", "Local Scale X", "Local Scale Y"};
const char* const AnimationComponent::sCurveNames[TweenCurve::kCurveCount] = {
    "Linear",  "Ease In",           "Ease Out",           "Ease In and Out",
    "Clamped", "Ease In Overshoot", "East Out Overshoot", "Ease In and Out Overshoot"};
const char* const AnimationComponent::sLoopNames[kLoopTypeCount] = {"Once", "Loop", "Ping Pong"};

namespace {

using F = ComponentArchiveFields;

// Index of each cell in the editor's array. FillFields and ApplyFields address cells by these
// values, and kFields has to list its rows in the same order, or a label would edit another
// setting.
enum Cell {
    kHiddenColorCell,
    kModeCell,
    kTargetVariableCell,
    kTargetCell,
    kCurveCell,
    kLoopCell,
    kDurationCell,
    kStartValueCell,
    kEndValueCell,
    kStartColorCell,
    kEndColorCell,
    kRewindCell,
    kAnimateDisabledCell,
    kDelayCell,
    kCycleOffsetCell,
    kCellCount
};

// Tag of a cell that exists only in the editor: FillFields computes it, ApplyFields ignores it and
// Serialize does not write it. The other tags here serve both as field ids and as archive tags, so
// changing one makes saved entries unreadable under it.
constexpr int32_t kHiddenColorTag = 'HCOL';
constexpr int32_t kModeTag = 'ANMO';
constexpr int32_t kTargetVariableTag = 'TVAR';
constexpr int32_t kTargetTag = 'ANTG';
constexpr int32_t kCurveTag = 'ANCV';
constexpr int32_t kLoopTag = 'ANLP';
constexpr int32_t kRewindTag = 'ANRW';
constexpr int32_t kAnimateDisabledTag = 'ANRD';
constexpr int32_t kStartColorTag = 'ANSC';
constexpr int32_t kEndColorTag = 'ANEC';

// Tags of the numbers, in Setting order.
constexpr int32_t kSettingTags[AnimationComponent::kSettingCount] = {'ANDR', 'ANSD', 'ANSV', 'ANEV', 'ANCO'};

// The variable-link mode of a number cell that must name a variable.
constexpr uint32_t kVariableOnlyMode = 2;

const char* const kModes[] = {"Object", "Variable"};
// One-value lists for Shown. FieldInfo keeps only the pointer, so they need static storage.
constexpr int32_t kWhenOn[] = {1};
constexpr int32_t kWhenOff[] = {0};

// Returns a copy of the field that depends on another one: it shows while the field with the id in
// controller holds the value in the list. The count is fixed at 1, so a longer list would have
// only its first value considered.
constexpr FieldInfo Shown(FieldInfo field, uint32_t controller, const int32_t* values)
{
    field.showIfField = controller;
    field.showIfValues = values;
    field.showIfValueCount = 1;
    return field;
}

// Rows follow Cell. Mode selects between the target variable and the target channel, while the
// hidden colour flag selects between the value pair and the colour pair.
constexpr FieldInfo kFields[kCellCount] = {
    {.id = kHiddenColorTag, .label = nullptr, .type = FieldType::kBoolean},
    {.id = kModeTag, .label = "Mode", .type = FieldType::kStringList, .options = kModes, .optionCount = 2},
    Shown({.id = kTargetVariableTag, .label = "Target variable", .type = FieldType::kFloat}, kModeTag, kWhenOn),
    Shown({.id = kTargetTag, .label = "Target", .type = FieldType::kStringList, .options = AnimationComponent::sTargetNames,
           .optionCount = AnimationComponent::kTargetCount},
          kModeTag, kWhenOff),
    {.id = kCurveTag, .label = "Type", .type = FieldType::kStringList, .options = AnimationComponent::sCurveNames,
     .optionCount = TweenCurve::kCurveCount},
    {.id = kLoopTag, .label = "Loop Type", .type = FieldType::kStringList, .options = AnimationComponent::sLoopNames,
     .optionCount = AnimationComponent::kLoopTypeCount},
    {.id = 'ANDR', .label = "Duration", .type = FieldType::kFloat},
    Shown({.id = 'ANSV', .label = "Start Value", .type = FieldType::kFloat}, kHiddenColorTag, kWhenOff),
    Shown({.id = 'ANEV', .label = "End Value", .type = FieldType::kFloat}, kHiddenColorTag, kWhenOff),
    Shown({.id = kStartColorTag, .label = "Start Color", .type = FieldType::kColor}, kHiddenColorTag, kWhenOn),
    Shown({.id = kEndColorTag, .label = "End Color", .type = FieldType::kColor}, kHiddenColorTag, kWhenOn),
    {.id = kRewindTag, .label = "Rewind When Disabled", .type = FieldType::kBoolean},
    {.id = kAnimateDisabledTag, .label = "Animate When Disabled", .type = FieldType::kBoolean},
    {.id = 'ANSD', .label = "Delay Before Start", .type = FieldType::kFloat},
    {.id = 'ANCO', .label = "Cycle Offset", .type = FieldType::kFloat, .minimum = 0.0f, .maximum = 1.0f,
     .step = 0.01f},
};
const StructDescription kDescription{'ANIM', "Animation", nullptr, kCellCount, kFields};

// The cell of each number, in Setting order.
constexpr Cell kSettingCells[AnimationComponent::kSettingCount] = {kDurationCell, kDelayCell, kStartValueCell,
                                                                   kEndValueCell, kCycleOffsetCell};

// The packed record of older files: target, curve and loop type as signed
// bytes, then duration, delay, start and end value, then the two colours.
constexpr size_t kPackedSize = 104;
// The four numbers take 16 bytes each from offset 8, which puts the first colour at 8 + 4 * 16 =
// 72. A colour is four floats, so the second starts at 88 and the record ends at 104.
constexpr size_t kPackedSettings = 8;
constexpr size_t kPackedStartColor = 72;
constexpr size_t kPackedEndColor = 88;
constexpr size_t kInfoSize = 16;

// Seconds by which a run may fall short of the duration and still count as having reached it,
// which absorbs rounding from summed frame times.
constexpr float kEndTolerance = 1e-5f;

// What fmod(whole, 2) != 0 says of a whole number, without its division:
// from 2^24 on every float is even.
bool OddWhole(float whole)
{
    // The size test comes first because it also keeps infinities, NaN and values too large for
    // int64_t away from the cast. 3 gives true, 4 gives false.
    return std::fabs(whole) < 16777216.0f && (int64_t(whole) & 1) != 0;
}

Color LoadColor(const uint8_t* bytes)
{
    float channels[4];
    for (int i = 0; i < 4; ++i) {
        // Assembled as an integer first, so the stored byte order holds on any host; memcpy then
        // reinterprets the bits as a float without an aliasing problem.
        const uint32_t bits = LoadLittleEndian32(bytes + 4 * i);
        std::memcpy(&channels[i], &bits, 4);
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

void ColorToCell(const Color& color, FieldInstance& cell)
{
    cell.value.color[0] = color.r;
    cell.value.color[1] = color.g;
    cell.value.color[2] = color.b;
    cell.value.color[3] = color.a;
}

Color CellToColor(const FieldInstance& cell)
{
    return Color{cell.value.color[0], cell.value.color[1], cell.value.color[2], cell.value.color[3]};
}

} // namespace

Object* AnimationComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<AnimationComponent>(pool);
}

void AnimationComponent::Init()
{
    mTarget = kPositionX;
    mCurve = TweenCurve::kLinear;
    mLoopType = kOnce;
    for (ValueReference& setting : mSettings) {
        setting = ValueReference(0.0);
    }
    // Has to follow the loop above, since it copies what the settings hold at this moment.
    KeepConstants();
    mStartColor = Color::WHITE;
    mEndColor = Color::WHITE;
    // Any negative time means stopped; Playing, Play and Rewind test just the sign.
    mTime = -1.0f;
    mRewindWhenDisabled = false;
    mPaused = false;
    mMode = kObjectMode;
    mTargetVariable = ValueReference(0.0);
    mAnimateWhenDisabled = false;
    mRemoveWhenStopped = false;
}

const StructDescription* AnimationComponent::Describe() const
{
    return &kDescription;
}

void AnimationComponent::SetColors(const Color& start, const Color& end)
{
    mStartColor = start;
    mEndColor = end;
}

void AnimationComponent::Play()
{
    // Only a stopped tween starts from 0. A paused one keeps its time and carries on from there.
    if (mTime < 0.0f) {
        mTime = 0.0f;
    }
    mPaused = false;
}

void AnimationComponent::Stop()
{
    mTime = -1.0f;
    mPaused = false;
}

void AnimationComponent::Rewind()
{
    if (mTime >= 0.0f) {
        mTime = 0.0f;
    }
}

// Rebuilds the copies that Evaluate reads. Clearing first drops the copy of a setting that has
// since become a variable link.
void AnimationComponent::KeepConstants()
{
    mConstants.Clear();
    for (int32_t setting = 0; setting < kSettingCount; ++setting) {
        mConstants.Keep(setting, mSettings[setting]);
    }
}

// With duration 2, offset 0.25, delay 1 and time 1.5 the run is 0.5 + 0.5 = 1 second. An offset of
// 0 or below adds nothing. The result is negative while the delay outweighs the other terms, so
// callers compare before using it.
float AnimationComponent::RunTime(const Timing& timing) const
{
    const float offsetTime = timing.offset > 0.0f ? timing.offset * timing.duration : 0.0f;
    return offsetTime + (mTime - timing.delay);
}

float AnimationComponent::GetPercentComplete() const
{
    return PercentComplete(ReadTiming());
}

float AnimationComponent::PercentComplete(const Timing& timing) const
{
    const float duration = timing.duration;
    // Written as a negation so that NaN also ends here, ahead of the division.
    if (!(duration > 0.0f)) {
        return 1.0f;
    }
    // Until the delay has passed the tween sits at its start, even with a cycle offset; the
    // offset's share appears in the first step after the delay.
    if (!(mTime > timing.delay)) {
        return 0.0f;
    }
    const float run = RunTime(timing);
    const float p = run / duration;
    // Still inside the first cycle and not within the tolerance of its end, so no wrapping is
    // needed and the loop type does not matter.
    if (run < duration && std::fabs(run - duration) >= kEndTolerance) {
        return p;
    }
    // With duration 2 and a run of 3.5, p is 1.75 and cycle is 0.75. A loop reports 0.75; ping
    // pong finds the whole part 1 odd and reports 0.25. At a run of 5, p is 2.5 and both report
    // 0.5.
    const float cycle = FloatRemainder::Of(run, duration) / duration;
    switch (mLoopType) {
    case kOnce: return 1.0f;
    case kLoop: return cycle;
    case kPingPong: return OddWhole(std::trunc(p)) ? 1.0f - cycle : cycle;  // odd cycles run back
    // An unknown loop type is not wrapped, so the result grows past 1.
    default: return p;
    }
}

float AnimationComponent::GetValue() const
{
    float fraction = 0.0f;
    if (!TweenCurve::Fraction(mCurve, GetPercentComplete(), fraction)) {
        return 0.0f;
    }
    // Start 10, end 20 and a fraction of 0.25 give 7.5 + 5 = 12.5. Both ends are evaluated on each
    // call, so a linked variable can move the result while the tween runs.
    return (1.0f - fraction) * Evaluate(kStartValue) + fraction * Evaluate(kEndValue);
}

Color AnimationComponent::GetColor() const
{
    float fraction = 0.0f;
    TweenCurve::Fraction(mCurve, GetPercentComplete(), fraction);
    return Color::Lerp(mStartColor, mEndColor, fraction);
}

bool AnimationComponent::PastEnd() const
{
    const Timing timing = ReadTiming();
    // Strictly greater, so a run exactly equal to the duration is not yet past the end. The offset
    // shortens the wait: duration 2, offset 0.25 and delay 1 end once the time exceeds 2.5.
    return RunTime(timing) > timing.duration;
}

int32_t AnimationComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    // A negative entry means nothing was added, and it goes back to the caller before any child is
    // written.
    const int32_t entry = AddMarkerEntry(archive, parent);
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    // Stored as a single byte, which Deserialize reads back as a flag: nonzero selects variable
    // mode.
    const uint8_t mode = mMode;
    out.Add(kModeTag, entry, &mode, 1, true);
    F::WriteNumber(out, kTargetVariableTag, entry, mTargetVariable);
    F::WriteInteger(out, kTargetTag, entry, mTarget);
    F::WriteInteger(out, kCurveTag, entry, mCurve);
    F::WriteInteger(out, kLoopTag, entry, mLoopType);
    F::WriteFlag(out, kRewindTag, entry, mRewindWhenDisabled);
    for (Setting setting : {kDuration, kDelay, kStartValue, kEndValue}) {
        F::WriteNumber(out, kSettingTags[setting], entry, mSettings[setting]);
    }
    F::WriteColor(out, kStartColorTag, entry, mStartColor);
    F::WriteColor(out, kEndColorTag, entry, mEndColor);
    F::WriteFlag(out, kAnimateDisabledTag, entry, mAnimateWhenDisabled);
    F::WriteNumber(out, kSettingTags[kCycleOffset], entry, mSettings[kCycleOffset]);
    return entry;
}

void AnimationComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    const Archive& in = *archive;
    const int32_t pool = GetPool();
    // Serialize writes a target child into each entry, so its presence tells the tagged layout
    // from the packed record.
    if (in.FindChildIDByType(kTargetTag, entry) >= 0) {
        mMode = F::ReadFlag(in, kModeTag, entry, false) ? kVariableMode : kObjectMode;
        F::ReadNumber(in, kTargetVariableTag, entry, 0.0, pool, mTargetVariable);
        mTarget = F::ReadInteger(in, kTargetTag, entry, 0);
        mCurve = F::ReadInteger(in, kCurveTag, entry, 0);
        mLoopType = F::ReadInteger(in, kLoopTag, entry, 0);
        mRewindWhenDisabled = F::ReadFlag(in, kRewindTag, entry, false);
        for (int32_t setting = 0; setting < kSettingCount; ++setting) {
            F::ReadNumber(in, kSettingTags[setting], entry, 0.0, pool, mSettings[setting]);
        }
        mStartColor = F::ReadColor(in, kStartColorTag, entry, Color::WHITE);
        mEndColor = F::ReadColor(in, kEndColorTag, entry, Color::WHITE);
        mAnimateWhenDisabled = F::ReadFlag(in, kAnimateDisabledTag, entry, false);
    } else {
        ReadPackedRecord(in, entry);
    }
    // Both branches write mSettings directly, so the copies are refreshed here, before playback
    // can read them.
    KeepConstants();
    // A tween saved in a scene plays as soon as a running game loads it; the editor leaves it stopped.
    if (RootServices(pool).IsPlayer()) {
        Play();
    }
}

void AnimationComponent::ReadPackedRecord(const Archive& archive, int32_t entry)
{
    // A null record leaves the settings untouched, and Deserialize goes on with the ones already
    // held.
    const uint8_t* record = GetArchivePayload(archive, entry, kPackedSize);
    if (record == nullptr) {
        KS_ERROR("Animation entry %d holds %zu bytes, not the %zu of its record: settings kept", entry,
                 archive.GetLength(entry), kPackedSize);
        return;
    }
    // The cast keeps the sign: byte 0xFF becomes -1, not 255.
    mTarget = int8_t(record[0]);
    mCurve = int8_t(record[1]);
    mLoopType = int8_t(record[2]);
    for (Setting setting : {kDuration, kDelay, kStartValue, kEndValue}) {
        // The Setting value doubles as the position in the record: kDelay, 1, is read at 8 + 16 =
        // 24. Reordering the first four settings would therefore misread older files.
        const ValueReference::Info info = ValueReference::Info::Load(record + kPackedSettings + kInfoSize * setting);
        mSettings[setting].DeserializeFromInfo(&info, GetPool());
    }
    mStartColor = LoadColor(record + kPackedStartColor);
    mEndColor = LoadColor(record + kPackedEndColor);
    // The packed record carries neither of these, so they get the same values as in Init.
    mAnimateWhenDisabled = false;
    mSettings[kCycleOffset] = ValueReference(0.0);
}

void AnimationComponent::FillFields(FieldInstance* cells)
{
    // Tint colour counts only in object mode; in variable mode the start and end values are shown
    // whatever the target is.
    cells[kHiddenColorCell].value.boolValue = mMode == kObjectMode && mTarget == kTintColor ? 1 : 0;
    cells[kModeCell].value.intValue = mMode;
    mTargetVariable.InitFieldInstance(cells[kTargetVariableCell], kFields[kTargetVariableCell]);
    cells[kTargetVariableCell].numericMode = kVariableOnlyMode;
    cells[kTargetCell].value.intValue = mTarget;
    cells[kCurveCell].value.intValue = mCurve;
    cells[kLoopCell].value.intValue = mLoopType;
    for (int32_t setting = 0; setting < kSettingCount; ++setting) {
        // The editor lists the numbers in another order than Setting, so kSettingCells translates
        // the index, here and in ApplyFields.
        mSettings[setting].InitFieldInstance(cells[kSettingCells[setting]], kFields[kSettingCells[setting]]);
    }
    ColorToCell(mStartColor, cells[kStartColorCell]);
    ColorToCell(mEndColor, cells[kEndColorCell]);
    cells[kRewindCell].value.boolValue = mRewindWhenDisabled ? 1 : 0;
    cells[kAnimateDisabledCell].value.boolValue = mAnimateWhenDisabled ? 1 : 0;
}

void AnimationComponent::ApplyFields(const FieldInstance* cells)
{
    const int32_t pool = GetPool();
    mTarget = cells[kTargetCell].value.intValue;
    mCurve = cells[kCurveCell].value.intValue;
    mLoopType = cells[kLoopCell].value.intValue;
    for (int32_t setting = 0; setting < kSettingCount; ++setting) {
        mSettings[setting].UpdateByFieldInstance(cells[kSettingCells[setting]], kFields[kSettingCells[setting]], pool);
    }
    // The loop above may have turned a constant into a link or changed its number, so the copies
    // must follow.
    KeepConstants();
    mTargetVariable.UpdateByFieldInstance(cells[kTargetVariableCell], kFields[kTargetVariableCell], pool);
    // Any value other than kVariableMode falls back to object mode.
    mMode = cells[kModeCell].value.intValue == kVariableMode ? kVariableMode : kObjectMode;
    mRewindWhenDisabled = cells[kRewindCell].value.boolValue != 0;
    mStartColor = CellToColor(cells[kStartColorCell]);
    mEndColor = CellToColor(cells[kEndColorCell]);
    mAnimateWhenDisabled = cells[kAnimateDisabledCell].value.boolValue != 0;
}

} // namespace KS
