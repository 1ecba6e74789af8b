/*
 * Describes 200 fields whose kinds repeat every five, and copies values between the component's
 * vectors and the cells of those fields. The description is built once and shared by every
 * component, while the values belong to each component. FillFields and ApplyFields are mirror
 * images: both choose the member of a cell by KindOf and index the vectors with the field's own
 * number, so a vector has a slot for every field and uses one in five.
 */
#include "support/FieldTestComponent.h"

#include <array>
#include <cstdio>

#include "core/FieldInstance.h"

namespace {

using KS::FieldInfo;
using KS::FieldType;

struct Table {
    std::array<std::array<char, 16>, FieldTestComponent::kFieldCount> labels{};
    std::array<FieldInfo, FieldTestComponent::kFieldCount> fields{};
    KS::StructDescription description{};
};

constexpr int32_t kShownWhenOn[] = {1};

uint32_t FieldID(int32_t field)
{
    // The letter fills the top byte and the field number the bytes below, so field 7 gets
    // 0x46000007 and no two fields share an id.
    return 'F' << 24 | uint32_t(field);
}

const Table& GetTable()
{
    static const Table table = [] {
        Table built;
        // Indexed by Kind, so the order must follow the enum. Texts and text lists are both
        // kString; only maxElementCount below tells them apart.
        const FieldType types[] = {FieldType::kInteger, FieldType::kFloat, FieldType::kString, FieldType::kBoolean,
                                   FieldType::kString};
        for (int32_t i = 0; i < FieldTestComponent::kFieldCount; ++i) {
            // The longest label, "Field 199", takes 10 bytes with its terminator and fits the 16.
            std::snprintf(built.labels[size_t(i)].data(), built.labels[size_t(i)].size(), "Field %d", i);
            FieldInfo& field = built.fields[size_t(i)];
            field.id = FieldID(i);
            field.label = i + 1 < FieldTestComponent::kFieldCount ? built.labels[size_t(i)].data() : nullptr;
            field.type = types[FieldTestComponent::KindOf(i)];
            if (FieldTestComponent::KindOf(i) == FieldTestComponent::kFloat) {
                // A float has i % 5 == 1, so i + 2 is the flag of the same group of five: field 1
                // depends on field 3, and the last float, 196, on 198.
                field.showIfField = FieldID(i + 2);
                field.showIfValues = kShownWhenOn;
                field.showIfValueCount = 1;
            }
            if (FieldTestComponent::KindOf(i) == FieldTestComponent::kTextList) {
                field.maxElementCount = FieldTestComponent::kListCapacity;
            }
        }
        built.description = {'TFLD', "Field Test", nullptr, FieldTestComponent::kFieldCount, built.fields.data()};
        return built;
    }();
    return table;
}

} // namespace

const KS::StructDescription* FieldTestComponent::Describe() const
{
    return &GetTable().description;
}

void FieldTestComponent::FillFields(KS::FieldInstance* cells)
{
    for (int32_t i = 0; i < kFieldCount; ++i) {
        KS::FieldInstance& cell = cells[i];
        const size_t at = size_t(i);
        switch (KindOf(i)) {
        case kInteger: cell.value.intValue = mIntegers[at]; break;
        case kFloat: cell.value.floatValue = mFloats[at]; break;
        // The cell borrows the string's buffer, so the pointer holds only until this text is
        // changed or the component goes.
        case kText: cell.value.text = mTexts[at].c_str(); break;
        case kFlag: cell.value.boolValue = mFlags[at] ? 1 : 0; break;
        case kTextList:
            // Elements are written in place, one per string, so a list must stay within the
            // kListCapacity that the description states.
            cell.elementCount = int32_t(mLists[at].size());
            for (size_t e = 0; e < mLists[at].size(); ++e) {
                cell.value.elements[e].value.text = mLists[at][e].c_str();
            }
            break;
        }
    }
}

void FieldTestComponent::ApplyFields(const KS::FieldInstance* cells)
{
    for (int32_t i = 0; i < kFieldCount; ++i) {
        const KS::FieldInstance& cell = cells[i];
        const size_t at = size_t(i);
        switch (KindOf(i)) {
        case kInteger: mIntegers[at] = cell.value.intValue; break;
        case kFloat: mFloats[at] = cell.value.floatValue; break;
        // A std::string cannot be assigned from null, so a cell without text becomes the empty
        // string.
        case kText: mTexts[at] = cell.value.text != nullptr ? cell.value.text : ""; break;
        case kFlag: mFlags[at] = cell.value.boolValue != 0; break;
        case kTextList: {
            // In place: the strings keep their buffers from edit to edit.
            std::vector<std::string>& list = mLists[at];
            // Sized before the loop, which then overwrites every entry; a shorter list drops its
            // old tail here.
            list.resize(size_t(KS::GetUsedElementCount(cell)));
            for (size_t e = 0; e < list.size(); ++e) {
                const char* text = cell.value.elements[e].value.text;
                list[e] = text != nullptr ? text : "";
            }
            break;
        }
        }
    }
}
