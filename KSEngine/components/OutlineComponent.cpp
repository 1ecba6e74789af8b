/*
 * Keeps the settings of an outline and a drop shadow and moves them between defaults, archive and
 * inspector. One table, kRows, drives these steps: a row's kind picks one of the three member
 * arrays and its index the slot in it. The inspector cells follow the row order, because
 * kDescription is built from the same table, so a new setting needs a row here and an enum value
 * in the header.
 */
#include "components/OutlineComponent.h"

#include <array>

#include "components/ComponentArchiveFields.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"

namespace KS {

namespace {

using C = OutlineComponent;

// Selects the member array a row uses: mFlags, mColors or mNumbers.
enum class Kind : uint8_t { Flag, Colour, Number };

// One field: its inspector row, its stored tag (the same) and its default,
// which is also what a missing entry reads as.
struct Row {
    FieldInfo info;
    Kind kind;
    int32_t index;
    // Read as on or off for a flag and as the value for a number; colour rows start from
    // kOpaqueBlack instead.
    double init = 0.0;
};

// Has static storage because each conditional FieldInfo keeps a pointer to it.
const int32_t kOn[] = {1};

// With when at 0 the row has no condition. Otherwise it depends on the field with that id holding
// 1, as Width depends on 'OOUT'.
constexpr FieldInfo Shown(uint32_t id, const char* label, FieldType type, uint32_t when)
{
    FieldInfo info;
    info.id = id;
    info.label = label;
    info.type = type;
    if (when != 0) {
        info.showIfField = when;
        info.showIfValues = kOn;
        info.showIfValueCount = 1;
    }
    return info;
}

// An index counts within its own kind: kOutline, kOutlineColor and kWidth are all 0 but lie in
// different arrays.
const std::array<Row, 9> kRows{{
    {Shown('OOUT', "Outline", FieldType::kBoolean, 0), Kind::Flag, C::kOutline, 1.0},
    {Shown('OCOL', "Color", FieldType::kColor, 'OOUT'), Kind::Colour, C::kOutlineColor},
    {Shown('OWID', "Width", FieldType::kFloat, 'OOUT'), Kind::Number, C::kWidth, 1.0},
    {Shown('OSHD', "Drop Shadow", FieldType::kBoolean, 0), Kind::Flag, C::kDropShadow, 0.0},
    {Shown('OSHC', "Color", FieldType::kColor, 'OSHD'), Kind::Colour, C::kShadowColor},
    {Shown('OSAN', "Angle", FieldType::kFloat, 'OSHD'), Kind::Number, C::kAngle, 135.0},
    {Shown('OSOF', "Offset", FieldType::kFloat, 'OSHD'), Kind::Number, C::kOffset, 2.0},
    {Shown('OSSO', "Softness", FieldType::kFloat, 'OSHD'), Kind::Number, C::kSoftness, 0.0},
    {Shown('OCHL', "Include children", FieldType::kBoolean, 0), Kind::Flag, C::kIncludeChildren, 0.0},
}};

constexpr Color kOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};

// Must stay below kRows, which it reads while the file's constants are initialised in order. The
// infos array is static because the description keeps a pointer to it after the lambda returns.
const StructDescription kDescription = [] {
    static std::array<FieldInfo, kRows.size()> infos;
    for (size_t i = 0; i < kRows.size(); ++i) {
        infos[i] = kRows[i].info;
    }
    return StructDescription{'OUTL', "Outline and Drop Shadow", nullptr, int32_t(infos.size()), infos.data()};
}();

} // namespace

Object* OutlineComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<OutlineComponent>(pool);
}

void OutlineComponent::Init()
{
    for (const Row& row : kRows) {
        switch (row.kind) {
        case Kind::Flag: mFlags[row.index] = row.init != 0.0; break;
        case Kind::Colour: mColors[row.index] = kOpaqueBlack; break;
        case Kind::Number: Set(Number(row.index), row.init); break;
        }
    }
}

const StructDescription* OutlineComponent::Describe() const
{
    return &kDescription;
}

void OutlineComponent::SetOutline(bool on, const Color& colour, float width)
{
    mFlags[kOutline] = on;
    mColors[kOutlineColor] = colour;
    Set(kWidth, width);
}

void OutlineComponent::SetDropShadow(bool on, const Color& colour, float angle, float offset)
{
    mFlags[kDropShadow] = on;
    mColors[kShadowColor] = colour;
    Set(kAngle, angle);
    Set(kOffset, offset);
}

// Returns the new entry, or a negative value when the archive is invalid or the entry could not be
// added; no row is written then.
int32_t OutlineComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool)
{
    if (!archive.Valid()) {
        return -1;
    }
    Archive& out = *archive;
    int32_t entry = ComponentArchiveFields::AddComponentEntry(out, GetTypeIdentifier(), parent);
    if (entry < 0) {
        return entry;
    }
    for (const Row& row : kRows) {
        const int32_t tag = int32_t(row.info.id);
        switch (row.kind) {
        case Kind::Flag: ComponentArchiveFields::WriteFlag(out, tag, entry, mFlags[row.index]); break;
        case Kind::Colour: ComponentArchiveFields::WriteColor(out, tag, entry, mColors[row.index]); break;
        // Passes the reference itself, not its evaluated number.
        case Kind::Number: ComponentArchiveFields::WriteNumber(out, tag, entry, mNumbers[row.index]); break;
        }
    }
    return entry;
}

// Visits the same rows and tags as Serialize. An invalid archive leaves the component as it was.
void OutlineComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    const Archive& in = *archive;
    for (const Row& row : kRows) {
        const int32_t tag = int32_t(row.info.id);
        switch (row.kind) {
        case Kind::Flag: mFlags[row.index] = ComponentArchiveFields::ReadFlag(in, tag, entry, row.init != 0.0); break;
        case Kind::Colour: mColors[row.index] = ComponentArchiveFields::ReadColor(in, tag, entry, kOpaqueBlack); break;
        case Kind::Number:
            ComponentArchiveFields::ReadNumber(in, tag, entry, row.init, GetPool(), mNumbers[row.index]);
            break;
        }
    }
}

// The cells array must hold nine entries, one for each row in table order.
void OutlineComponent::FillFields(FieldInstance* cells)
{
    for (size_t i = 0; i < kRows.size(); ++i) {
        const Row& row = kRows[i];
        FieldInstance& cell = cells[i];
        switch (row.kind) {
        case Kind::Flag: cell.value.boolValue = mFlags[row.index] ? 1 : 0; break;
        case Kind::Colour: {
            const Color& c = mColors[row.index];
            cell.value.color[0] = c.r;
            cell.value.color[1] = c.g;
            cell.value.color[2] = c.b;
            cell.value.color[3] = c.a;
            break;
        }
        case Kind::Number: mNumbers[row.index].InitFieldInstance(cell, row.info); break;
        }
    }
}

// The inverse of FillFields: cell i again belongs to row i, and a boolValue other than 0 counts as
// on.
void OutlineComponent::ApplyFields(const FieldInstance* cells)
{
    for (size_t i = 0; i < kRows.size(); ++i) {
        const Row& row = kRows[i];
        const FieldInstance& cell = cells[i];
        switch (row.kind) {
        case Kind::Flag: mFlags[row.index] = cell.value.boolValue != 0; break;
        case Kind::Colour:
            mColors[row.index] = Color{cell.value.color[0], cell.value.color[1], cell.value.color[2],
                                       cell.value.color[3]};
            break;
        case Kind::Number: mNumbers[row.index].UpdateByFieldInstance(cell, row.info, GetPool()); break;
        }
    }
}

} // namespace KS
