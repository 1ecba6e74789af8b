/*
 * Checks how a describable object hands out its state as an array of field cells and takes an
 * edited array back. EveryKind holds the state: GetInfo leads to its FillFields and UpdateInfo to
 * its ApplyFields, and both find a cell by its position in sFields. The fixture builds one object
 * with known values, and sKindCases gives each field kind a read, an edit and a check of the
 * result. Two more descriptions, with equal or nearly equal ids, show which foreign arrays are
 * accepted. Logged error lines collect in sErrors, which tells a refused update from an accepted
 * one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/HostCallbacks.h"
#include "core/DescribableObject.h"
#include "core/Handle.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"

namespace {

using KS::FieldInstance;
using KS::FieldType;

// The length of this array is repeated by hand as optionCount in sFields, so a new entry here
// needs that number raised as well.
const char* const sModes[] = {"Off", "On", "Auto"};
const char* const sFonts[] = {"Serif", "Sans"};

// One field of every kind, plus a list of up to 8 gradient colours.
const KS::FieldInfo sFields[] = {
    {.id = 'CONT', .label = "Count", .type = FieldType::kInteger, .minimum = 0.0f, .maximum = 10.0f, .step = 1.0f},
    {.id = 'SPED', .label = "Speed", .type = FieldType::kFloat},
    {.id = 'INFO', .label = "Info", .type = FieldType::kLabel},
    {.id = 'NAME', .label = "Name", .type = FieldType::kString},
    {.id = 'TINT', .label = "Tint", .type = FieldType::kColor},
    {.id = 'SHAD', .label = "Shade", .type = FieldType::kColorHSV},
    {.id = 'MODE', .label = "Mode", .type = FieldType::kStringList, .options = sModes, .optionCount = 3},
    {.id = 'LOOP', .label = "Loop", .type = FieldType::kBoolean},
    {.id = 'TARG', .label = "Target", .type = FieldType::kObjectReference},
    {.id = 'SEQU', .label = "Actions", .type = FieldType::kActionObject},
    {.id = 'IMAG', .label = "Image", .type = FieldType::kAssetReference},
    {.id = 'FONT', .label = "Font", .type = FieldType::kAutocompleteString, .options = sFonts, .optionCount = 2},
    {.id = 'NOTE', .label = "Notes", .type = FieldType::kMultilineString},
    {.id = 'RULE', .label = nullptr, .type = FieldType::kHorizontalRule},
    {.id = 'LIST', .label = "List", .type = FieldType::kListReference},
    {.id = 'CHAN', .label = "Channel", .type = FieldType::kChannelList},
    {.id = 'SAME', .label = nullptr, .type = FieldType::kSameLine},
    {.id = 'PICK', .label = "Pick", .type = FieldType::kDynamicStringList},
    {.id = 'GRAD', .label = "Gradient", .type = FieldType::kColor, .maxElementCount = 8},
};
// The count comes from the array itself, 19 entries here, so a new field is counted without a
// second edit. FillFields and ApplyFields use fixed positions, though, and inserting a field
// anywhere but at the end shifts all the indices after it.
const KS::StructDescription sDescription = {'KIND', "Every Kind", "One field of every kind.",
                                            int32_t(sizeof(sFields) / sizeof(sFields[0])), sFields};

// Four plain floats, 16 bytes with nothing else inside, so a colour can be copied to and from a
// cell's colour array with memcpy.
struct Color {
    float channels[4];
};

// A describable object whose state is one member per field.
class EveryKind : public KS::DescribableObject {
public:
    // Hands out the address of a namespace constant, so the description is shared by all EveryKind
    // objects and outlives them.
    const KS::StructDescription* Describe() const override { return &sDescription; }

    int32_t mCount = 0;
    uint64_t mCountVariable = 0;
    uint64_t mCountOwner = 0;
    float mSpeed = 0.0f;
    std::string mName;
    Color mTint = {};
    Color mShade = {};
    int32_t mMode = 0;
    bool mLoop = false;
    int64_t mTarget = -1;
    std::string mTargetName;  // used instead of mTarget when not empty
    uint64_t mSequence = 0;
    std::string mImage;
    std::string mFont;
    std::string mNotes;
    uint64_t mListID = 0;
    uint64_t mListOwner = 0;
    uint32_t mListSource = 2;
    int32_t mChannel = 0;
    int32_t mPick = 0;
    std::vector<const char*> mPickOptions = {"First", "Second"};
    std::vector<Color> mGradient;

protected:
    // Text cells borrow pointers into the object's own strings. Such a pointer holds only until
    // that string changes or the object dies. Cells 13 and 16, the rule and the same-line marker,
    // carry no state and are left as they came; the table expects them to read as 0.
    void FillFields(FieldInstance* cells) override
    {
        cells[0].value.intValue = mCount;
        cells[0].variableID = mCountVariable;
        cells[0].variableOwner = mCountOwner;
        cells[1].value.floatValue = mSpeed;
        cells[2].value.text = "Read only";
        cells[3].value.text = mName.c_str();
        std::memcpy(cells[4].value.color, mTint.channels, sizeof(mTint.channels));
        std::memcpy(cells[5].value.color, mShade.channels, sizeof(mShade.channels));
        cells[6].value.intValue = mMode;
        cells[7].value.boolValue = mLoop ? 1 : 0;
        // The flag says which member of value is in use: 1 for a name in text, 0 for a number in
        // objectID. It must be set on both paths because the array is reused, and a 1 from an
        // earlier fill would make ApplyFields take a number for a text pointer.
        cells[8].nameFlag = mTargetName.empty() ? 0 : 1;
        if (mTargetName.empty()) {
            cells[8].value.objectID = mTarget;
        } else {
            cells[8].value.text = mTargetName.c_str();
        }
        cells[9].value.id = mSequence;
        // An empty path is shown as null rather than as "". ApplyFields does the reverse, so an
        // image that is not set survives the round trip.
        cells[10].value.text = mImage.empty() ? nullptr : mImage.c_str();
        cells[11].value.text = mFont.c_str();
        cells[12].value.text = mNotes.c_str();
        cells[14].value.id = mListID;
        cells[14].listOwner = mListOwner;
        cells[14].listSource = mListSource;
        cells[15].value.intValue = mChannel;
        cells[17].value.intValue = mPick;
        cells[17].dynamicOptions = mPickOptions.data();
        // The size is in bytes, not entries: two options of 8 bytes each give 16, the number the
        // table checks for.
        cells[17].dynamicOptionsSize = int32_t(mPickOptions.size() * sizeof(const char*));
        FieldInstance& gradient = cells[18];
        // The loop below fills one element cell per colour, so mGradient must not hold more than
        // the 8 elements that sFields declares.
        gradient.elementCount = int32_t(mGradient.size());
        for (size_t i = 0; i < mGradient.size(); ++i) {
            std::memcpy(gradient.value.elements[i].value.color, mGradient[i].channels, sizeof(Color));
        }
    }

    // Mirrors FillFields index by index. Cell 2, the read-only label, is not read back, so an edit
    // to it is dropped. The option list of cell 17 is not taken back either, only the chosen
    // index.
    void ApplyFields(const FieldInstance* cells) override
    {
        mCount = cells[0].value.intValue;
        mCountVariable = cells[0].variableID;
        mCountOwner = cells[0].variableOwner;
        mSpeed = cells[1].value.floatValue;
        // Assigning to a std::string copies the characters, so the cell's buffer may change
        // afterwards. The pointer must not be null; the same holds for cells 11 and 12.
        mName = cells[3].value.text;
        std::memcpy(mTint.channels, cells[4].value.color, sizeof(mTint.channels));
        std::memcpy(mShade.channels, cells[5].value.color, sizeof(mShade.channels));
        mMode = cells[6].value.intValue;
        mLoop = cells[7].value.boolValue != 0;
        if (cells[8].nameFlag != 0) {
            mTargetName = cells[8].value.text;
        } else {
            // The name has to go when a number arrives, since FillFields prefers a name that is
            // not empty and would go on showing the old one. In the other direction mTarget simply
            // keeps its last value, hidden behind the name.
            mTargetName.clear();
            mTarget = cells[8].value.objectID;
        }
        mSequence = cells[9].value.id;
        mImage = cells[10].value.text != nullptr ? cells[10].value.text : "";
        mFont = cells[11].value.text;
        mNotes = cells[12].value.text;
        mListID = cells[14].value.id;
        mListOwner = cells[14].listOwner;
        mListSource = cells[14].listSource;
        mChannel = cells[15].value.intValue;
        mPick = cells[17].value.intValue;
        const FieldInstance& gradient = cells[18];
        // Resizing first lets the list both grow and shrink to the edited count: with 2 colours
        // held and a count of 3, a third entry is added and then overwritten by the copy below.
        mGradient.resize(size_t(gradient.elementCount));
        for (size_t i = 0; i < mGradient.size(); ++i) {
            std::memcpy(mGradient[i].channels, gradient.value.elements[i].value.color, sizeof(Color));
        }
    }
};

// A different class whose ids happen to match EveryKind's position by position.
const KS::FieldInfo sLookAlikeFields[] = {
    {.id = 'CONT', .type = FieldType::kFloat},  {.id = 'SPED'}, {.id = 'INFO'}, {.id = 'NAME'}, {.id = 'TINT'},
    {.id = 'SHAD'}, {.id = 'MODE'}, {.id = 'LOOP'}, {.id = 'TARG'}, {.id = 'SEQU'}, {.id = 'IMAG'},
    {.id = 'FONT'}, {.id = 'NOTE'}, {.id = 'RULE'}, {.id = 'LIST'}, {.id = 'CHAN'}, {.id = 'SAME'},
    {.id = 'PICK'}, {.id = 'GRAD', .type = FieldType::kColor, .maxElementCount = 8},
};
// The 19 is written by hand and must match the array above. The first field is declared as a float
// where EveryKind has an integer, so the two layouts agree in ids but not in types.
const KS::StructDescription sLookAlike = {'LOOK', "Look Alike", "", 19, sLookAlikeFields};

// Same ids except the last.
const KS::FieldInfo sNearFields[] = {
    {.id = 'CONT'}, {.id = 'SPED'}, {.id = 'INFO'}, {.id = 'NAME'}, {.id = 'TINT'}, {.id = 'SHAD'}, {.id = 'MODE'},
    {.id = 'LOOP'}, {.id = 'TARG'}, {.id = 'SEQU'}, {.id = 'IMAG'}, {.id = 'FONT'}, {.id = 'NOTE'}, {.id = 'RULE'},
    {.id = 'LIST'}, {.id = 'CHAN'}, {.id = 'SAME'}, {.id = 'PICK'}, {.id = 'GRDX'},
};
// Only the nineteenth id differs, 'GRDX' against 'GRAD'. A comparison that stopped before the last
// field would wrongly accept this layout.
const KS::StructDescription sNear = {'NEAR', "Near", "", 19, sNearFields};

// A class without reflected fields.
class Fieldless : public KS::DescribableObject {
public:
    // With no description there are no cells to fill or apply, which is why neither FillFields nor
    // ApplyFields is overridden here.
    const KS::StructDescription* Describe() const override { return nullptr; }
};

// Lives at namespace scope because the log callback captures nothing and has no other way to reach
// it.
std::vector<std::string> sErrors;

class DescribableObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list outlives each test, so lines from the previous one must be dropped before the
        // callback is installed and the object is made.
        sErrors.clear();
        KS::HostCallbacks::SetLog(nullptr, [](const char* line) { sErrors.emplace_back(line); });
        MakeObject();
    }
    // Removes the callback so that lines logged after this test do not end up in sErrors.
    void TearDown() override { KS::HostCallbacks::SetLog(nullptr, nullptr); }

    // Also called in the middle of a test: assigning the handle swaps in a fresh object, so cells
    // obtained from the previous one must not be used afterwards.
    void MakeObject()
    {
        mObject = KS::ObjectTracker::GetInstance()->CreateObject<EveryKind>(0);
        EveryKind& o = *mObject;
        o.mCount = 3;
        // Wider than 32 bits on purpose, as is mListOwner below: a cell that narrowed the value
        // would fail the comparison.
        o.mCountVariable = 0x1234567890ull;
        o.mCountOwner = 77;
        o.mSpeed = 1.5f;
        o.mName = "Hero";
        o.mTint = {{0.1f, 0.2f, 0.3f, 0.4f}};
        o.mShade = {{180.0f, 0.5f, 0.25f, 1.0f}};
        o.mMode = 2;
        o.mLoop = true;
        o.mTarget = -2;  // "(this object)"
        o.mSequence = 0xABCDEF;
        o.mImage = "Images/hero.png";
        o.mFont = "Serif";
        o.mNotes = "line one\nline two";
        o.mListID = 99;
        o.mListOwner = 0x500000003ull;
        o.mListSource = 3;
        o.mChannel = 5;
        o.mPick = 1;
        o.mGradient = {{{1, 0, 0, 1}}, {{0, 0, 1, 1}}};
    }

    KS::Handle<EveryKind> mObject;
};

// Compares bytes, not values, which is right here because colours are only copied and never
// computed. It would tell 0.0 from -0.0.
bool SameColor(const float* a, const float* b) { return std::memcmp(a, b, 4 * sizeof(float)) == 0; }

// Per kind: what the cell shows of the fixture's state, an edit, and how the edit lands.
struct KindCase {
    FieldType type;
    // These are plain function pointers, so the lambdas in the table cannot capture; all they know
    // comes in through the argument.
    void (*read)(const FieldInstance& cell);
    void (*edit)(FieldInstance& cell);
    void (*written)(const EveryKind& object);
};

// Differs in each channel from both fixture colours, so a channel that was not written back shows
// up.
const float kNewColor[4] = {0.9f, 0.8f, 0.7f, 0.6f};

// One entry per kind. The edits go beyond what the descriptions suggest: "Monospace" is not among
// the font options and is still expected to land. The list field at index 18 has its own test.
const KindCase sKindCases[] = {
    {FieldType::kInteger,
     [](const FieldInstance& c) {
         EXPECT_EQ(c.value.intValue, 3);
         EXPECT_EQ(c.variableID, 0x1234567890ull);
         EXPECT_EQ(c.variableOwner, 77u);
     },
     [](FieldInstance& c) {
         // Lies below the field's minimum of 0, and the check expects -8 unchanged: the range in
         // the description is not enforced when cells are written back.
         c.value.intValue = -8;
         c.variableID = 0;
         c.variableOwner = 0;
     },
     [](const EveryKind& o) {
         EXPECT_EQ(o.mCount, -8);
         EXPECT_EQ(o.mCountVariable, 0u);
     }},
    {FieldType::kFloat, [](const FieldInstance& c) { EXPECT_EQ(c.value.floatValue, 1.5f); },
     [](FieldInstance& c) { c.value.floatValue = -0.25f; },
     [](const EveryKind& o) { EXPECT_EQ(o.mSpeed, -0.25f); }},
    {FieldType::kLabel, [](const FieldInstance& c) { EXPECT_STREQ(c.value.text, "Read only"); },
     [](FieldInstance& c) { c.value.text = "ignored"; }, [](const EveryKind&) {}},
    {FieldType::kString, [](const FieldInstance& c) { EXPECT_STREQ(c.value.text, "Hero"); },
     [](FieldInstance& c) { c.value.text = "Villain"; },
     [](const EveryKind& o) { EXPECT_EQ(o.mName, "Villain"); }},
    {FieldType::kColor,
     [](const FieldInstance& c) {
         const float expected[4] = {0.1f, 0.2f, 0.3f, 0.4f};
         EXPECT_TRUE(SameColor(c.value.color, expected));
     },
     [](FieldInstance& c) { std::memcpy(c.value.color, kNewColor, sizeof(kNewColor)); },
     [](const EveryKind& o) { EXPECT_TRUE(SameColor(o.mTint.channels, kNewColor)); }},
    {FieldType::kColorHSV,
     [](const FieldInstance& c) {
         const float expected[4] = {180.0f, 0.5f, 0.25f, 1.0f};
         EXPECT_TRUE(SameColor(c.value.color, expected));
     },
     [](FieldInstance& c) { std::memcpy(c.value.color, kNewColor, sizeof(kNewColor)); },
     [](const EveryKind& o) { EXPECT_TRUE(SameColor(o.mShade.channels, kNewColor)); }},
    {FieldType::kStringList, [](const FieldInstance& c) { EXPECT_EQ(c.value.intValue, 2); },
     [](FieldInstance& c) { c.value.intValue = 0; }, [](const EveryKind& o) { EXPECT_EQ(o.mMode, 0); }},
    {FieldType::kBoolean, [](const FieldInstance& c) { EXPECT_EQ(c.value.boolValue, 1); },
     [](FieldInstance& c) { c.value.boolValue = 0; }, [](const EveryKind& o) { EXPECT_FALSE(o.mLoop); }},
    {FieldType::kObjectReference,
     [](const FieldInstance& c) {
         EXPECT_EQ(c.value.objectID, -2);
         EXPECT_EQ(c.nameFlag, 0u);
     },
     [](FieldInstance& c) {
         // Text and flag have to change together, since ApplyFields looks at the flag to decide
         // which member of value to read.
         c.value.text = "Enemies";
         c.nameFlag = 1;
     },
     [](const EveryKind& o) { EXPECT_EQ(o.mTargetName, "Enemies"); }},
    {FieldType::kActionObject, [](const FieldInstance& c) { EXPECT_EQ(c.value.id, 0xABCDEFu); },
     [](FieldInstance& c) { c.value.id = 0x1122334455667788ull; },
     [](const EveryKind& o) { EXPECT_EQ(o.mSequence, 0x1122334455667788ull); }},
    {FieldType::kAssetReference, [](const FieldInstance& c) { EXPECT_STREQ(c.value.text, "Images/hero.png"); },
     [](FieldInstance& c) { c.value.text = nullptr; }, [](const EveryKind& o) { EXPECT_EQ(o.mImage, ""); }},
    {FieldType::kAutocompleteString, [](const FieldInstance& c) { EXPECT_STREQ(c.value.text, "Serif"); },
     [](FieldInstance& c) { c.value.text = "Monospace"; },
     [](const EveryKind& o) { EXPECT_EQ(o.mFont, "Monospace"); }},
    {FieldType::kMultilineString, [](const FieldInstance& c) { EXPECT_STREQ(c.value.text, "line one\nline two"); },
     [](FieldInstance& c) { c.value.text = "a\nb\nc"; }, [](const EveryKind& o) { EXPECT_EQ(o.mNotes, "a\nb\nc"); }},
    {FieldType::kHorizontalRule, [](const FieldInstance& c) { EXPECT_EQ(c.value.id, 0u); },
     [](FieldInstance&) {}, [](const EveryKind&) {}},
    {FieldType::kListReference,
     [](const FieldInstance& c) {
         EXPECT_EQ(c.value.id, 99u);
         EXPECT_EQ(c.listOwner, 0x500000003ull);
         EXPECT_EQ(c.listSource, 3u);
     },
     [](FieldInstance& c) {
         c.value.id = 100;
         c.listOwner = ~uint64_t(0);
         c.listSource = 1;
     },
     [](const EveryKind& o) {
         EXPECT_EQ(o.mListID, 100u);
         EXPECT_EQ(o.mListOwner, ~uint64_t(0));
         EXPECT_EQ(o.mListSource, 1u);
     }},
    {FieldType::kChannelList, [](const FieldInstance& c) { EXPECT_EQ(c.value.intValue, 5); },
     [](FieldInstance& c) { c.value.intValue = 12; }, [](const EveryKind& o) { EXPECT_EQ(o.mChannel, 12); }},
    {FieldType::kSameLine, [](const FieldInstance& c) { EXPECT_EQ(c.value.id, 0u); }, [](FieldInstance&) {},
     [](const EveryKind&) {}},
    {FieldType::kDynamicStringList,
     [](const FieldInstance& c) {
         EXPECT_EQ(c.value.intValue, 1);
         // Asserted rather than expected, because the next line reads the second option and needs
         // both pointers to be there. A failed assert leaves only this lambda, not the test that
         // called it.
         ASSERT_EQ(c.dynamicOptionsSize, 16);
         EXPECT_STREQ(c.dynamicOptions[1], "Second");
     },
     [](FieldInstance& c) { c.value.intValue = 0; }, [](const EveryKind& o) { EXPECT_EQ(o.mPick, 0); }},
};

TEST_F(DescribableObjectTest, FixtureHasOneFieldOfEveryKind)
{
    std::set<int32_t> kinds;
    for (const KS::FieldInfo& field : sFields) {
        kinds.insert(int32_t(field.type));
    }
    // A set ignores repeats: kColor occurs twice, for the tint and the gradient, so 19 fields give
    // 18 kinds. A kind added to the enum without a field here makes the numbers differ.
    EXPECT_EQ(kinds.size(), size_t(KS::kFieldTypeCount));
    ASSERT_EQ(std::size(sKindCases), size_t(KS::kFieldTypeCount));
}

TEST_F(DescribableObjectTest, EveryKindIsReadCheckedAndWrittenBack)
{
    for (const KindCase& c : sKindCases) {
        SCOPED_TRACE(KS::FieldTypeToString(c.type));
        int32_t index = int32_t(c.type);  // the fixture lists the kinds in value order
        // Guards the shortcut above: if the enum and sFields drift apart, the test stops here
        // instead of checking the wrong cell.
        ASSERT_EQ(sFields[index].type, c.type);

        // The array belongs to the object, so this test does not destroy it. Asking again refills
        // the same memory.
        FieldInstance* cells = mObject->GetInfo(false);
        ASSERT_NE(cells, nullptr);
        EXPECT_TRUE(KS::CheckFieldIntegrity(&sDescription, cells));
        EXPECT_EQ(cells[index].id, sFields[index].id);
        c.read(cells[index]);

        c.edit(cells[index]);
        mObject->UpdateInfo(cells);
        c.written(*mObject);

        // The array is made once and refilled from the written state.
        EXPECT_EQ(mObject->GetInfo(false), cells);
        // The refill replaced the edited cell with what the object now holds. Applying it once
        // more must change nothing, which proves that FillFields and ApplyFields agree for this
        // kind.
        mObject->UpdateInfo(cells);
        c.written(*mObject);
        MakeObject();  // back to the fixture state for the next kind
    }
    EXPECT_TRUE(sErrors.empty());
}

TEST_F(DescribableObjectTest, ListFieldRoundTripsThroughElementCells)
{
    FieldInstance* cells = mObject->GetInfo(false);
    ASSERT_NE(cells, nullptr);
    FieldInstance& gradient = cells[18];
    ASSERT_EQ(gradient.elementCount, 2);
    EXPECT_EQ(gradient.elementCapacity, 8);
    EXPECT_EQ(gradient.value.elements[1].value.color[2], 1.0f);

    // Raising the count is enough to add an element. The cells up to the capacity of 8 already
    // exist, so element 2 can be written without any allocation.
    gradient.elementCount = 3;
    std::memcpy(gradient.value.elements[2].value.color, kNewColor, sizeof(kNewColor));
    mObject->UpdateInfo(cells);
    ASSERT_EQ(mObject->mGradient.size(), 3u);
    EXPECT_TRUE(SameColor(mObject->mGradient[2].channels, kNewColor));
}

TEST_F(DescribableObjectTest, TextsAreCopiedOutOfTheEditorsBuffers)
{
    FieldInstance* cells = mObject->GetInfo(true);
    ASSERT_NE(cells, nullptr);
    char buffer[16] = "Edited";
    cells[3].value.text = buffer;
    mObject->UpdateInfo(cells);
    // Overwrites the buffer after the update. "Scribbled" takes 10 bytes with its terminator and
    // fits the 16. Had the object kept the pointer, mName would now read "Scribbled".
    std::strcpy(buffer, "Scribbled");
    EXPECT_EQ(mObject->mName, "Edited");
    // Cell 3 still points at the stack buffer here, so this relies on DestroyFields leaving text
    // pointers alone.
    KS::DestroyFields(cells, &sDescription);
}

TEST_F(DescribableObjectTest, CopyIsOwnedByTheCallerAndLeavesTheObjectAlone)
{
    FieldInstance* own = mObject->GetInfo(false);
    FieldInstance* copy = mObject->GetInfo(true);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, own);
    // The element cells need their own copy too. If both arrays shared them, the edit of element 0
    // below would show through in the object's array.
    EXPECT_NE(copy[18].value.elements, own[18].value.elements);
    EXPECT_EQ(copy[0].value.intValue, 3);

    copy[0].value.intValue = 42;
    copy[18].value.elements[0].value.color[0] = 0.5f;
    EXPECT_EQ(mObject->mCount, 3);
    EXPECT_EQ(own[0].value.intValue, 3);
    EXPECT_EQ(own[18].value.elements[0].value.color[0], 1.0f);

    // An undo record holding the copy restores the old value later.
    mObject->mCount = 5;
    // Has to be taken before the copy is applied, while the count is still 5. Applying the copy
    // then gives 42, and applying this record brings back 5.
    FieldInstance* undo = mObject->GetInfo(true);
    mObject->UpdateInfo(copy);
    EXPECT_EQ(mObject->mCount, 42);
    mObject->UpdateInfo(undo);
    EXPECT_EQ(mObject->mCount, 5);
    // Each array made with GetInfo(true) is released by its caller, with the description it was
    // built from. The one in own stays with the object.
    KS::DestroyFields(copy, &sDescription);
    KS::DestroyFields(undo, &sDescription);
}

TEST_F(DescribableObjectTest, CellsOfAnotherLayoutAreRefused)
{
    FieldInstance* near = KS::InitializeFields(&sNear);
    ASSERT_NE(near, nullptr);
    // A marker value: if the array were taken despite its last id, mCount would become 1000
    // instead of staying 3.
    near[0].value.intValue = 1000;
    mObject->UpdateInfo(near);
    EXPECT_EQ(mObject->mCount, 3);
    mObject->UpdateInfo(nullptr);
    EXPECT_EQ(mObject->mCount, 3);
    // One line for the foreign layout and one for the null array. The first must name the
    // description of the object that refused.
    ASSERT_EQ(sErrors.size(), 2u);
    EXPECT_NE(sErrors[0].find("Every Kind"), std::string::npos);
    KS::DestroyFields(near, &sNear);
}

TEST_F(DescribableObjectTest, CellsOfAnotherClassWithTheSameIdsAreTakenAsTheirs)
{
    FieldInstance* foreign = KS::InitializeFields(&sLookAlike);
    ASSERT_NE(foreign, nullptr);
    // Written as an integer although this layout calls the field a float. It still arrives as
    // 1000, so ids decide whether an array is accepted, and types do not.
    foreign[0].value.intValue = 1000;
    const char* texts = "";
    // ApplyFields assigns these three cells straight to strings, so they need a text that is not
    // null. Cell 10 may be null, and cell 8 is read as text only when its flag is set.
    for (int index : {3, 11, 12}) {
        foreign[index].value.text = texts;
    }
    mObject->UpdateInfo(foreign);
    EXPECT_EQ(mObject->mCount, 1000);
    EXPECT_TRUE(sErrors.empty());
    KS::DestroyFields(foreign, &sLookAlike);
}

TEST_F(DescribableObjectTest, ClassWithoutFieldsHasNoCells)
{
    KS::Handle<Fieldless> object = KS::ObjectTracker::GetInstance()->CreateObject<Fieldless>(0);
    EXPECT_EQ(object->GetInfo(false), nullptr);
    EXPECT_EQ(object->GetInfo(true), nullptr);
    // Null is silently ignored here, while the same call on a class with fields logs an error.
    object->UpdateInfo(nullptr);
    EXPECT_TRUE(sErrors.empty());
}

} // namespace
