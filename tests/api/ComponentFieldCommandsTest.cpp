/*
 * Exercises the commands through which an inspector reads and writes component fields, using one
 * object with a tag component and a FieldTestComponent. Most tests fetch a component's cells,
 * change and mark some, pass them to UpdateComponentFields, then compare the component's values
 * with the number and name of the undo steps. Object id and component index address each call, and
 * the steps land on the undo stack of the fixture's root. The last two tests need only a root:
 * they look up component descriptions and names by type.
 */
#include "api/ComponentFieldCommands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "api/UndoCommands.h"
#include "components/TagComponent.h"
#include "core/FieldInstance.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"
#include "support/FieldTestComponent.h"

namespace {

using KS::FieldInstance;
using KS::GameObject;
using KS::Handle;

constexpr int kInteger = 0;  // field kinds of FieldTestComponent, by index
constexpr int kFloat = 1;
constexpr int kText = 2;
constexpr int kList = 4;
constexpr int kOtherInteger = 5;
// The last field. Marking it alone applies the edit but records no step.
constexpr int kHidden = FieldTestComponent::kFieldCount - 1;

class ComponentFieldCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mObject = mRoot.AddObject("Object", 0, 0);
        // Added first, so the tag has index 0 and the field component index 1, which kIndex and
        // the tests on the tag rely on.
        mObject->AddComponent<KS::TagComponent>();
        mComponent = mObject->AddComponent<FieldTestComponent>();
        mID = mObject->GetUniqueID();
    }
    // The inspector's road: read the live cells, change some, mark them, write back.
    template <typename Change>
    void Edit(Change change) const
    {
        FieldInstance* cells = GetComponentFields(mID, kIndex);
        // A failed ASSERT leaves only Edit, not the test that called it; the checks after the call
        // still run.
        ASSERT_NE(cells, nullptr);
        change(cells);
        UpdateComponentFields(mID, kIndex, cells);
    }
    // Sets value and mark together. The mark decides whether a step is made and how it is named;
    // the value is written back even without one.
    static void SetInteger(FieldInstance* cells, int field, int value)
    {
        cells[field].value.intValue = value;
        cells[field].modified = 1;
    }
    int32_t Steps() const { return mRoot.Undo().GetCheckpointCount(); }

    static constexpr int kIndex = 1;
    EditorTestRoot mRoot;
    Handle<GameObject> mObject;
    Handle<FieldTestComponent> mComponent;
    uint64_t mID = 0;
};

