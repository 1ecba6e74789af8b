/*
 * Compares the property editor with golden images at two widths in both themes. SetUp builds cells
 * from the shared test record and fills in chosen values by hand, with a fixed variable list
 * standing behind the picker. Draw then runs five frames, opening the picker on the second, and
 * compares the last. Several settings live outside the fixture, so SetUp resets them and TearDown
 * puts the list source and the light theme back.
 */
#include <gtest/gtest.h>

#include "core/FieldInstance.h"
#include "shell/EditorTheme.h"
#include "shell/Pane.h"
#include "support/FieldTestRecord.h"
#include "ui/UIRendererFixture.h"
#include "widgets/EditField.h"
#include "widgets/VariableField.h"
#include "widgets/VariableListCache.h"
#include "widgets/imgui_kestrine.h"

namespace {

using namespace FieldTestRecord;

::VariableRecord sRecords[] = {
    {"Score", 7, 0, 0}, {"Folder/Lives", 8, 0, 0}, {"Folder/Inner/Deep", 9, 0, 0}, {"Apple", 11, 0, 0}};
::VariableNames ListAll(uint64_t, bool, bool) { return {sRecords, int32_t(std::size(sRecords))}; }
// The names point into the static sRecords array, so there is nothing to free.
void ReleaseNone(::VariableNames) {}

class TestPane : public KS::Pane {
public:
    TestPane() : Pane("Props", 1, true) {}
};

// The test record in the property editor, its first number linked to a
// variable in a folder and the picker opened on it: two levels deep.
class PropertyEditorGoldenTest : public UIRendererFixture {
protected:
    PropertyEditorGoldenTest()
    {
        mWidth = 820;
        mHeight = 860;
    }
    void SetUp() override
    {
        UIRendererFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mUI.AddIconsToFonts();
        KS::EditField::Reset();
        ResetTypeahead();
        KS::VariableField::sCurrentPathSettings.clear();
        KS::VariableListCache::SetSource(ListAll, ReleaseNone);
        mCells = KS::InitializeFields(&kRecord);
        mCells[kInt].numericMode = 0;
        // 8 is the number of Folder/Lives in sRecords, which makes the linked variable one inside
        // a folder.
        mCells[kInt].variableID = 8;
        mCells[kFloatField].value.floatValue = 2.5f;
        mCells[kString].value.text = "Hero";
        mCells[kList].value.intValue = 1;
        mCells[kObject].value.objectID = uint64_t(-2);
        mCells[kAsset].value.text = "text:intro.hello";
        mCells[kArray].elementCount = 3;
    }
    void TearDown() override
    {
        // mCells is still null when SetUp returned early, and there are then no cells to undo.
        if (mCells != nullptr) {
            // SetUp pointed these texts at string literals and set the array's count by hand. They
            // are cleared so that DestroyFields does not meet values it never allocated.
            mCells[kString].value.text = nullptr;
            mCells[kAsset].value.text = nullptr;
            mCells[kArray].elementCount = 0;
            KS::DestroyFields(mCells, &kRecord);
        }
        KS::VariableListCache::SetSource(nullptr, nullptr);
        KS::EditorTheme::Apply(false);
        UIRendererFixture::TearDown();
    }

    void Draw(float width, bool dark, const char* golden)
    {
        KS::EditorTheme::Apply(dark);
        // Popups place themselves from the frame after they appear.
        for (int frame = 0; frame < 5; ++frame)
            UIFrame([&] {
                ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_Always);
                // The window runs from y = 10 to 850 in a target 860 high. At width 600 it ends at
                // x = 610 of 820, which leaves room beside it for the picker.
                ImGui::SetNextWindowSize(ImVec2(width, 840), ImGuiCond_Always);
                ImGui::Begin("Props", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse);
                // Opened once, on the second frame, leaving frames 2 to 4 for it to settle. The id
                // is hashed the way the combo does it, with the combo's own id as the seed, so
                // this has to run inside the Props window; a changed combo label would leave the
                // picker shut.
                if (frame == 1)
                    ImGui::OpenPopupEx(ImHashStr("##ComboPopup", 0, ImGui::GetID("##_0_0_combo")));
                mPane.DisplayFieldInstances(KS::VariableField::Context{}, &kRecord, mCells, 0, 0, FieldCount());
                ImGui::End();
            });
        ExpectMatchesGolden(ReadTarget(), golden);
    }

    TestPane mPane;
    KS::FieldInstance* mCells = nullptr;
};

TEST_F(PropertyEditorGoldenTest, TheRecordAt300PixelsInTheLightThemeMatchesItsGolden)
{
    Draw(300, false, "property-editor-300-light.png");
}

TEST_F(PropertyEditorGoldenTest, TheRecordAt300PixelsInTheDarkThemeMatchesItsGolden)
{
    Draw(300, true, "property-editor-300-dark.png");
}

TEST_F(PropertyEditorGoldenTest, TheRecordAt600PixelsInTheLightThemeMatchesItsGolden)
{
    Draw(600, false, "property-editor-600-light.png");
}

TEST_F(PropertyEditorGoldenTest, TheRecordAt600PixelsInTheDarkThemeMatchesItsGolden)
{
    Draw(600, true, "property-editor-600-dark.png");
}

} // namespace
