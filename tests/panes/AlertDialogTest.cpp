#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>

#include "EditorPanesFixture.h"
#include "shell/DockContext.h"
#include "shell/EditorUI.h"
#include "shell/ModalDialog.h"
#include "ui/ImGui_BgFX.h"

namespace KS {
namespace {

constexpr uint16_t kShadowHandle = 9;

// The editor with a shadow texture of its own, as the client loads "shadow.png".
class AlertDialogTest : public EditorPanesFixture {
protected:
    void SetUp() override
    {
        mEditor.Hooks().loadTexture = [](const char*, int, int) {
            TextureRecord texture;
            texture.handle = kShadowHandle, texture.width = 48, texture.height = 48;
            return texture;
        };
        mEditor.UpdateResidentTextures();
        Open("Start.sne");
    }

    ModalDialog& Alert() { return *dynamic_cast<ModalDialog*>(mEditor.GetStaticPane(kAlertPane)); }

    // Whether the window's last drawing holds the shadow texture.
    bool DrawsShadow(const char* window)
    {
        ImGuiWindow* found = mDriver.FindWindow(window);
        if (found == nullptr) {
            return false;
        }
        const ImTextureID shadow = reinterpret_cast<ImTextureID>(uintptr_t(kShadowHandle) | ImGui_BgFX::kAlphaBlendFlag);
        for (const ImDrawCmd& command : found->DrawList->CmdBuffer) {
            if (command.TextureId == shadow && command.ElemCount > 0) {
                return true;
            }
        }
        return false;
    }
};

ModalDialog::ReturnValues sAnswer;

// The Alert's toggles are the editor's switches and its text boxes the kit's inputs; it floats with its shadow.
TEST_F(AlertDialogTest, TheAlertShowsSwitchesAndInputsOverItsShadow)
{
    sAnswer = ModalDialog::ReturnValues();
    mEditor.ShowModalDialog("Export the game?", "Export", [](const ModalDialog::ReturnValues& answer) { sAnswer = answer; });
    Alert().AddCheckbox("Upload when built");
    Alert().AddTextBox("Version");
    mDriver.Frames(2);
    EXPECT_TRUE(DrawsShadow("Alert"));
    ImRect toggle;
    ASSERT_TRUE(mDriver.FindItemRect("Alert", "##check_0", &toggle));
    EXPECT_GT(toggle.GetWidth(), toggle.GetHeight() * 1.4f) << "a switch, not a square checkbox";
    mDriver.Click(toggle.GetCenter());
    ImRect input;
    ASSERT_TRUE(mDriver.FindItemRect("Alert", "##text_0", &input));
    mDriver.Click(input.GetCenter());
    mDriver.Text("1.2");
    mDriver.Frames(2);
    ImRect button;
    ASSERT_TRUE(mDriver.FindItemRect("Alert", "Export", &button));
    mDriver.Click(button.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(sAnswer.button, 0);
    ASSERT_EQ(sAnswer.checkboxes.size(), 1u);
    EXPECT_TRUE(sAnswer.checkboxes[0]);
    ASSERT_EQ(sAnswer.textBoxes.size(), 1u);
    EXPECT_EQ(sAnswer.textBoxes[0], "1.2");
}

// A docked pane draws no shadow; taken out of its dock it floats and draws one.
TEST_F(AlertDialogTest, AFloatingPaneHasItsShadowAndADockedOneNone)
{
    mDriver.Frames(2);
    EXPECT_FALSE(DrawsShadow("Inspector"));
    mDriver.MakeCurrent();
    Dock::DockContext::Current()->UndockWindow(ImHashStr("Inspector"), true);
    mDriver.Frames(3);
    EXPECT_TRUE(DrawsShadow("Inspector"));
}

} // namespace
} // namespace KS
