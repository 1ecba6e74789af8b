/*
 * Holds an effect layer's parameters and moves them between the component, the inspector and the
 * archive by means of two tables. kRows gives the inspector's fields and the starting values, and
 * kStored gives the archive's tags and order. Each row carries a Slot that names the member it
 * stands for, so Init, Serialize, Deserialize, FillFields and ApplyFields are loops that switch on
 * the slot's kind. A new stored parameter therefore needs a row in both tables, and a new kind
 * needs a case in all five loops.
 */
#include "components/RenderEffectComponent.h"

#include <array>

#include "components/ComponentArchiveFields.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"

namespace KS {

namespace {

using C = RenderEffectComponent;

// Where a row's value lives.
enum class Kind : uint8_t { Effect, Number, Flag, Blending, SphereMode, HSV };

// The index counts for Number and Flag alone; the other kinds name a single member, or for HSV
// three numbers, and leave it 0.
struct Slot {
    Kind kind;
    int32_t index = 0;  // into the numbers or the flags
};

// One inspector field. Init ignores the starting value of Effect and HSV rows, and for a flag
// anything but 0 means on.
struct Row {
    FieldInfo info;
    Slot slot;
    double init = 0.0;  // the value Init gives
};

struct StoredRow {
    int32_t tag;
    Slot slot;
    double fallback = 0.0;  // for a missing entry
};

// The position in the list is the value of mEffect, so the order must follow the Effect enum. The
// count is passed by hand in kRows.
const char* const kEffectNames[] = {"None",
                                    "Bloom",
                                    "Blur",
                                    "Noise",
                                    "Color Control",
                                    "Color: Desaturate",
                                    "Color: Sepia Tone",
                                    "Color: Filmic",
                                    "Color: Chromatic Aberration",
                                    "VHS",
                                    "Pixelate",
                                    "Distort: Wave",
                                    "Distort: Sphere"};
// Positions are the mBlending values, which the processor sends on as numbers; reordering the
// names would change what saved layers mean.
const char* const kBlendingNames[] = {"Opaque", "Alpha", "Addititive", "Darken", "Lighten"};
const char* const kModeNames[] = {"Push Out", "Pull In"};
// Show-if values: field i of an effect is shown while Effect is kShownFor[effect].
const int32_t kShownFor[C::kEffectCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// Describes a field that is visible for one effect only. The info keeps a pointer into kShownFor,
// which works because that table lives as long as the program. Fields called without a range keep
// 0 for minimum, maximum and step.
constexpr FieldInfo Field(uint32_t id, const char* label, FieldType type, int32_t effect, float minimum = 0.0f,
                          float maximum = 0.0f, float step = 0.0f)
{
    FieldInfo info;
    info.id = id;
    info.label = label;
    info.type = type;
    info.showIfField = 'REFT';
    info.showIfValues = &kShownFor[effect];
    info.showIfValueCount = 1;
    info.minimum = minimum;
    info.maximum = maximum;
    info.step = step;
    return info;
}

// Works on a copy and returns it, so it can wrap a Field call inside the table. The count must
// equal the length of the options array, as nothing here checks it.
constexpr FieldInfo Options(FieldInfo info, const char* const* options, int32_t count)
{
    info.options = options;
    info.optionCount = count;
    return info;
}

// N accepts a Number and F a Flag, so the compiler refuses an enumerator from the wrong list,
// although both end up as a plain index.
constexpr Slot N(C::Number number)
{
    return {Kind::Number, number};
}
constexpr Slot F(C::Flag flag)
{
    return {Kind::Flag, flag};
}

constexpr FieldType kFloat = FieldType::kFloat;
constexpr FieldType kBoolean = FieldType::kBoolean;

// FillFields and ApplyFields pair row i with cell i, so this order is also the order of the cells.
// The size must change with the list: with too few rows the table still compiles, and the blank
// ones would act as Effect rows. The HSV row has no storage of its own; it is a second view of
// Hue, Saturation and Value, which is why kStored has one row fewer.
const std::array<Row, 31> kRows{{
    {Options(FieldInfo{.id = 'REFT', .label = "Effect", .type = FieldType::kStringList}, kEffectNames, 13),
     {Kind::Effect}},
    {Field('RINT', "Intensity", kFloat, C::kBloom, 0, 10, 0.1f), N(C::kIntensity), 1.0},
    {Field('RTOL', "Threshold", kFloat, C::kBloom, 0, 1, 0.01f), N(C::kThreshold), 0.0},
    {Field('RBLR', "Amount", kFloat, C::kBlur, 0, 50, 0.1f), N(C::kBlurAmount), 1.0},
    {Field('RNAL', "Alpha Amount", kFloat, C::kNoise, 0, 1, 0.1f), N(C::kNoiseAlpha), 1.0},
    {Options(Field('RNBT', "Blending", FieldType::kStringList, C::kNoise), kBlendingNames, 5), {Kind::Blending}, 1.0},
    {Field('RNSP', "Delay", kFloat, C::kNoise, 0, 10, 0.1f), N(C::kDelay), 0.0},
    {Field('RNBW', "Black and White", kBoolean, C::kNoise), F(C::kBlackAndWhite), 0.0},
    {Field('RNCL', "Color", FieldType::kColorHSV, C::kColorControl), {Kind::HSV}},
    {Field('RNCH', "Hue", kFloat, C::kColorControl, 0, 1, 0.1f), N(C::kHue), 0.0},
    {Field('RNCS', "Saturation", kFloat, C::kColorControl, -1, 1, 0.1f), N(C::kColorSaturation), 0.0},
    {Field('RNCV', "Value", kFloat, C::kColorControl, -1, 1, 0.1f), N(C::kValue), 0.0},
    {Field('RNCB', "Brightness", kFloat, C::kColorControl, -1, 1, 0.1f), N(C::kBrightness), 0.0},
    {Field('RNCC', "Contrast", kFloat, C::kColorControl, 0, 10, 0.1f), N(C::kContrast), 1.0},
    {Field('RDST', "Saturation", kFloat, C::kDesaturate, 0, 1, 0.1f), N(C::kDesaturation), 0.0},
    {Field('RDAT', "Apply Threshold", kBoolean, C::kDesaturate), F(C::kApplyThreshold), 0.0},
    {Field('RDCS', "Threshold", kFloat, C::kDesaturate, 0, 1, 0.1f), N(C::kDesaturateThreshold), 0.5},
    {Field('RCAH', "Horizontal Offset", kFloat, C::kChromaticAberration, -100, 100, 0.1f), N(C::kHorizontalOffset),
     0.5},
    {Field('RCAV', "Vertical Offset", kFloat, C::kChromaticAberration, -100, 100, 0.1f), N(C::kVerticalOffset), 0.5},
    {Field('RVNB', "Noise Boost", kFloat, C::kVHS), N(C::kNoiseBoost), 1.0},
    {Field('RVTE', "Tracking Error", kFloat, C::kVHS, 0, 10, 0.1f), N(C::kTrackingError), 1.0},
    {Field('RVSN', "Scan Lines", kBoolean, C::kVHS), F(C::kScanLines), 1.0},
    {Field('RVDS', "Screen Distortion", kBoolean, C::kVHS), F(C::kScreenDistortion), 0.0},
    {Field('RVVG', "Vignette", kBoolean, C::kVHS), F(C::kVignette), 0.0},
    {Field('RVVF', "Vignette Flicker", kFloat, C::kVHS, 0, 3, 0.1f), N(C::kVignetteFlicker), 1.0},
    {Field('RPXG', "Granularity", kFloat, C::kPixelate), N(C::kGranularity), 1.0},
    {Field('RWST', "Wave Strength", kFloat, C::kWave, 0, 0.1f, 0.001f), N(C::kWaveStrength), 0.01},
    {Field('RWFQ', "Wave Frequency", kFloat, C::kWave), N(C::kWaveFrequency), 64.0},
    {Field('RWSD', "Wave Speed", kFloat, C::kWave), N(C::kWaveSpeed), 0.5},
    {Options(Field('RSPM', "Mode", FieldType::kStringList, C::kSphere), kModeNames, 2), {Kind::SphereMode}, 0.0},
    {Field('RSPA', "Amount", kFloat, C::kSphere, 0, 1, 0.01f), N(C::kSphereAmount), 0.5},
}};

// The stored order differs from the inspector's, and Brightness and Contrast
// are stored under each other's field tags; reader and writer agree.
const std::array<StoredRow, 30> kStored{{
    {'REFT', {Kind::Effect}},
    {'RINT', N(C::kIntensity)},
    {'RTOL', N(C::kThreshold)},
    {'RBLR', N(C::kBlurAmount)},
    {'RNAL', N(C::kNoiseAlpha)},
    {'RNBW', F(C::kBlackAndWhite)},
    {'RNBT', {Kind::Blending}, 1.0},
    {'RNSP', N(C::kDelay)},
    {'RNCH', N(C::kHue)},
    {'RNCS', N(C::kColorSaturation)},
    {'RNCV', N(C::kValue)},
    {'RNCC', N(C::kBrightness)},
    {'RNCB', N(C::kContrast)},
    {'RDST', N(C::kDesaturation)},
    {'RDCS', N(C::kDesaturateThreshold)},
    {'RDAT', F(C::kApplyThreshold)},
    {'RCAH', N(C::kHorizontalOffset)},
    {'RCAV', N(C::kVerticalOffset)},
    {'RVNB', N(C::kNoiseBoost)},
    {'RVTE', N(C::kTrackingError)},
    {'RVSN', F(C::kScanLines)},
    {'RVDS', F(C::kScreenDistortion)},
    {'RVVG', F(C::kVignette)},
    {'RVVF', N(C::kVignetteFlicker)},
    {'RPXG', N(C::kGranularity)},
    {'RWST', N(C::kWaveStrength)},
    {'RWFQ', N(C::kWaveFrequency)},
    {'RWSD', N(C::kWaveSpeed)},
    {'RSPM', {Kind::SphereMode}},
    {'RSPA', N(C::kSphereAmount)},
}};

// Runs once at start-up and must stay below kRows, because objects in one source file are
// initialised from top to bottom. The infos are static since the description keeps just a pointer
// to them, which has to outlive the lambda.
const StructDescription kDescription = [] {
    static std::array<FieldInfo, kRows.size()> infos;
    for (size_t i = 0; i < kRows.size(); ++i) {
        infos[i] = kRows[i].info;
    }
    return StructDescription{'REFT', "Effect Layer", nullptr, int32_t(infos.size()), infos.data()};
}();

} // namespace

Object* RenderEffectComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<RenderEffectComponent>(pool);
}

// Blending's 1.0 becomes 1, alpha, in place of the member's initial 0. HSV needs no case of its
// own, as the Hue, Saturation and Value rows set the same numbers.
void RenderEffectComponent::Init()
{
    for (const Row& row : kRows) {
        switch (row.slot.kind) {
        case Kind::Number: Set(Number(row.slot.index), row.init); break;
        case Kind::Flag: mFlags[row.slot.index] = row.init != 0.0; break;
        case Kind::Blending: mBlending = int32_t(row.init); break;
        case Kind::SphereMode: mSphereMode = int32_t(row.init); break;
        case Kind::Effect:
        case Kind::HSV: break;
        }
    }
}

// All components share this one description, so the caller must not change or free it.
const StructDescription* RenderEffectComponent::Describe() const
{
    return &kDescription;
}

// The component's entry comes first because each value is written beneath it. Without an archive
// the result is -1, and if the entry can't be added its negative result is passed back with no
// values written. The export flag makes no difference.
int32_t RenderEffectComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool)
{
    if (!archive.Valid()) {
        return -1;
    }
    Archive& out = *archive;
    int32_t entry = ComponentArchiveFields::AddComponentEntry(out, GetTypeIdentifier(), parent);
    if (entry < 0) {
        return entry;
    }
    for (const StoredRow& row : kStored) {
        switch (row.slot.kind) {
        // The ValueReference itself is handed over, not the number it evaluates to at the moment.
        case Kind::Number: ComponentArchiveFields::WriteNumber(out, row.tag, entry, mNumbers[row.slot.index]); break;
        case Kind::Flag: ComponentArchiveFields::WriteFlag(out, row.tag, entry, mFlags[row.slot.index]); break;
        case Kind::Effect: ComponentArchiveFields::WriteInteger(out, row.tag, entry, mEffect); break;
        case Kind::Blending: ComponentArchiveFields::WriteInteger(out, row.tag, entry, mBlending); break;
        case Kind::SphereMode: ComponentArchiveFields::WriteInteger(out, row.tag, entry, mSphereMode); break;
        case Kind::HSV: break;
        }
    }
    return entry;
}

