/*
 * Plays fade actions in a test scene and compares what the screen shows with the timeline of each
 * fade type, then stores, reads back and edits such actions. The timeline tests start a sequence,
 * step the scene frame by frame and read the shared ScreenEffects root, which works out its colour
 * for the current time. That root keeps its last fade from one sequence to the next, so a loop
 * that depends on the starting colour has to set it again. A note scripted behind the fade shows
 * when the waiting sequence moves on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "actions/FadeScreenAction.h"
#include "actions/VisualActionTestSupport.h"
#include "assets/AssetDatabase.h"
#include "components/ComponentArchive.h"
#include "components/ScreenEffects.h"
#include "core/FieldInstance.h"
#include "core/TimeManager.h"

namespace {

using KS::Color;
using KS::FadeScreenAction;
using KS::Handle;
using KS::ImageAsset;
using KS::ValueReference;

class FadeScreenActionTest : public VisualActionTest {
protected:
    KS::ScreenEffects& Effects() const { return Root<KS::ScreenEffects>(); }
    // The colour is computed for the time passed in, so this gives a new answer after each
    // mScene.Frame() without anything being refreshed.
    Color OnScreen() const { return Effects().GetCurrentFadeColor(Root<KS::TimeManager>().SecondsSinceStart()); }
    Handle<FadeScreenAction> AddFade(const Handle<KS::ActionSequence>& sequence, int32_t type, double duration,
                                     double hold, const Color& color) const
    {
        // Mask, reverse and wait keep their defaults. A new action waits, and the timeline test
        // relies on that to measure when a fade ends.
        Handle<FadeScreenAction> fade = Append<FadeScreenAction>(sequence);
        fade->SetFadeType(type);
        fade->SetDuration(ValueReference(duration));
        fade->SetHoldTime(ValueReference(hold));
        fade->SetTargetColor(color);
        return fade;
    }
    // A 2 x 2 mask that loads at once.
    Handle<ImageAsset> MakeMask() const
    {
        // Registering the asset under this path lets an action that stores or edits only the path
        // find the same object again, so the tests can compare mask pointers.
        Handle<ImageAsset> mask = Root<KS::AssetDatabase>().GetOrCreateAsset<ImageAsset>("Masks/Wipe.png");
        // 2 x 2 pixels of 4 bytes make 16, which must agree with the sizes passed to SetRawData.
        // The array is not freed here once it is handed over.
        uint8_t* pixels = new uint8_t[16];
        std::fill(pixels, pixels + 16, uint8_t(200));
        mask->SetRawData(pixels, 2, 2, 4);
        return mask;
    }
};

void ExpectColor(const Color& actual, const Color& expected)
{
    // Each channel has its own check with a small tolerance, because interpolated floats need not
    // match bit for bit.
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

// What each fade type shows half way and at its end, and the frame in which
// a waiting sequence goes on; the screen showed opaque blue before.
TEST_F(FadeScreenActionTest, EachFadeTypeFollowsItsTimelineAndHoldsTheSequenceUntilItEnds)
{
    const Color blue = Color::BLUE;
    const Color red = Color::RED;
    const Color clearRed = {1.0f, 0.0f, 0.0f, 0.0f};
    const Color clearBlue = {0.0f, 0.0f, 1.0f, 0.0f};
    // Blue (0, 0, 1, 1) and red (1, 0, 0, 1) meet at (0.5, 0, 0.5, 1).
    const Color halfway = Color::Lerp(blue, red, 0.5f);
    struct Case {
        const char* name;
        int32_t type;
        double duration, hold;
        int halfFrame;       // when the screen shows half, -1 not checked
        Color half;
        int endFrame;        // the frame the sequence goes on in; 0 within the start
        Color end;
    };
    // A frame lasts a quarter of a second, so a 1.0 second fade is half done at frame 2 and ends
    // at frame 4. "Out and in" takes 0.5 out, 0.5 hold and 0.5 back, 1.5 seconds or 6 frames. A
    // hold of 0.6 is not over at frame 2 (0.5) but is at frame 3 (0.75). The fade-in rows end in
    // clear blue: they fade whatever colour is on the screen and do not use the red target.
    const Case cases[] = {
        {"fade out", FadeScreenAction::kFadeOut, 1.0, 0.0, 2, halfway, 4, red},
        {"fade to colour", FadeScreenAction::kFadeToColor, 1.0, 0.0, 2, halfway, 4, red},
        {"fade in", FadeScreenAction::kFadeIn, 1.0, 0.0, 2, {0.0f, 0.0f, 1.0f, 0.5f}, 4, clearBlue},
        {"out and in", FadeScreenAction::kFadeOutFadeIn, 0.5, 0.5, 1, halfway, 6, clearRed},
        {"fade out at once", FadeScreenAction::kFadeOut, 0.0, 0.0, -1, {}, 0, red},
        {"fade in at once", FadeScreenAction::kFadeIn, 0.0, 0.0, -1, {}, 0, clearBlue},
        {"out and in at once never fades in", FadeScreenAction::kFadeOutFadeIn, 0.0, 0.0, -1, {}, 0, red},
        {"out at once, in after the hold", FadeScreenAction::kFadeOutFadeIn, 0.0, 0.6, -1, {}, 3, clearRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A zero duration puts blue up immediately. Without this, a case would start from the
        // colour the previous one left behind.
        Effects().StartScreenFade(blue, 0.0f, Handle<ImageAsset>(), false, false);
        Handle<KS::ActionSequence> sequence = NewSequence();
        AddFade(sequence, c.type, c.duration, c.hold, red);
        mScene.Script(sequence, "after");
        Start(sequence);
        int frame = 0;
        // TakeLog empties the log as it reads it, so the loop stops once "after" has been noted.
        // If Start already ran the note, the body never executes and frame stays 0. The limit of
        // 20 turns a sequence that hangs into a failed check instead of an endless loop.
        while (mScene.TakeLog().empty() && frame < 20) {
            mScene.Frame();
            ++frame;
            if (frame == c.halfFrame) {
                ExpectColor(OnScreen(), c.half);
            }
        }
        EXPECT_EQ(frame, c.endFrame);
        // The extra frames show that the end colour stays put and that no further fade begins once
        // the sequence has moved on.
        mScene.Frames(3);
        ExpectColor(OnScreen(), c.end);
        EXPECT_TRUE(sequence->IsIdle());
    }
}

// The second fade of "Fade Out, Fade In" runs the mask the other way; the
// tint follows the fade only with a mask.
TEST_F(FadeScreenActionTest, TheFadeBackInReversesTheMask)
{
    const Handle<ImageAsset> mask = MakeMask();
    struct Case {
        bool withMask, reverse, animateTint;
    };
    for (const Case& c : {Case{true, true, true}, Case{true, false, true}, Case{false, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.withMask << c.reverse);
        Handle<KS::ActionSequence> sequence = NewSequence();
        Handle<FadeScreenAction> fade = AddFade(sequence, FadeScreenAction::kFadeOutFadeIn, 0.5, 0.0, Color::BLACK);
        fade->SetMask(c.withMask ? mask : Handle<ImageAsset>());
        fade->SetReverse(c.reverse);
        Start(sequence);
        // No frame has passed yet: the first fade must reach the screen effects within Start
        // itself.
        EXPECT_EQ(Effects().GetCurrentFadeMask().Valid(), c.withMask);
        EXPECT_EQ(Effects().GetReversed(), c.reverse);
        EXPECT_EQ(Effects().GetAnimateTint(), c.withMask);
        // The first fade takes 0.5 seconds, two frames, and there is no hold, so the third frame
        // falls inside the second fade. Two more frames pass its end at frame 4.
        mScene.Frames(3);
        EXPECT_EQ(Effects().GetReversed(), !c.reverse) << "the second fade has started";
        // The way back in aims at the same black with alpha 0, not at some other colour.
        ExpectColor(Effects().GetTargetFadeColor(), {0.0f, 0.0f, 0.0f, 0.0f});
        mScene.Frames(2);
        EXPECT_TRUE(sequence->IsIdle());
    }
}

TEST_F(FadeScreenActionTest, TheSummaryNamesTheTypeAndOneFadesDuration)
{
    Handle<FadeScreenAction> fade = Append<FadeScreenAction>(NewSequence());
    // Nothing has been set yet, so this also fixes the defaults: fade out and in, zero duration.
    EXPECT_EQ(std::string(fade->GetSummary()->CString()), "Fade Out, Fade In in 0 seconds");
    fade->SetFadeType(FadeScreenAction::kFadeIn);
    fade->SetDuration(ValueReference(1.5));
    EXPECT_EQ(std::string(fade->GetSummary()->CString()), "Fade In in 1.5 seconds");
    EXPECT_TRUE(fade->GetWait());
}

TEST_F(FadeScreenActionTest, StoredFadesComeBackInBothForms)
{
    const Handle<ImageAsset> mask = MakeMask();
    Handle<FadeScreenAction> fade = AddFade(NewSequence(), FadeScreenAction::kFadeToColor, 2.0, 0.5,
                                            {0.25f, 0.5f, 0.75f, 1.0f});
    fade->SetMask(mask);
    fade->SetReverse(true);
    fade->SetWait(false);
    Handle<FadeScreenAction> copy = RoundTrip(fade);
    EXPECT_EQ(copy->GetFadeType(), FadeScreenAction::kFadeToColor);
    EXPECT_EQ(copy->GetDuration().Get(mScene.Pool()), 2.0);
    EXPECT_EQ(copy->GetHoldTime().Get(mScene.Pool()), 0.5);
    ExpectColor(copy->GetTargetColor(), {0.25f, 0.5f, 0.75f, 1.0f});
    // Comparing pointers proves that the stored path led back to the asset already in the database
    // and not to a second copy.
    EXPECT_EQ(copy->GetMask().Get(), mask.Get());
    EXPECT_TRUE(copy->GetReverse());
    EXPECT_TRUE(copy->GetAnimateTint());
    EXPECT_FALSE(copy->GetWait());

    // Only the type given: the colour reads as opaque black, the wait as on, no mask.
    Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
    // The settings are child entries here, and a child that is absent gives the reader's default,
    // not an error.
    int32_t entry = KS::ActionArchive::AddEntry(archive, 'FDSC', -1);
    KS::ActionArchive::WriteChoice(*archive, 'FDTP', entry, FadeScreenAction::kFadeOut);
    copy = Read<FadeScreenAction>(archive, entry);
    ExpectColor(copy->GetTargetColor(), Color::BLACK);
    EXPECT_TRUE(copy->GetWait());
    EXPECT_FALSE(copy->GetAnimateTint());
    EXPECT_FALSE(copy->GetMask().Valid());

    // The older record: the type follows the colour's alpha, the mask option the mask.
    struct Case {
        float alpha;
        const char* mask;
        int32_t type;
    };
    for (const Case& c : {Case{1.0f, "Masks/Wipe.png", FadeScreenAction::kFadeOut},
                          Case{0.0f, "none", FadeScreenAction::kFadeIn}}) {
        SCOPED_TRACE(c.alpha);
        // The packed form is 42 bytes: the duration is stored at offset 8, four colour floats fill
        // 24 to 39, and single-byte flags stand at the front and the end. The two flags set to 1
        // match the wait and reverse expected below, the 0 the tint.
        uint8_t record[42] = {};
        record[0] = 1;
        const ValueReference::Info duration = ValueReference::Info::Constant(0.75);
        duration.Store(record + 8);
        const float color[4] = {1.0f, 0.5f, 0.0f, c.alpha};
        std::memcpy(record + 24, color, sizeof(color));
        record[40] = 1;
        record[41] = 0;
        archive = mScene.Make<KS::Archive>();
        entry = archive->Add('FDSC', -1, record, sizeof(record), true);
        KS::ActionArchive::WriteText(*archive, 'FDAI', entry, c.mask);
        copy = Read<FadeScreenAction>(archive, entry);
        EXPECT_EQ(copy->GetFadeType(), c.type);
        EXPECT_TRUE(copy->GetWait());
        EXPECT_EQ(copy->GetDuration().Get(mScene.Pool()), 0.75);
        ExpectColor(copy->GetTargetColor(), {1.0f, 0.5f, 0.0f, c.alpha});
        EXPECT_TRUE(copy->GetReverse());
        EXPECT_FALSE(copy->GetAnimateTint());
        // Only the row with alpha 0 names "none" as its mask, so alpha doubles as the expected
        // answer for the mask here.
        EXPECT_EQ(copy->GetMask().Valid(), c.alpha != 0.0f);
        EXPECT_EQ(copy->GetUseMask(), c.alpha != 0.0f);
    }

    // A record cut short changes nothing.
    const uint8_t shortRecord[41] = {};
    archive = mScene.Make<KS::Archive>();
    entry = archive->Add('FDSC', -1, shortRecord, sizeof(shortRecord), true);
    Handle<FadeScreenAction> kept = AddFade(NewSequence(), FadeScreenAction::kFadeToColor, 3.0, 0.0, Color::RED);
    kept->Deserialize(archive, entry);
    EXPECT_EQ(kept->GetFadeType(), FadeScreenAction::kFadeToColor);
    EXPECT_EQ(kept->GetDuration().Get(mScene.Pool()), 3.0);
    ExpectColor(kept->GetTargetColor(), Color::RED);
}

// The inspector edits the mask by its path: one that does not load keeps the mask there was.
TEST_F(FadeScreenActionTest, TheMaskIsEditedByItsPath)
{
    const Handle<ImageAsset> mask = MakeMask();
    Handle<FadeScreenAction> fade = Append<FadeScreenAction>(NewSequence());
    struct Case {
        const char* path;
        bool masked;
    };
    // One action goes through all the rows, so their order matters: the missing path gives no mask
    // at first, but keeps Wipe.png once that has been set.
    for (const Case& c : {Case{"Masks/Missing.png", false}, Case{"Masks/Wipe.png", true}, Case{"", true},
                          Case{"Masks/Missing.png", true}}) {
        SCOPED_TRACE(c.path);
        KS::FieldInstance* cells = fade->GetInfo(true);
        ASSERT_NE(cells, nullptr);
        // Cell 6 holds the mask's path. UpdateInfo has to read it before DestroyFields gives up
        // the cells.
        cells[6].value.text = c.path;
        fade->UpdateInfo(cells);
        KS::DestroyFields(cells, fade->Describe());
        EXPECT_EQ(fade->GetMask().Get(), c.masked ? mask.Get() : nullptr);
        // EXPECT_STREQ accepts null pointers, and null matches only null: an action without a mask
        // must show no text at all, not an empty one.
        EXPECT_STREQ(fade->GetInfo(false)[6].value.text, c.masked ? "Masks/Wipe.png" : nullptr);
    }
}

// A stored mask whose file does not load leaves the fades without a mask.
TEST_F(FadeScreenActionTest, AStoredMaskThatDoesNotLoadIsLeftOut)
{
    Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
    const int32_t entry = KS::ActionArchive::AddEntry(archive, 'FDSC', -1);
    KS::ActionArchive::WriteChoice(*archive, 'FDTP', entry, FadeScreenAction::kFadeOut);
    // Both the mask and the tint are switched on in the file, so it is the failed load alone that
    // must turn them off when the fade starts.
    KS::AddChildFlag(*archive, 'FDM0', entry, true);
    KS::AddChildFlag(*archive, 'FDAT', entry, true);
    KS::ActionArchive::WriteText(*archive, 'FDAI', entry, "Masks/Missing.png");
    Handle<KS::ActionSequence> sequence = NewSequence();
    Append<FadeScreenAction>(sequence)->Deserialize(archive, entry);
    // These frames give the load time to fail before the fade asks for its mask.
    mScene.Frames(2);
    Start(sequence);
    EXPECT_FALSE(Effects().GetCurrentFadeMask().Valid());
    EXPECT_FALSE(Effects().GetAnimateTint());
    ExpectColor(Effects().GetTargetFadeColor(), Color::BLACK);
}

} // namespace
