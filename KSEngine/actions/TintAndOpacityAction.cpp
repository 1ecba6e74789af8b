/*
 * Applies a tint and an opacity to a target object, or reads them from it into value references.
 * The mode picks the direction, while the tint and opacity flags independently pick which of the
 * two values take part. The four channels travel as an array in Channel order, and the cell enum,
 * the archive tags and the color components all follow that order. Run and GetSummary resolve the
 * target anew on each call, so neither keeps a handle to the object itself.
 */
#include "actions/TintAndOpacityAction.h"

#include "actions/ActionArchive.h"
#include "actions/ActionFields.h"
#include "components/ComponentArchive.h"
#include "components/ObjectAppearance.h"
#include "core/Archive.h"
#include "core/Color.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// The cells from kCellRed to kCellAlpha must stay adjacent and in Channel order, because
// FillFields and ApplyFields reach them as kCellRed + i: kBlue is 2, and 3 + 2 gives 5, which is
// kCellBlue.
enum Cell : int32_t {
    kCellMode, kCellTarget, kCellTint, kCellRed, kCellGreen, kCellBlue, kCellAlpha, kCellInfo, kCellOpacity,
    kCellOpacityValue, kCellSaveInfo, kCellSetInfo, kCellCount
};

// The position of a name is the Mode value stored for it, so the order must match kSet = 0 and
// kSave = 1.
const char* const kModeNames[] = {"Set tint or opacity", "Save tint or opacity to variables"};
constexpr int32_t kOn[] = {1};
constexpr int32_t kSetMode[] = {TintAndOpacityAction::kSet};
constexpr int32_t kSaveMode[] = {TintAndOpacityAction::kSave};

constexpr FieldInfo kFields[kCellCount] = {
    {.id = 'MODE', .label = "Mode", .type = FieldType::kStringList, .options = kModeNames, .optionCount = 2},
    {.id = 'TARG', .label = "Target object", .type = FieldType::kObjectReference},
    {.id = 'TINT', .label = "Tint", .type = FieldType::kBoolean},
    ShownIf({.id = 'TRED', .label = "Red", .type = FieldType::kFloat}, 'TINT', kOn),
    ShownIf({.id = 'TGRE', .label = "Green", .type = FieldType::kFloat}, 'TINT', kOn),
    ShownIf({.id = 'TBLU', .label = "Blue", .type = FieldType::kFloat}, 'TINT', kOn),
    ShownIf({.id = 'TALP', .label = "Alpha", .type = FieldType::kFloat}, 'TINT', kOn),
    ShownIf({.id = 'INFO', .label = "RGB values from 0 (black) to 1.0 (white)", .type = FieldType::kLabel}, 'TINT',
            kOn),
    {.id = 'OPCY', .label = "Opacity", .type = FieldType::kBoolean},
    ShownIf({.id = 'OPVL', .label = "Opacity", .type = FieldType::kFloat}, 'OPCY', kOn),
    ShownIf({.id = 'INF2',
             .label = "If multiple components with tint or opacity exist on the target, the first is saved",
             .type = FieldType::kLabel},
            'MODE', kSaveMode),
    ShownIf({.id = 'INF3', .label = "Sets tint and opacity values on all relevant components in the target.",
             .type = FieldType::kLabel},
            'MODE', kSetMode),
};

// Indexed by Channel; reordering the tags would load stored colors into the wrong channels.
constexpr int32_t kChannelTags[TintAndOpacityAction::kChannelCount] = {'TRED', 'TGRE', 'TBLU', 'TALP'};

// Replaces a null name with a text, since the result goes to a "%s" format, which must not receive
// a null pointer.
const char* VariableName(const ValueReference& value, int32_t pool)
{
    const char* name = value.GetName(pool);
    return name != nullptr ? name : "(none)";
}

} // namespace

const ActionDescription TintAndOpacityAction::sDescription('ATNT', "Gets or sets the object's tint or opacity",
                                                           kFields);

// Starts with a reference to no object and both flags off, so a fresh action changes nothing until
// it is configured.
void TintAndOpacityAction::Init()
{
    mTarget = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
    mTint = false;
    for (ValueReference& channel : mChannels) {
        channel = ValueReference(0.0);
    }
    mOpacity = false;
    mOpacityValue = ValueReference(0.0);
    mMode = kSet;
}

// Lets go of the target reference first, then leaves the rest to the base class.
void TintAndOpacityAction::Shutdown()
{
    mTarget.Clear();
    Action::Shutdown();
}

void TintAndOpacityAction::Run()
{
    const Handle<GameObject> target = ResolveGameObjectReference(mTarget);
    // With no target, a save leaves the receiving variables at their former values instead of
    // writing zeros.
    if (!target.Valid()) {
        return;
    }
    const int32_t pool = GetPool();
    if (mMode == kSave) {
        if (mTint) {
            const Color tint = GetTintColor(target);
            // The components are listed in Channel order so that index i pairs each one with its
            // own reference.
            const float values[kChannelCount] = {tint.r, tint.g, tint.b, tint.a};
            for (int32_t i = 0; i < kChannelCount; ++i) {
                mChannels[i].Set(double(values[i]), pool);
            }
        }
        if (mOpacity) {
            mOpacityValue.Set(double(GetOpacity(target)), pool);
        }
        // Leaving here keeps a save from writing the values straight back to the target.
        return;
    }
    // Any mode other than kSave ends up here, so an unknown mode number acts as a set.
    if (mTint) {
        // The references are read at the moment of the run, so linked variables contribute their
        // current values, narrowed from double to float.
        SetTintColor(target, {float(mChannels[kRed].Get(pool)), float(mChannels[kGreen].Get(pool)),
                              float(mChannels[kBlue].Get(pool)), float(mChannels[kAlpha].Get(pool))});
    }
    if (mOpacity) {
        SetOpacity(target, float(mOpacityValue.Get(pool)));
    }
}

