/*
 * Types values into the Inspector on a copied sample project and compares the serialized scene
 * around each edit. The rows of the edit table all pass through one loop of edit, undo and redo,
 * so the changes pile up on the same object and the final save holds them together. After the
 * reload, the values are read through the object and component calls rather than from the pane.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EditorPanesFixture.h"
#include "api/ObjectClipboardCommands.h"
#include "api/ComponentFieldCommands.h"
#include "api/ObjectCommands.h"
#include "api/ProjectCommands.h"
#include "api/SelectionCommands.h"
#include "core/StructDescription.h"

namespace KS {
namespace {

// The sample's title scene in the whole editor: everything selected, the
// first object's rows edited in the Inspector, each edit one step that
// Ctrl+Z gives back, and the edits redone kept through a save and a reload.
class InspectorWholeEditorTest : public EditorPanesFixture {
protected:
    ImRect Field(std::initializer_list<const char*> path)
    {
        ImRect rect;
        EXPECT_TRUE(FindItem("Inspector", IdIn("Inspector", path), &rect));
        return rect;
    }
    ::ObjectInfo Describe(uint64_t id)
    {
        ::ObjectInfo info = {};
        DescribeObject(&info, id);
        return info;
    }
};

TEST_F(InspectorWholeEditorTest, EachRowEditIsOneStepThatCtrlZUndoesAndTheRedoneEditsSurviveASave)
{
    CopySample();
    Open("Title.sne");
    SelectAllObjects();
    mDriver.Frames(2);
    ASSERT_GT(GetSelectedCount(), 1);
    const uint64_t first = GetSelectedID(0);
    // The image's opacity row, under its section's scope: the cells' address.
    const StructDescription* image = GetComponentDescription(first, 0);
    ASSERT_NE(image, nullptr);
    // This index serves twice: in the slider's label here and as the position in the cell array
    // after the reload.
    const int opacity = GetFieldIndex(image, 'RDOP');
    ASSERT_GE(opacity, 0);
    const FieldInstance* cells = GetComponentFields(first, 0);
    char slider[32];
    std::snprintf(slider, sizeof(slider), "##_%d_slider", opacity);
    // Rebuilds the widget's ID by hand: the window name seeds the hash of the pointer's own bytes,
    // which seeds the label, so index 2 would give "##_2_slider". It is computed once, so the last
    // edit finds its row only while the cells stay at this address.
    const ImGuiID opacityRow = ImHashStr(slider, 0, ImHashData(&cells, sizeof(cells), ImHashStr("Inspector")));
    struct Edit {
        const char* what;
        std::function<void()> act;
    };
    const Edit edits[] = {
        {"name", [&] { TypeInto(Field({"##_Name"}), "Heading"); }},
        {"position x", [&] { TypeNumber(Field({"position_", "##_0_slider"}), "-40"); }},
        {"scale y", [&] { TypeNumber(Field({"scale_", "##_3_slider"}), "1.5"); }},
        {"rotation", [&] { TypeNumber(Field({"rotation_", "##_4_slider"}), "12"); }},
        {"image opacity",
         [&] {
             ImRect row;
             // A failed ASSERT leaves only this lambda; the loop's check that the scene changed
             // then ends the test.
             ASSERT_TRUE(FindItem("Inspector", opacityRow, &row));
             TypeNumber(row, "0.25");
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        const std::string before = mRoot.SerializedScene();
        edit.act();
        const std::string after = mRoot.SerializedScene();
        ASSERT_NE(after, before);
        PressShortcut('Z', false);
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "") << "one Ctrl+Z, the whole edit";
        // Redo leaves the edit in place, so the next round's "before" already contains it.
        PressShortcut('Z', true);
        EXPECT_EQ(EditorTestRoot::Difference(after, mRoot.SerializedScene()), "");
    }
    ASSERT_TRUE(SaveSceneToPath((mProject + "/Title.sne").c_str()));
    ASSERT_TRUE(mRoot.LoadScene(mProject + "/Title.sne"));
    // The object is found by its new name, which also proves that the name edit was saved.
    const std::vector<uint64_t> ids = mRoot.IdsOfObjectsNamed({"Heading"});
    ASSERT_EQ(ids.size(), 1u);
    const ::ObjectInfo info = Describe(ids[0]);
    EXPECT_FLOAT_EQ(info.x, -40.0f);
    EXPECT_FLOAT_EQ(info.scaleY, 1.5f);
    EXPECT_FLOAT_EQ(info.rotation, 12.0f);
    const FieldInstance* reloaded = GetComponentFields(ids[0], 0);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_FLOAT_EQ(reloaded[opacity].value.floatValue, 0.25f);
}

} // namespace
} // namespace KS
