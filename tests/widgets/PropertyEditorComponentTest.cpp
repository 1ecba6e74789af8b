/*
 * Puts property fields over a real scene object and edits them with simulated mouse and keyboard
 * input. The fixture selects an empty scene, adds one object with a test component, and the tests
 * look up the rectangles of drawn widgets to aim clicks, typing and drags at them. Edits travel
 * from the live cells through the field widgets and back to the component by the component field
 * commands, which is where undo steps are counted. The other tests call a single field directly,
 * to check what a drop or a picked variable writes into the caller's values.
 */
#include <gtest/gtest.h>

#include <string>

#include "api/ComponentFieldCommands.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "api/VariableCommands.h"
#include "core/FieldInstance.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "shell/Pane.h"
#include "support/EditorTestRoot.h"
#include "support/FieldTestComponent.h"
#include "widgets/DragPayloads.h"
#include "widgets/WidgetWindowTest.h"

namespace {

class InspectorLikePane : public KS::Pane {
public:
    InspectorLikePane() : Pane("Inspector", 2, true) {}
    // The inspector's road: the live cells each frame, written back on any edit.
    void Draw(uint64_t object, int component, int first, int last)
    {
        // The pointer is fetched again on each draw and not kept, because the cells belong to a
        // pool that later frames reuse.
        KS::FieldInstance* cells = GetComponentFields(object, component);
        if (cells == nullptr)
            return;
        KS::VariableField::Context context;
        context.objectID = object;
        // One merged result covers the whole range, so an uncommitted change writes the cells back
        // just as a committed one does.
        if (DisplayFieldInstances(context, GetComponentDescription(object, component), cells, component, first,
                                  last) != KS::FIELD_EDIT_NONE)
            UpdateComponentFields(object, component, cells);
    }
};

class PropertyEditorComponentTest : public WidgetWindowTest {
protected:
    PropertyEditorComponentTest() : WidgetWindowTest("Inspector", ImVec2(0, 0), ImVec2(500, 400)) {}
    // A fatal failure here makes GoogleTest skip the test body, so the tests may use the handles
    // without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mObject = mRoot.AddObject("Object", 0, 0);
        mComponent = mObject->AddComponent<FieldTestComponent>();
        mID = mObject->GetUniqueID();
    }

    // Members are destroyed in reverse order, so the pane and both handles go before the root that
    // holds the scene.
    EditorTestRoot mRoot;
    KS::Handle<KS::GameObject> mObject;
    KS::Handle<FieldTestComponent> mComponent;
    uint64_t mID = 0;
    InspectorLikePane mPane;
};

TEST_F(PropertyEditorComponentTest, ATypedTextOutlivesThePoolAndIsOneUndoStep)
{
    // The index serves twice: as the place in the cell array and as the number in the widget's
    // label.
    constexpr int kText = 2;
    const std::string before = mRoot.SerializedScene();
    const int32_t steps = mRoot.Undo().GetCheckpointCount();
    Show([&] { mPane.Draw(mID, 0, 0, 3); }, 2);
    ImRect field;
    ASSERT_TRUE(mDriver.FindItemRect("Inspector", "##_2_text", &field));
    mDriver.Click(field.GetCenter());
    // End moves the caret behind the existing text, so the typed characters are appended and not
    // put where the click landed.
    mDriver.KeyDown(ImGuiKey_End);
    mDriver.Frame();
    mDriver.KeyUp(ImGuiKey_End);
    mDriver.Text("ed");
    mDriver.Frame();
    // The text arrives over two frames, so a checkpoint per changed frame would show up below as
    // more than one step.
    mDriver.Text("!");
    mDriver.Frame();
    Press(ImGuiKey_Enter);
    // Frames on: the pool is cleared and reused, the component keeps its own copy.
    mDriver.Frames(4);
    EXPECT_EQ(mComponent->GetText(kText), "started!");
    const KS::FieldInstance* cells = GetComponentFields(mID, 0);
    ASSERT_NE(cells, nullptr);
    EXPECT_STREQ(cells[kText].value.text, "started!");
    EXPECT_EQ(mRoot.Undo().GetCheckpointCount(), steps + 1) << "one typed edit is one undo step";
    Undo();
    EXPECT_EQ(mRoot.SerializedScene(), before);
}

