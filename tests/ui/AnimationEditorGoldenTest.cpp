/*
 * Compares the two tabs of the sprite animation editor with golden images, using the whole editor
 * on the test renderer. SetUp connects the editor's texture hooks to that renderer, so the sheet
 * appears as a real texture. The tests then open the editor on mWalker, let frames pass until the
 * picture has settled and read the target; the second reaches its tab with a simulated click.
 */
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string>

#include "api/FrameAnimationCommands.h"
#include "panes/AnimationEditorPane.h"
#include "panes/OpenAnimationEditor.h"
#include "shell/EditorTheme.h"
#include "shell/EditorUI.h"
#include "ui/EditorUIRendererFixture.h"

namespace {

// The texture hooks capture nothing and reach the fixture's renderer through this pointer, so it
// is set before they are installed.
KS::ImGui_BgFX* sRenderer = nullptr;

// The sample's Walker in its sprite animation editor, drawn by the UI
// renderer with the sheet's texture: the Sprites tab after a 16 by 16 cut,
// and the Animate tab on "Walk".
class AnimationEditorGoldenTest : public EditorUIRendererFixture {
protected:
    AnimationEditorGoldenTest() : EditorUIRendererFixture("Start.sne")
    {
        mWidth = 700;
        mHeight = 760;
    }
    void SetUp() override
    {
        EditorUIRendererFixture::SetUp();
        // A skip or a fatal failure in the base leaves only the base's SetUp, and the editor may
        // then not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        mWalker = Root().IdsOfObjectsNamed({"Walker"})[0];
        sRenderer = &mUI;
        KS::EditorUIHooks& hooks = Editor().Hooks();
        hooks.createImageTexture = [](const uint8_t* pixels, int width, int height) {
            KS::TextureRecord texture;
            texture.handle = sRenderer->CreateImageTexture(pixels, width, height);
            texture.width = width, texture.height = height;
            return texture;
        };
        hooks.releaseImageTexture = [](KS::TextureRecord texture) { sRenderer->ReleaseImageTexture(texture.handle); };
        Editor().NotifyProjectLoaded();
        Editor().InitializePreferences();
        KS::EditorTheme::Apply(true);
        Frames(3);
    }
    void TearDown() override
    {
        // The holder is null when set-up ended early. Otherwise the panes close, and a frame
        // passes, while the editor and the renderer still stand.
        if (mEditorHolder != nullptr) {
            Editor().CloseAllDynamicPanes();
            Frames(1);
        }
        EditorUIRendererFixture::TearDown();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // One engine frame and then one editor frame, both inside a single frame of the
            // renderer.
            UIFrame([this] {
                Root().RunFrames(1);
                KS::EditorUIFrameParameters parameters;
                Editor().BeginFrame(parameters);
                Editor().Update(parameters);
                Editor().EndFrame();
            });
        }
    }
    // A click as the client feeds it: a frame pressed, a frame released.
    void Click(const ImVec2& at)
    {
        ImGuiIO& io = ImGui::GetIO();
        // The first frame only moves the pointer, so that ImGui knows what is hovered before the
        // press. Afterwards the pointer leaves the window, or the golden would show a hover
        // highlight.
        io.MousePos = at;
        Frames(1);
        io.MouseDown[0] = true;
        Frames(1);
        io.MouseDown[0] = false;
        Frames(1);
        io.MousePos = ImVec2(-1.0f, -1.0f);
    }
    // Finds a tab by its label in any tab bar and gives its middle: a bar starting at x 10 with a
    // tab at offset 60 and 40 wide gives 90. Returns false, with centre untouched, when no tab has
    // the label.
    bool TabCentre(const char* label, ImVec2* centre)
    {
        ImGuiContext& g = *GImGui;
        for (int i = 0; i < g.TabBars.GetMapSize(); ++i) {
            ImGuiTabBar* bar = g.TabBars.TryGetMapData(i);
            for (int t = 0; bar != nullptr && t < bar->Tabs.Size; ++t) {
                if (std::string(bar->GetTabName(&bar->Tabs[t])) == label) {
                    *centre = ImVec2(bar->BarRect.Min.x + bar->Tabs[t].Offset + bar->Tabs[t].Width * 0.5f,
                                     bar->BarRect.GetCenter().y);
                    return true;
                }
            }
        }
        return false;
    }

    uint64_t mWalker = 0;
};

TEST_F(AnimationEditorGoldenTest, TheSpritesTabAfterASixteenBySixteenCutMatchesItsGolden)
{
    // The sheet's grid, as "Cut..." with "Fixed Size" 16 by 16 leaves it.
    std::vector<FrameRectInfo> grid;
    const int frames = GetFrameRectCount(mWalker);
    for (int i = 0; i < frames; ++i) {
        FrameRectInfo rect;
        GetFrameRect(&rect, mWalker, i);
        grid.push_back(rect);
    }
    // The rects read above go back as authoring rects between the begin and the commit, which
    // makes the change one undo step.
    BeginFrameAnimationUndo(mWalker, "Cut Sprites");
    SetAuthoringRects(mWalker, grid.data(), int(grid.size()));
    CommitFrameAnimationUndo();
    ASSERT_NE(KS::OpenAnimationEditor(mWalker), nullptr);
    Frames(8);
    ExpectMatchesGolden(ReadTarget(), "animation-editor-sprites.png");
}

TEST_F(AnimationEditorGoldenTest, TheAnimateTabOnWalkMatchesItsGolden)
{
    ASSERT_NE(KS::OpenAnimationEditor(mWalker), nullptr);
    // A tab has a position only after its bar was laid out, so frames run before TabCentre looks
    // for it.
    Frames(4);
    ImVec2 tab;
    ASSERT_TRUE(TabCentre("Animate", &tab));
    Click(tab);
    // The timeline's zoom and pan glide to their targets.
    Frames(40);
    ExpectMatchesGolden(ReadTarget(), "animation-editor-animate.png");
}

} // namespace
