/*
 * Follows arrays of field cells through their life: created from a struct description, duplicated,
 * checked against the description, searched and cleared for modifications, and destroyed. One
 * constant description serves most tests, and the fixture creates its cells before each test and
 * destroys them afterwards. The other main subject is visibility: a cell links to the cell and
 * field that control it, and a field is hidden when the controlling value is not in its list or
 * the controller is itself hidden. The closing test gives two fields that control each other and
 * checks that the walk ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/HostCallbacks.h"
#include "core/FieldInstance.h"
#include "core/Log.h"

namespace {

const int32_t sShowForOneOrTwo[] = {1, 2};
const int32_t sShowForOne[] = {1};

// Mode controls Speed; Speed controls Detail; Orphan names a field that does not exist.
const KS::FieldInfo sFields[] = {
    {.id = 'MODE', .label = "Mode", .type = KS::FieldType::kInteger},
    {.id = 'SPED', .label = "Speed", .type = KS::FieldType::kFloat, .showIfField = 'MODE',
     .showIfValues = sShowForOneOrTwo, .showIfValueCount = 2},
    {.id = 'DETL', .label = "Detail", .type = KS::FieldType::kString, .showIfField = 'SPED',
     .showIfValues = sShowForOne, .showIfValueCount = 1},
    {.id = 'GRAD', .label = "Gradient", .type = KS::FieldType::kColor, .showIfField = 'MODE',
     .showIfValues = sShowForOne, .showIfValueCount = 1, .maxElementCount = 8},
    {.id = 'ORPH', .label = "Orphan", .type = KS::FieldType::kBoolean, .showIfField = 'GONE',
     .showIfValues = sShowForOne, .showIfValueCount = 1},
};
const KS::StructDescription sDescription = {'TEST', "Test", "Cells under test.", 5, sFields};
const KS::StructDescription sNoFields = {'NONE', "None", "", 0, nullptr};

// Positions in sFields, used as indexes into both the fields and the cells, so the order here must
// follow the table.
enum { kMode, kSpeed, kDetail, kGradient, kOrphan };

// Owns one cell array for the test's length.
class FieldInstanceTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body but not TearDown, which then passes a null array to
    // DestroyFields; that call accepts it.
    void SetUp() override
    {
        mCells = KS::InitializeFields(&sDescription);
        ASSERT_NE(mCells, nullptr);
    }
    // The description is needed again to destroy the cells, so it must be the one they were
    // created from.
    void TearDown() override { KS::DestroyFields(mCells, &sDescription); }

    KS::FieldInstance* mCells = nullptr;
};

// Looks at raw bytes, so one call covers the whole value whichever member the field's type would
// use. A size of zero counts as zero.
bool IsZero(const void* bytes, size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        if (p[i] != 0) {
            return false;
        }
    }
    return true;
}

TEST_F(FieldInstanceTest, NewCellsCarryIdsNumericModeAndNothingElse)
{
    for (int32_t i = 0; i < sDescription.fieldCount; ++i) {
        const KS::FieldInstance& cell = mCells[i];
        EXPECT_EQ(cell.id, sFields[i].id) << i;
        EXPECT_EQ(cell.numericMode, 1u) << i;
        EXPECT_EQ(cell.modified, 0) << i;
        EXPECT_EQ(cell.variableID, 0u) << i;
        EXPECT_EQ(cell.variableOwner, 0u) << i;
        EXPECT_EQ(cell.listOwner, 0u) << i;
        EXPECT_EQ(cell.nameFlag, 0u) << i;
        EXPECT_EQ(cell.dynamicOptions, nullptr) << i;
        // The list field is the exception: its value already holds a pointer to element cells and
        // its capacity is 8.
        if (i != kGradient) {
            EXPECT_TRUE(IsZero(&cell.value, sizeof(cell.value))) << i;
            EXPECT_EQ(cell.elementCapacity, 0) << i;
        }
    }
}

// Two links are needed because a cell does not say how to read itself: the cell gives the
// controlling value and the field gives its type. Both are set or both are null.
TEST_F(FieldInstanceTest, ShowIfLinksPointAtTheControllingCellAndField)
{
    EXPECT_EQ(mCells[kMode].showIfCell, nullptr);
    EXPECT_EQ(mCells[kMode].showIfField, nullptr);
    EXPECT_EQ(mCells[kSpeed].showIfCell, &mCells[kMode]);
    EXPECT_EQ(mCells[kSpeed].showIfField, &sFields[kMode]);
    EXPECT_EQ(mCells[kDetail].showIfCell, &mCells[kSpeed]);
    EXPECT_EQ(mCells[kDetail].showIfField, &sFields[kSpeed]);
    // A show-if id that names no field is never linked, so the field is never hidden.
    EXPECT_EQ(mCells[kOrphan].showIfCell, nullptr);
    EXPECT_EQ(mCells[kOrphan].showIfField, nullptr);
    EXPECT_FALSE(KS::IsFieldHidden(sFields[kOrphan], mCells[kOrphan]));
}

TEST_F(FieldInstanceTest, ListFieldGetsItsMaximumOfElementCellsLikeItsOwnCell)
{
    const KS::FieldInstance& list = mCells[kGradient];
    EXPECT_EQ(list.elementCount, 0);
    EXPECT_EQ(list.elementCapacity, 8);
    ASSERT_NE(list.value.elements, nullptr);
    // Runs over the capacity although the count is 0: all eight elements are prepared in advance,
    // so raising the count later finds cells with ids and links already in place.
    for (int32_t i = 0; i < 8; ++i) {
        const KS::FieldInstance& element = list.value.elements[i];
        EXPECT_EQ(element.id, uint32_t('GRAD')) << i;
        EXPECT_EQ(element.numericMode, 1u) << i;
        EXPECT_EQ(element.showIfCell, &mCells[kMode]) << i;
        EXPECT_EQ(element.showIfField, &sFields[kMode]) << i;
        EXPECT_EQ(element.elementCapacity, 0) << i;
        // Elements are not lists themselves, so the nesting stops at one level.
        EXPECT_EQ(element.value.elements, nullptr) << i;
    }
}

TEST(FieldInstance, DescriptionWithoutFieldsGivesNoCells)
{
    EXPECT_EQ(KS::InitializeFields(&sNoFields), nullptr);
    EXPECT_EQ(KS::InitializeFields(nullptr), nullptr);
    // Destroying a null array is allowed, so the null results above need no special treatment by a
    // caller.
    KS::DestroyFields(nullptr, &sDescription);
}

TEST_F(FieldInstanceTest, DuplicateCopiesElementArraysButSharesTextsAndLinks)
{
    const char* detail = "shared text";
    mCells[kDetail].value.text = detail;
    mCells[kMode].value.intValue = 7;
    mCells[kMode].modified = 1;
    KS::FieldInstance* source = mCells[kGradient].value.elements;
    // Below the capacity of 8 on purpose, to show further down that the copy does not stop at the
    // count.
    mCells[kGradient].elementCount = 2;
    source[1].value.color[2] = 0.5f;

    KS::FieldInstance* copy = KS::DuplicateFields(mCells, &sDescription);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, mCells);
    for (int32_t i = 0; i < sDescription.fieldCount; ++i) {
        // The list cell is left out because its element pointer has to differ. For the others,
        // equal bytes mean that text pointers and show-if links are carried over unchanged.
        if (i != kGradient) {
            EXPECT_EQ(std::memcmp(&copy[i], &mCells[i], sizeof(KS::FieldInstance)), 0) << i;
        }
    }
    EXPECT_EQ(copy[kDetail].value.text, detail);
    // The link in the copy still points into the source array. Visibility asked through the copy
    // therefore follows the source's Mode, and the source must outlive such a question.
    EXPECT_EQ(copy[kSpeed].showIfCell, &mCells[kMode]);

    KS::FieldInstance* elements = copy[kGradient].value.elements;
    ASSERT_NE(elements, nullptr);
    EXPECT_NE(elements, source);
    EXPECT_EQ(copy[kGradient].elementCount, 2);
    EXPECT_EQ(copy[kGradient].elementCapacity, 8);
    // Compares all eight elements, including the six beyond the count.
    EXPECT_EQ(std::memcmp(elements, source, 8 * sizeof(KS::FieldInstance)), 0);

    // Edits of the copy stay in the copy.
    elements[1].value.color[2] = 0.25f;
    copy[kMode].value.intValue = 9;
    EXPECT_EQ(source[1].value.color[2], 0.5f);
    EXPECT_EQ(mCells[kMode].value.intValue, 7);
    // The copy has its own cell and element arrays and needs its own destroy call; TearDown frees
    // only the originals.
    KS::DestroyFields(copy, &sDescription);
}

TEST_F(FieldInstanceTest, DuplicateRefusesMissingInputAndSkipsDestroyedLists)
{
    EXPECT_EQ(KS::DuplicateFields(nullptr, &sDescription), nullptr);
    EXPECT_EQ(KS::DuplicateFields(mCells, &sNoFields), nullptr);
    EXPECT_EQ(KS::DuplicateFields(mCells, nullptr), nullptr);

    // A destroyed list cell keeps its capacity but has nothing left to copy.
    KS::DestroyField(&mCells[kGradient]);
    KS::FieldInstance* copy = KS::DuplicateFields(mCells, &sDescription);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[kGradient].value.elements, nullptr);
    KS::DestroyFields(copy, &sDescription);
}

TEST_F(FieldInstanceTest, IntegrityComparesIdsAtEveryPosition)
{
    // A copy, so ids can be altered without touching the fixture's cells.
    KS::FieldInstance* foreign = KS::DuplicateFields(mCells, &sDescription);
    ASSERT_NE(foreign, nullptr);
    struct Case {
        const char* name;
        const KS::StructDescription* description;
        const KS::FieldInstance* cells;
        // The first and last positions are tried because a check of one cell only, or a loop that
        // stops one short, would miss one of them.
        int32_t changedPosition;  // -1: unchanged
        bool accepted;
    };
    const Case cases[] = {
        {"no fields, null cells", &sNoFields, nullptr, -1, true},
        {"null description", nullptr, nullptr, -1, true},
        {"fields, null cells", &sDescription, nullptr, -1, false},
        {"matching cells", &sDescription, foreign, -1, true},
        {"first id differs", &sDescription, foreign, 0, false},
        {"last id differs", &sDescription, foreign, sDescription.fieldCount - 1, false},
    };
    for (const Case& c : cases) {
        // Remembers the id so it can be put back after the check; otherwise the next row would
        // start from an array that already differs.
        uint32_t saved = 0;
        if (c.changedPosition >= 0) {
            saved = foreign[c.changedPosition].id;
            foreign[c.changedPosition].id = 'XXXX';
        }
        EXPECT_EQ(KS::CheckFieldIntegrity(c.description, c.cells), c.accepted) << c.name;
        if (c.changedPosition >= 0) {
            foreign[c.changedPosition].id = saved;
        }
    }
    // Types and values are not compared.
    foreign[kMode].value.floatValue = 3.5f;
    EXPECT_TRUE(KS::CheckFieldIntegrity(&sDescription, foreign));
    KS::DestroyFields(foreign, &sDescription);
}

TEST(FieldInstance, FindModifiedFieldReportsTheFirstAndWhetherThereAreMore)
{
    struct Case {
        std::vector<int> modified;  // positions with modified 1, of six cells
        int32_t count;
        int32_t index;
        bool several;
    };
    const Case cases[] = {
        {{2, 4}, 6, 2, true},
        {{4}, 6, 4, false},
        {{}, 6, -1, false},
        {{0, 1, 5}, 6, 0, true},
        {{5}, 5, -1, false},  // beyond the count
        {{2, 5}, 5, 2, false},
    };
    for (const Case& c : cases) {
        KS::FieldInstance cells[6] = {};
        for (int position : c.modified) {
            cells[position].modified = 1;
        }
        // Starting values that no row expects together: a result left unwritten shows up, above
        // all where nothing is modified and the answer must be -1 and false.
        int32_t index = 99;
        bool several = true;
        // Cells at or beyond the count must not affect either result: with 2 and 5 modified and a
        // count of 5, the answer is 2 with no others.
        KS::FindModifiedField(cells, c.count, index, several);
        EXPECT_EQ(index, c.index) << c.modified.size() << " modified, count " << c.count;
        EXPECT_EQ(several, c.several) << c.modified.size() << " modified, count " << c.count;
    }
}

TEST_F(FieldInstanceTest, ClearModifiedLeavesElementCellsAndLaterCells)
{
    for (int32_t i = 0; i < sDescription.fieldCount; ++i) {
        mCells[i].modified = 1;
    }
    mCells[kGradient].value.elements[0].modified = 1;
    // kOrphan is 4 and serves as the count here, so cells 0 to 3 are cleared and the Orphan cell
    // lies just outside. Flags inside an element array are not reached and have to be cleared
    // separately.
    KS::ClearModified(mCells, kOrphan);
    for (int32_t i = 0; i < kOrphan; ++i) {
        EXPECT_EQ(mCells[i].modified, 0) << i;
    }
    EXPECT_EQ(mCells[kOrphan].modified, 1);
    EXPECT_EQ(mCells[kGradient].value.elements[0].modified, 1);
}

TEST_F(FieldInstanceTest, DestroyFieldFreesElementsOnceAndStaysInBounds)
{
    KS::FieldInstance& list = mCells[kGradient];
    // A count above the capacity must not walk off the element array.
    list.elementCount = 50;
    // Besides freeing the array this clears the pointer, which is what makes the next call and the
    // one in TearDown harmless.
    KS::DestroyField(&list);
    EXPECT_EQ(list.value.elements, nullptr);
    KS::DestroyField(&list);  // a second call finds nothing to free
    KS::DestroyField(nullptr);
    EXPECT_EQ(list.value.elements, nullptr);
}

struct VisibilityCase {
    const char* name;
    KS::FieldType controllerType;
    // A plain function pointer; the lambdas in the table convert to it because they capture
    // nothing.
    void (*set)(KS::FieldInstance& controller);
    int32_t expectedValue;
};

// Floats are cut towards zero, so 2.9 reads as 2 and -1.5 as -1, and a value too large for int32_t
// becomes its maximum. An asset reference counts as 1 only with a non-empty path. NaN, strings and
// object references have no number and read as -1, which a list containing -1 would still match.
const VisibilityCase sVisibilityCases[] = {
    {"integer", KS::FieldType::kInteger, [](KS::FieldInstance& c) { c.value.intValue = 2; }, 2},
    {"stringlist", KS::FieldType::kStringList, [](KS::FieldInstance& c) { c.value.intValue = 3; }, 3},
    {"channel list", KS::FieldType::kChannelList, [](KS::FieldInstance& c) { c.value.intValue = -4; }, -4},
    {"float truncated", KS::FieldType::kFloat, [](KS::FieldInstance& c) { c.value.floatValue = 2.9f; }, 2},
    {"negative float truncated", KS::FieldType::kFloat, [](KS::FieldInstance& c) { c.value.floatValue = -1.5f; }, -1},
    {"huge float", KS::FieldType::kFloat, [](KS::FieldInstance& c) { c.value.floatValue = 1e20f; },
     std::numeric_limits<int32_t>::max()},
    {"nan float", KS::FieldType::kFloat,
     [](KS::FieldInstance& c) { c.value.floatValue = std::numeric_limits<float>::quiet_NaN(); }, -1},
    {"boolean", KS::FieldType::kBoolean, [](KS::FieldInstance& c) { c.value.boolValue = 1; }, 1},
    {"asset with path", KS::FieldType::kAssetReference, [](KS::FieldInstance& c) { c.value.text = "a.png"; }, 1},
    {"asset empty", KS::FieldType::kAssetReference, [](KS::FieldInstance& c) { c.value.text = ""; }, 0},
    {"asset none", KS::FieldType::kAssetReference, [](KS::FieldInstance& c) { c.value.text = nullptr; }, 0},
    {"string", KS::FieldType::kString, [](KS::FieldInstance& c) { c.value.text = "1"; }, -1},
    {"object reference", KS::FieldType::kObjectReference, [](KS::FieldInstance& c) { c.value.objectID = 1; }, -1},
};

TEST(FieldInstance, ShowIfValueIsReadByTheControllingKind)
{
    for (const VisibilityCase& c : sVisibilityCases) {
        KS::FieldInstance controller = {};
        c.set(controller);
        EXPECT_EQ(KS::GetShowIfValue(c.controllerType, controller), c.expectedValue) << c.name;

        // The same value decides visibility of a field shown for exactly that value.
        const KS::FieldInfo controllerField = {.id = 'CTRL', .type = c.controllerType};
        const int32_t shownFor[] = {c.expectedValue};
        const KS::FieldInfo field = {.id = 'FIEL', .showIfField = 'CTRL', .showIfValues = shownFor,
                                     .showIfValueCount = 1};
        KS::FieldInstance cell = {};
        // Linked by hand in place of InitializeFields, which normally sets both pointers;
        // visibility uses these links and does not search by id.
        cell.showIfCell = &controller;
        cell.showIfField = &controllerField;
        EXPECT_FALSE(KS::IsFieldHidden(field, cell)) << c.name;
        // Needs a number other than the expected one: 5, or 6 should a row ever expect 5.
        const int32_t shownForOther[] = {c.expectedValue == 5 ? 6 : 5};
        const KS::FieldInfo other = {.id = 'FIEL', .showIfField = 'CTRL', .showIfValues = shownForOther,
                                     .showIfValueCount = 1};
        EXPECT_TRUE(KS::IsFieldHidden(other, cell)) << c.name;
    }
}

TEST_F(FieldInstanceTest, HiddenControllerHidesTheFieldsItControls)
{
    struct Case {
        int32_t mode;
        float speed;
        bool speedHidden;
        bool detailHidden;
    };
    const Case cases[] = {
        {1, 1.0f, false, false},
        {2, 1.7f, false, false},
        {2, 3.0f, false, true},
        {0, 1.0f, true, true},  // Detail's own test would pass, but Speed is hidden
    };
    for (const Case& c : cases) {
        // Both controlling values are set for each row, since the cells keep what the previous row
        // stored. With Mode 2 and Speed 1.7, Speed is shown because 2 is in its list, and Detail
        // is shown because 1.7 is cut to 1.
        mCells[kMode].value.intValue = c.mode;
        mCells[kSpeed].value.floatValue = c.speed;
        EXPECT_EQ(KS::IsFieldHidden(sFields[kSpeed], mCells[kSpeed]), c.speedHidden) << c.mode << " " << c.speed;
        EXPECT_EQ(KS::IsFieldHidden(sFields[kDetail], mCells[kDetail]), c.detailHidden) << c.mode << " " << c.speed;
    }
    // A field without show-if values is always shown.
    EXPECT_FALSE(KS::IsFieldHidden(sFields[kMode], mCells[kMode]));
}

// At file level because the log callback below captures nothing and can reach only static storage.
std::vector<std::string> sErrors;

TEST(FieldInstance, ShowIfLoopEndsAndIsReported)
{
    // New cells hold 0, so both fields pass their own test at each step. Nothing but the loop
    // detection can end the walk.
    const int32_t shownForZero[] = {0};
    const KS::FieldInfo fields[] = {
        {.id = 'AAAA', .type = KS::FieldType::kInteger, .showIfField = 'BBBB', .showIfValues = shownForZero,
         .showIfValueCount = 1},
        {.id = 'BBBB', .type = KS::FieldType::kInteger, .showIfField = 'AAAA', .showIfValues = shownForZero,
         .showIfValueCount = 1},
    };
    const KS::StructDescription loop = {'LOOP', "Loop", "", 2, fields};
    KS::FieldInstance* cells = KS::InitializeFields(&loop);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells[0].showIfCell, &cells[1]);
    EXPECT_EQ(cells[1].showIfCell, &cells[0]);

    sErrors.clear();
    KS::HostCallbacks::SetLog(nullptr, [](const char* line) { sErrors.emplace_back(line); });
    // A loop is resolved in favour of showing the field, so it stays reachable despite the faulty
    // description.
    EXPECT_FALSE(KS::IsFieldHidden(fields[0], cells[0]));
    // Removed before the checks: a failing ASSERT leaves the function at once, and the callback
    // would otherwise stay installed for later tests.
    KS::HostCallbacks::SetLog(nullptr, nullptr);
    // One line for the whole walk, not one for each step around the loop.
    ASSERT_EQ(sErrors.size(), 1u);
    EXPECT_NE(sErrors[0].find("loops"), std::string::npos);
    KS::DestroyFields(cells, &loop);
}

} // namespace