TEST_F(PropertyEditorComponentTest, AnObjectDropCountsOnlyWithExactlyOneSelected)
{
    auto other = mRoot.AddObject("Other", 0, 0);
    KS::DragPayloads::ObjectList objects;
    objects.objects.push_back({"Other", other->GetUniqueID(), 0});
    // SetSelected begins each round with one object, and the first round then adds the second.
    for (int selected : {2, 1}) {
        SetSelected(mID);
        if (selected == 2)
            AddSelected(other->GetUniqueID());
        KS::ObjectReferenceFieldType type = KS::kObjectReferenceID;
        // All bits set stands for an untouched id, so a refused drop shows as this value still
        // being there.
        uint64_t id = uint64_t(-1);
        const char* text = nullptr;
        Show([&] {
            ImGui::Button("source", ImVec2(80, 20));
            if (ImGui::BeginDragDropSource()) {
                KS::DragPayloads::Publish(KS::DragPayloads::kObjectParent, objects.Encode());
                ImGui::EndDragDropSource();
            }
            KS::VariableField::ObjectReferenceField("Target", nullptr, KS::VariableField::Context{},
                                                    KS::kObjectFromList, type, id, &text, true, true, -1.0f);
        }, 2);
        ImRect source, target;
        ASSERT_TRUE(mDriver.FindItemRect("Inspector", "source", &source));
        ASSERT_TRUE(mDriver.FindItemRect("Inspector", "##_0_text", &target));
        mDriver.DragAndHold(source.GetCenter(), target.GetCenter());
        mDriver.MouseUp();
        mDriver.Frame();
        EXPECT_EQ(id, selected == 1 ? other->GetUniqueID() : uint64_t(-1)) << selected << " selected";
    }
}

} // namespace

namespace {

TEST_F(PropertyEditorComponentTest, ANumberFieldOffersTheEnginesVariablesAndLinksThePickedOne)
{
    constexpr int kSceneSource = 0;
    KS::VariableField::NumberFieldData data;
    data.variableMode = 0;
    uint64_t id = 0, owner = 0;
    std::string out;
    const auto field = [&] {
        KS::VariableField::FloatField("Speed", 1.0f, KS::VariableField::Context{mID, 0}, id, owner, out, data);
    };
    const uint64_t lives = CreateNewVariable("Hero/Lives", kSceneSource);
    ASSERT_NE(lives, 0u);
    Show(field, 2);
    ImRect button;
    ASSERT_TRUE(mDriver.FindItemRect("Inspector", "##_0_0_combo", &button));
    mDriver.Click(button.GetCenter());
    mDriver.Frames(2);
    // A picker level's row of that name, after the object's own variables and the separators.
    const auto findRow = [&](const char* popup, const char* name, ImRect* rect) {
        ImGuiWindow* window = mDriver.FindWindow(popup);
        // Rebuilds the row's ImGui id as PushID with the row number followed by the name would.
        // The row number is not known beforehand, so 0 to 31 are tried; a popup that is not open
        // gives false.
        for (int row = 0; window != nullptr && row < 32; ++row)
            if (mDriver.FindItemRect(popup, ImHashStr(name, 0, ImHashData(&row, sizeof(row), window->ID)), rect))
                return true;
        return false;
    };
    ImRect row;
    ASSERT_TRUE(findRow("##KSCombo_00", "Hero", &row));
    mDriver.Click(row.GetCenter());
    mDriver.Frame();
    // The slash in the variable's name splits it into two levels, so picking Hero opens a second
    // popup that holds Lives.
    ASSERT_TRUE(findRow("##KSCombo_01", "Lives", &row));
    mDriver.Click(row.GetCenter());
    EXPECT_EQ(id, lives);
}

} // namespace