// Without an archive everything keeps its value; otherwise each stored member is assigned, from
// its entry or a fallback. Integers are not limited to their enum's range here, so code that uses
// one as a table index has to check it first.
void RenderEffectComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    const Archive& in = *archive;
    for (const StoredRow& row : kStored) {
        // For the integer kinds; numbers take the double as it stands. Blending is the one row
        // with a fallback other than 0.
        const int32_t fallback = int32_t(row.fallback);
        switch (row.slot.kind) {
        case Kind::Number:
            ComponentArchiveFields::ReadNumber(in, row.tag, entry, row.fallback, GetPool(), mNumbers[row.slot.index]);
            break;
        // A missing flag reads as off, whatever Init gives: Scan Lines starts on but loads as off
        // without its entry.
        case Kind::Flag: mFlags[row.slot.index] = ComponentArchiveFields::ReadFlag(in, row.tag, entry, false); break;
        case Kind::Effect: mEffect = ComponentArchiveFields::ReadInteger(in, row.tag, entry, fallback); break;
        case Kind::Blending: mBlending = ComponentArchiveFields::ReadInteger(in, row.tag, entry, fallback); break;
        case Kind::SphereMode: mSphereMode = ComponentArchiveFields::ReadInteger(in, row.tag, entry, fallback); break;
        case Kind::HSV: break;
        }
    }
}

