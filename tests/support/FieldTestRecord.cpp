/*
 * Defines a constant table of fields and the record description that points at it, for tests that
 * address fields by position. The table, its count and the choices are static data that the
 * description only refers to.
 */
#include "support/FieldTestRecord.h"

namespace FieldTestRecord {

namespace {

using KS::FieldInfo;
using KS::FieldType;

uint32_t Code(const char* t) { return KS::StringToFieldID(t); }

const int32_t kShowWhenOne[] = {1};

// The Index values in the header are positions in this table: kList is 7, the "list" row, and
// kShown is 19, the "show" row. A row inserted in the middle shifts those after it, so Index must
// change with it. The "list" and "auto" rows also state the length of kChoices as a plain 3.
const FieldInfo kFields[] = {
    {Code("intg"), "Count", FieldType::kInteger},
    {Code("flot"), "Speed", FieldType::kFloat, nullptr, 0, 0, nullptr, 0, 0, 0, 0, 0.5f},
    {Code("labl"), "Note", FieldType::kLabel},
    {Code("arry"), "Items", FieldType::kInteger, nullptr, 0, 0, nullptr, 0, 256},
    {Code("strg"), "Name", FieldType::kString},
    {Code("colr"), "Tint", FieldType::kColor},
    {Code("chsv"), "Hue", FieldType::kColorHSV},
    {Code("list"), "Mode", FieldType::kStringList, kChoices, 3},
    {Code("bool"), "Visible", FieldType::kBoolean},
    {Code("objr"), "Target", FieldType::kObjectReference},
    {Code("actn"), "Actions", FieldType::kActionObject},
    {Code("asst"), "Image", FieldType::kAssetReference},
    {Code("auto"), "Tag", FieldType::kAutocompleteString, kChoices, 3},
    {Code("mult"), "Text", FieldType::kMultilineString},
    {Code("rule"), "Rule", FieldType::kHorizontalRule},
    {Code("lstr"), "List", FieldType::kListReference},
    {Code("chan"), "Channel", FieldType::kChannelList},
    {Code("same"), "Same", FieldType::kSameLine},
    {Code("dyna"), "Choice", FieldType::kDynamicStringList},
    {Code("show"), "Shown In Mode One", FieldType::kFloat, nullptr, 0, Code("list"), kShowWhenOne, 1},
    {Code("none"), nullptr, FieldType::kInteger},
};
// Derived from the table, so an added row is counted without a further edit.
constexpr int kCount = int(sizeof(kFields) / sizeof(kFields[0]));

} // namespace

const char* const kChoices[3] = {"pear", "Apple", "banana"};
const KS::StructDescription kRecord{Code("TREC"), "Test Record", "", kCount, kFields};

int FieldCount() { return kCount; }

} // namespace FieldTestRecord
