/*
 * Draws the widget gallery in each theme with one of its combos open and compares the page with a
 * golden image. SetUp clears the widgets' shared state, DrawGallery sets the theme and draws five
 * frames, and TearDown goes back to the light theme for later tests.
 */
#include <gtest/gtest.h>

#include "shell/EditorTheme.h"
#include "ui/UIRendererFixture.h"
#include "widgets/EditField.h"
#include "widgets/WidgetGallery.h"
#include "widgets/WrappedTextField.h"
#include "widgets/imgui_kestrine.h"

namespace {

// The widget kit's page drawn by the UI renderer in each theme.
class WidgetGalleryTest : public UIRendererFixture {
protected:
    WidgetGalleryTest()
    {
        mWidth = 680;
        mHeight = 520;
    }
    void SetUp() override
    {
        UIRendererFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mUI.AddIconsToFonts();
        // These widgets keep state outside the gallery, so text left by an earlier test could show
        // up in the picture.
        KS::WrappedTextField::Reset();
        KS::EditField::Reset();
        ResetTypeahead();
    }
    void TearDown() override
    {
        KS::EditorTheme::Apply(false);
        UIRendererFixture::TearDown();
    }

    void DrawGallery(bool light, KS::WidgetGallery::OpenCombo open, const char* golden)
    {
        KS::EditorTheme::Apply(!light);
        // One gallery serves all five frames, so its open combo carries over from frame to frame.
        KS::WidgetGallery gallery(open);
        // Popups place themselves from the frame after they appear.
        for (int frame = 0; frame < 5; ++frame)
            UIFrame([&] { gallery.Draw(10, 10, light); });
        ExpectMatchesGolden(ReadTarget(), golden);
    }
};

TEST_F(WidgetGalleryTest, TheLightPageWithItsModernComboOpenMatchesItsGolden)
{
    DrawGallery(true, KS::WidgetGallery::kModernCombo, "widget-gallery-light.png");
}

TEST_F(WidgetGalleryTest, TheDarkPageWithItsAutoCompleteComboFilteringMatchesItsGolden)
{
    DrawGallery(false, KS::WidgetGallery::kAutoCompleteCombo, "widget-gallery-dark.png");
}

} // namespace