int32_t TintAndOpacityAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    // A negative entry means that the base class added none; children are written only under a
    // real one, and the caller gets the negative value back.
    if (entry >= 0) {
        ActionArchive::WriteObject(*archive, 'TARG', entry, mTarget);
        AddChildFlag(*archive, 'TINT', entry, mTint);
        AddChildFlag(*archive, 'OPCY', entry, mOpacity);
        // The channels are written whatever the tint flag says, so values typed in before the tint
        // was switched off survive saving and loading.
        for (int32_t i = 0; i < kChannelCount; ++i) {
            AddChildReference(*archive, kChannelTags[i], entry, mChannels[i]);
        }
        AddChildReference(*archive, 'OPVL', entry, mOpacityValue);
        ActionArchive::WriteChoice(*archive, 'MODE', entry, mMode);
    }
    return entry;
}

void TintAndOpacityAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& a = *archive;
    const int32_t pool = GetPool();
    ReadChildObjectReference(a, 'TARG', entry, mTarget);
    // Both flags are read with false as the fallback, the same state that Init sets.
    mTint = ReadChildFlag(a, 'TINT', entry, false);
    mOpacity = ReadChildFlag(a, 'OPCY', entry, false);
    for (int32_t i = 0; i < kChannelCount; ++i) {
        mChannels[i] = ReadChildReference(a, kChannelTags[i], entry, 0.0, pool);
    }
    mOpacityValue = ReadChildReference(a, 'OPVL', entry, 0.0, pool);
    mMode = ActionArchive::ReadChoice(a, 'MODE', entry, kSet);
}

Handle<StringObject> TintAndOpacityAction::GetSummary()
{
    const int32_t pool = GetPool();
    const char* name = GetGameObjectReferenceName(mTarget);
    const bool save = mMode == kSave;
    // These are the values a set would apply; for a save they are replaced below by what the
    // target holds now.
    Color tint = {float(mChannels[kRed].Get(pool)), float(mChannels[kGreen].Get(pool)),
                  float(mChannels[kBlue].Get(pool)), float(mChannels[kAlpha].Get(pool))};
    float opacity = float(mOpacityValue.Get(pool));
    if (save) {
        // Run reports a missing target; the summary comes before it in the log.
        const Handle<GameObject> target = ResolveGameObjectReferenceQuietly(mTarget);
        // The values shown for a missing target are placeholders only, since Run returns before it
        // saves anything.
        tint = target.Valid() ? GetTintColor(target) : Color::TRANSPARENT;
        opacity = target.Valid() ? GetOpacity(target) : 0.0f;
    }
    // For a target named Lamp and channels 1, 0.5, 0, 1, a set reads "Lamp tint: (1, 0.5, 0, 1) ";
    // a save puts "Save " in front and adds the receiving names after an arrow.
    Handle<StringObject> summary = FormatSummary(save ? "Save %s " : "%s ", name);
    if (mTint) {
        summary->AppendFormat("tint: (%g, %g, %g, %g) ", double(tint.r), double(tint.g), double(tint.b),
                              double(tint.a));
        if (save) {
            summary->AppendFormat(" -> (%s, %s, %s, %s) ", VariableName(mChannels[kRed], pool),
                                  VariableName(mChannels[kGreen], pool), VariableName(mChannels[kBlue], pool),
                                  VariableName(mChannels[kAlpha], pool));
        }
    }
    if (mOpacity) {
        summary->AppendFormat("opacity: %g ", double(opacity));
        if (save) {
            summary->AppendFormat(" -> %s ", VariableName(mOpacityValue, pool));
        }
    }
    return summary;
}

// The two groups of info text have label fields without a value, so their cells are left alone
// here and in ApplyFields.
void TintAndOpacityAction::FillFields(FieldInstance* cells)
{
    cells[kCellMode].value.intValue = mMode;
    cells[kCellTarget].value.objectID = GetObjectIDFromReference(mTarget, GetPool());
    cells[kCellTint].value.boolValue = mTint ? 1 : 0;
    for (int32_t i = 0; i < kChannelCount; ++i) {
        // The same index selects the cell and its description, which is why kFields has to follow
        // the Cell order exactly.
        mChannels[i].InitFieldInstance(cells[kCellRed + i], kFields[kCellRed + i]);
    }
    cells[kCellOpacity].value.boolValue = mOpacity ? 1 : 0;
    mOpacityValue.InitFieldInstance(cells[kCellOpacityValue], kFields[kCellOpacityValue]);
}

void TintAndOpacityAction::ApplyFields(const FieldInstance* cells)
{
    // The number is taken over as it is; Run and GetSummary only test it against kSave.
    mMode = cells[kCellMode].value.intValue;
    SetGameObjectReferenceFromObjectID(mTarget, cells[kCellTarget].value.objectID);
    mTint = cells[kCellTint].value.boolValue != 0;
    for (int32_t i = 0; i < kChannelCount; ++i) {
        mChannels[i].UpdateByFieldInstance(cells[kCellRed + i], kFields[kCellRed + i], GetPool());
    }
    mOpacity = cells[kCellOpacity].value.boolValue != 0;
    mOpacityValue.UpdateByFieldInstance(cells[kCellOpacityValue], kFields[kCellOpacityValue], GetPool());
}

} // namespace KS