// One marked field gives the step its own name, two give it the object's, and a hidden field or no
// mark gives no step at all.
TEST_F(ComponentFieldCommandsTest, TheMarkedCellsNameTheStep)
{
    struct Case {
        const char* what;
        int first;   // -1: none marked
        int second;  // -1: none
        const char* step;
    };
    const Case cases[] = {
        {"one visible field", kInteger, -1, "Change Field 0"},
        {"a field shown only sometimes", kFloat, -1, "Change Field 1"},
        {"two fields", kInteger, kOtherInteger, "Change Object"},
        {"a hidden field", kHidden, -1, nullptr},
        {"nothing marked", -1, -1, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Starts each case from an empty stack, so the count below is exactly 1 or 0.
        mRoot.Undo().FlushCheckpoints();
        Edit([&](FieldInstance* cells) {
            for (int field : {test.first, test.second}) {
                if (field >= 0) {
                    cells[field].modified = 1;
                }
            }
            // Left unmarked unless the case marks kInteger itself, which shows that unmarked
            // values are applied too.
            cells[kInteger].value.intValue = 7;
        });
        // Applied in every case, with or without a step.
        EXPECT_EQ(mComponent->GetInteger(kInteger), 7);
        EXPECT_EQ(Steps(), test.step != nullptr ? 1 : 0);
        // EXPECT_STREQ takes two null pointers as equal, so a null step also checks that no
        // operation is named.
        EXPECT_STREQ(GetLastUndoOperation(), test.step);
        EXPECT_EQ(GetComponentFields(mID, kIndex)[kInteger].modified, 0) << "the marks are cleared";
        Undo();
        // Where no step was made, the undo above has nothing to take back and the 7 stays. This
        // unmarked edit resets it to 0 without adding a step.
        Edit([](FieldInstance* cells) { cells[kInteger].value.intValue = 0; });
    }
}

TEST_F(ComponentFieldCommandsTest, EditsOfOneComponentMergeUntilTheStepIsClosed)
{
    Edit([](FieldInstance* cells) { SetInteger(cells, kInteger, 1); });
    // Taken after the first edit: the two edits merged into its step must not change the
    // identifier again.
    const int32_t dirty = GetDirtyIdentifier();
    Edit([](FieldInstance* cells) {
        cells[kFloat].value.floatValue = 2.5f;
        cells[kFloat].modified = 1;
    });
    Edit([](FieldInstance* cells) { SetInteger(cells, kOtherInteger, 3); });
    EXPECT_EQ(Steps(), 1);
    // The merged step keeps the name of its first edit, though it now covers three fields.
    EXPECT_STREQ(GetLastUndoOperation(), "Change Field 0");
    EXPECT_EQ(GetDirtyIdentifier(), dirty);

    Undo();
    EXPECT_EQ(mComponent->GetInteger(kInteger), 0);
    EXPECT_EQ(mComponent->GetFloat(kFloat), 0.0f);
    EXPECT_EQ(mComponent->GetInteger(kOtherInteger), 0);
    Redo();
    EXPECT_EQ(mComponent->GetInteger(kInteger), 1);
    EXPECT_EQ(mComponent->GetFloat(kFloat), 2.5f);
    EXPECT_EQ(mComponent->GetInteger(kOtherInteger), 3);

    // After a redo the step is closed: the next edit is a step of its own.
    Edit([](FieldInstance* cells) { SetInteger(cells, kInteger, 4); });
    EXPECT_EQ(Steps(), 2);
    // Without this the edit to 5 would merge into the step that set 4, and the count would stay at
    // 2.
    CloseUndoCheckpoint();
    Edit([](FieldInstance* cells) { SetInteger(cells, kInteger, 5); });
    EXPECT_EQ(Steps(), 3);
}

// Merging stops at the component: an edit of the tag on the same object opens a second step,
// although nothing closed the first.
TEST_F(ComponentFieldCommandsTest, EditsOfAnotherComponentMakeAStepOfTheirOwn)
{
    Edit([](FieldInstance* cells) { SetInteger(cells, kInteger, 1); });
    FieldInstance* tag = GetComponentFields(mID, 0);
    tag[0].value.text = "Enemy";
    tag[0].modified = 1;
    UpdateComponentFields(mID, 0, tag);
    EXPECT_EQ(Steps(), 2);
    EXPECT_STREQ(GetLastUndoOperation(), "Change Tag Name");
}

// The step's copies must own their texts: the cells borrow them from the
// editor's buffers and the component's strings, both gone by the undo.
TEST_F(ComponentFieldCommandsTest, TextsComeBackAfterTheirBuffersAreGone)
{
    auto editTexts = [this](const char* text, const char* element) {
        std::string buffer = text;
        std::string elementBuffer = element;
        Edit([&](FieldInstance* cells) {
            cells[kText].value.text = buffer.c_str();
            cells[kText].modified = 1;
            // The list is changed but not marked. The step made by the marked text must still
            // restore it, so a step covers the whole component and not just its marked cells.
            cells[kList].elementCount = 2;
            cells[kList].value.elements[0].value.text = elementBuffer.c_str();
            cells[kList].value.elements[1].value.text = buffer.c_str();
        });
        // Overwrites the strings the cells pointed at, which are then destroyed as the lambda
        // returns. A step holding pointers in place of copies could not give back "first" or
        // "one".
        buffer.assign(64, 'x');
        elementBuffer.assign(64, 'y');
    };
    editTexts("first", "one");
    // Keeps the second edit from merging into the first, as the undos below go back one edit at a
    // time.
    CloseUndoCheckpoint();
    editTexts("second", "two");
    ASSERT_EQ(Steps(), 2);

    Undo();
    EXPECT_EQ(mComponent->GetText(kText), "first");
    EXPECT_EQ(mComponent->GetList(kList), (std::vector<std::string>{"one", "first"}));
    Undo();
    EXPECT_EQ(mComponent->GetText(kText), "start");
    EXPECT_TRUE(mComponent->GetList(kList).empty());
    Redo();
    Redo();
    EXPECT_EQ(mComponent->GetText(kText), "second");
    EXPECT_EQ(mComponent->GetList(kList), (std::vector<std::string>{"two", "second"}));
}

// An array is accepted only if its cells fit the component's own fields. Otherwise nothing is
// applied, no step is made and the marks stay set.
TEST_F(ComponentFieldCommandsTest, CellsOfAnotherKindAreRefused)
{
    FieldInstance* tag = GetComponentFields(mID, 0);
    tag[0].value.text = "Enemy";
    tag[0].modified = 1;
    UpdateComponentFields(mID, kIndex, tag);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(mComponent->GetText(kText), "start");
    EXPECT_EQ(tag[0].modified, 1) << "a foreign array is not written to";

    // The component's own cells, with one cell's id spoiled.
    FieldInstance* cells = GetComponentFields(mID, kIndex);
    // One wrong id is enough to refuse the whole array, even for a cell whose new value would be
    // valid.
    cells[kInteger].id = 'XXXX';
    SetInteger(cells, kInteger, 5);
    UpdateComponentFields(mID, kIndex, cells);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(mComponent->GetInteger(kInteger), 0);
    // The id was spoiled in the component's own cells, so it is put back from the description.
    cells[kInteger].id = GetComponentDescription(mID, kIndex)->fields[kInteger].id;
}

TEST_F(ComponentFieldCommandsTest, WithoutAnEditorUndoStackTheEditIsAppliedAlone)
{
    TestRootBuilder player(KS::AppRoot::kModePlayer);
    // Makes the player root current, so the edit finds no editor undo stack, while mID still
    // resolves to the object in the editor's root.
    KS::PushCurrentPool(player.Pool());
    Edit([](FieldInstance* cells) { SetInteger(cells, kInteger, 9); });
    KS::PopCurrentPool();
    EXPECT_EQ(mComponent->GetInteger(kInteger), 9);
    EXPECT_EQ(Steps(), 0);
}

TEST_F(ComponentFieldCommandsTest, BadIdsAndIndexesGiveNothing)
{
    const uint64_t stale = KS::kNullObjectID - 1;
    // The object has two components, so 2 is the first index past the end; -1 and 1 << 30 lie
    // below and far above the range.
    for (int index : {-1, 2, 1 << 30}) {
        EXPECT_EQ(GetComponentDescription(mID, index), nullptr);
        EXPECT_EQ(GetComponentFields(mID, index), nullptr);
        // The cells are valid here, so only the index can be the reason that nothing happens.
        UpdateComponentFields(mID, index, GetComponentFields(mID, kIndex));
    }
    EXPECT_EQ(GetComponentDescription(stale, 0), nullptr);
    EXPECT_EQ(GetComponentFields(stale, 0), nullptr);
    UpdateComponentFields(mID, kIndex, nullptr);
    // A component's id is no object's.
    EXPECT_EQ(GetComponentFields(mComponent->GetUniqueID(), 0), nullptr);
    EXPECT_EQ(Steps(), 0);
}

// The description lookup and the validity check must agree: a type without a description is not a
// valid component type.
TEST(ComponentTypeCommandsTest, DescriptionsByTypeComeOnlyForComponentTypes)
{
    EditorTestRoot root;
    const StructDescription* text = GetComponentDescriptionByType('TEXT');
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->name, "Text Box");
    EXPECT_TRUE(IsValidComponentType('RDIM'));
    // An action, an asset's import settings, an unnamed component and nothing at all.
    for (int32_t type : {int32_t('SAVE'), int32_t('IAIS'), int32_t('NVCH'), int32_t(0), int32_t('TFLD')}) {
        EXPECT_EQ(GetComponentDescriptionByType(type), nullptr) << type;
        EXPECT_FALSE(IsValidComponentType(type)) << type;
    }
}

TEST(ComponentTypeCommandsTest, NamesAreListedInByteOrder)
{
    EditorTestRoot root;
    const TypeRegistryList list = GetComponentNames();
    // At least two names are needed, or the loop would compare no neighbours.
    ASSERT_GT(list.count, 1);
    int image = -1;
    int text = -1;
    for (int i = 0; i < list.count; ++i) {
        if (i > 0) {
            // Strictly less, so a name listed twice fails as well. strcmp orders by byte value,
            // which puts upper case letters before lower case ones.
            EXPECT_LT(std::strcmp(list.names[i - 1], list.names[i]), 0);
        }
        image = list.types[i] == 'RDIM' ? i : image;
        text = list.types[i] == 'TEXT' ? i : text;
    }
    EXPECT_STREQ(list.names[image], "Image");
    // "Image" comes before "Text Box", since 'I' is the smaller byte.
    EXPECT_LT(image, text);
}

} // namespace