// The caller must supply one cell for each row of kRows, in the same order.
void RenderEffectComponent::FillFields(FieldInstance* cells)
{
    for (size_t i = 0; i < kRows.size(); ++i) {
        const Row& row = kRows[i];
        FieldInstance& cell = cells[i];
        switch (row.slot.kind) {
        case Kind::Effect: cell.value.intValue = mEffect; break;
        case Kind::Number: mNumbers[row.slot.index].InitFieldInstance(cell, row.info); break;
        case Kind::Flag: cell.value.boolValue = mFlags[row.slot.index] ? 1 : 0; break;
        case Kind::Blending: cell.value.intValue = mBlending; break;
        case Kind::SphereMode: cell.value.intValue = mSphereMode; break;
        case Kind::HSV:
            // Built from the evaluated numbers, so the colour shows what the three parameters
            // amount to right now. The fourth component is a constant, as there is no alpha to
            // edit.
            cell.value.color[0] = Evaluate(kHue);
            cell.value.color[1] = Evaluate(kColorSaturation);
            cell.value.color[2] = Evaluate(kValue);
            cell.value.color[3] = 1.0f;
            break;
        }
    }
}

// Expects the cells in the order FillFields wrote them. Numbers are updated through their
// ValueReference, and the other kinds are copied straight into their members.
void RenderEffectComponent::ApplyFields(const FieldInstance* cells)
{
    const FieldInstance* hsv = nullptr;
    for (size_t i = 0; i < kRows.size(); ++i) {
        const Row& row = kRows[i];
        const FieldInstance& cell = cells[i];
        switch (row.slot.kind) {
        case Kind::Effect: mEffect = cell.value.intValue; break;
        case Kind::Number: mNumbers[row.slot.index].UpdateByFieldInstance(cell, row.info, GetPool()); break;
        case Kind::Flag: mFlags[row.slot.index] = cell.value.boolValue != 0; break;
        case Kind::Blending: mBlending = cell.value.intValue; break;
        case Kind::SphereMode: mSphereMode = cell.value.intValue; break;
        // Only remembered here. The Hue, Saturation and Value rows come later in kRows and would
        // overwrite the colour's values if they were set at once.
        case Kind::HSV: hsv = &cell; break;
        }
    }
    // The colour shows hue, saturation and value together; an edit of it wins.
    if (hsv != nullptr && hsv->modified != 0) {
        // With 0.2 in the Hue cell and an edited colour whose hue is 0.6, the loop first applies
        // the Hue cell and this line then leaves 0.6. The colour's fourth component is dropped.
        Set(kHue, hsv->value.color[0]);
        Set(kColorSaturation, hsv->value.color[1]);
        Set(kValue, hsv->value.color[2]);
    }
}

// With Delay 0.5 and last 2.0, a call at 2.4 returns 2.0 and a call at 2.6 returns 2.6. The caller
// has to keep the result and pass it back as last, since nothing is stored here.
float RenderEffectComponent::GetNoiseTime(float last) const
{
    Handle<TimeManager> time = RootServices::Of<TimeManager>(GetPool());
    // Without a time manager now is 0, so for a last and a Delay that are not negative the result
    // is last.
    const float now = time.Valid() ? time->SecondsSinceStart() : 0.0f;
    return Evaluate(kDelay) < now - last ? now : last;
}

} // namespace KS
