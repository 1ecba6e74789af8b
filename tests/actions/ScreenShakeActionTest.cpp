/*
 * Runs screen shake actions in a test scene, one fixed time step per frame, and compares the
 * camera's shake offset with a sine wave computed separately. A shake is observed from outside in
 * two ways: the effect objects present in the scene and the offset held by the camera manager. The
 * cases follow a shake from its start through its delays and end, then through a restart or the
 * loss of its action. Others cover variable-bound settings, untouched defaults and archives,
 * including an older entry with one direction that is read into separate horizontal and vertical
 * waves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "actions/ScreenShakeAction.h"
#include "actions/VisualActionTestSupport.h"
#include "components/ComponentArchive.h"
#include "data/ValueReference.h"
#include "data/VariableDatabase.h"
#include "input/CameraManager.h"

namespace {

using KS::Handle;
using KS::ScreenShakeAction;
using KS::ValueReference;
using Shake = KS::ScreenShakeComponent;

class ScreenShakeActionTest : public VisualActionTest {
protected:
    // The parameters follow the order of the component's setting enumerators, with duration first
    // and then amplitude, frequency and delay for each axis. The wait flag is left alone, so a
    // test that depends on waiting sets it on the returned handle.
    Handle<ScreenShakeAction> AddShake(const Handle<KS::ActionSequence>& sequence, double duration,
                                       double horizontalAmplitude, double horizontalFrequency, double horizontalDelay,
                                       double verticalAmplitude, double verticalFrequency, double verticalDelay) const
    {
        Handle<ScreenShakeAction> shake = Append<ScreenShakeAction>(sequence);
        const double values[] = {duration,          horizontalAmplitude, horizontalFrequency, horizontalDelay,
                                 verticalAmplitude, verticalFrequency,   verticalDelay};
        // The index is cast straight to a setting, so the array above must list its values in
        // enumerator order and hold one for each setting. Reordering or adding a setting means
        // changing the array too.
        for (int32_t i = 0; i < Shake::kSettingCount; ++i) {
            shake->SetSetting(Shake::Setting(i), ValueReference(values[i]));
        }
        return shake;
    }
    // Effect objects are recognised by name alone, so the string must match the name the shake
    // gives its object, and no other object in a test scene may use it.
    int ShakeObjects() const
    {
        int count = 0;
        for (const Handle<KS::GameObject>& object : mScene.Scene().GetObjects()) {
            count += std::strcmp(object->GetName()->CString(), "Camera Shake Effect") == 0 ? 1 : 0;
        }
        return count;
    }
    KS::Vector2 Offset() const { return Root<KS::CameraManager>().GetShakeOffset(); }
};

// Expected displacement on one axis, with the phase counted from the end of the delay. With delay
// 0.25, frequency 25 and amplitude 6, an elapsed time of 0.25 gives 0, and 0.5 gives 6 *
// sin(6.25), about -0.2.
float Wave(float elapsed, float delay, float frequency, float amplitude)
{
    return elapsed > delay ? std::sin((elapsed - delay) * frequency) * amplitude : 0.0f;
}

// Each axis starts after its own delay; the temporary object goes once the
// shake has stopped, and a waiting sequence goes on only then.
TEST_F(ScreenShakeActionTest, EachAxisShakesAfterItsDelayAndTheObjectGoesWhenTheShakeEnds)
{
    // Both passes share one scene, so the count of 1 after the second start also depends on the
    // first pass having removed its object.
    for (bool wait : {true, false}) {
        SCOPED_TRACE(wait ? "waits" : "does not wait");
        Handle<KS::ActionSequence> sequence = NewSequence();
        AddShake(sequence, 1.0, 6.0, 25.0, 0.25, 3.0, 31.0, 0.5)->SetWait(wait);
        mScene.Script(sequence, "after");
        Start(sequence);
        EXPECT_EQ(ShakeObjects(), 1);
        // Without waiting, the script action behind the shake runs within the start itself. Taking
        // the log also empties it, so later checks see only newer entries.
        EXPECT_EQ(mScene.TakeLog().size(), wait ? 0u : 1u);
        for (int frame = 1; frame <= 5; ++frame) {
            SCOPED_TRACE(frame);
            mScene.Frame();
            const float t = kDelta * float(frame);
            EXPECT_NEAR(Offset().x, Wave(t, 0.25f, 25.0f, 6.0f), 1e-4f);
            EXPECT_NEAR(Offset().y, Wave(t, 0.5f, 31.0f, 3.0f), 1e-4f);
            // Frame 4 reaches 1.0, exactly the duration, and the object must still be there. Frame
            // 5 is at 1.25, past the end, so only the offset is checked, and two more frames pass
            // before the object must be gone.
            if (frame < 5) {
                EXPECT_EQ(ShakeObjects(), 1);
                EXPECT_TRUE(mScene.TakeLog().empty());
            }
        }
        mScene.Frames(2);
        EXPECT_EQ(ShakeObjects(), 0);
        EXPECT_EQ(Offset(), KS::Vector2::ZERO);
        // The non-waiting pass expects 0 because its single entry was already taken right after
        // the start.
        EXPECT_EQ(mScene.TakeLog().size(), wait ? 1u : 0u);
        EXPECT_TRUE(sequence->IsIdle());
    }
}

// A bound amplitude is read on every frame of the shake; a bound duration
// only when the shake starts. Two shakes at once add up.
TEST_F(ScreenShakeActionTest, BoundSettingsAndShakesTogether)
{
    KS::VariableDatabase& variables = *mScene.Scene().GetSceneVariables();
    const uint64_t amplitude = variables.Create("Amplitude", 2.0);
    const uint64_t duration = variables.Create("Duration", 10.0);
    Handle<KS::ActionSequence> first = NewSequence();
    // The zero duration and zero horizontal amplitude are placeholders that the two links below
    // replace before the sequence starts.
    Handle<ScreenShakeAction> bound = AddShake(first, 0.0, 0.0, 3.0, 0.0, 0.0, 0.0, 0.0);
    ValueReference amplitudeLink;
    amplitudeLink.LinkToVariable(amplitude, Handle<KS::GameObjectReference>());
    ValueReference durationLink;
    durationLink.LinkToVariable(duration, Handle<KS::GameObjectReference>());
    bound->SetSetting(Shake::kHorizontalAmplitude, amplitudeLink);
    bound->SetSetting(Shake::kDuration, durationLink);
    Handle<KS::ActionSequence> second = NewSequence();
    // This shake moves only vertically and the bound one only horizontally, so in the summed
    // offset x can be traced to the first and y to the second.
    AddShake(second, 10.0, 0.0, 0.0, 0.0, 4.0, 5.0, 0.0);
    Start(first);
    Start(second);
    EXPECT_EQ(ShakeObjects(), 2);

    mScene.Frame();
    EXPECT_NEAR(Offset().x, 2.0f * std::sin(0.25f * 3.0f), 1e-5f);
    EXPECT_NEAR(Offset().y, 4.0f * std::sin(0.25f * 5.0f), 1e-5f);
    variables.UpdateValue(amplitude, 7.0);
    // After the next frame 0.5 seconds have passed, more than the new duration of 0.25, yet the
    // shake must go on because it keeps the 10 it started with. The summary does read the variable
    // afresh and shows 0.25.
    variables.UpdateValue(duration, 0.25);
    mScene.Frame();
    EXPECT_NEAR(Offset().x, 7.0f * std::sin(0.5f * 3.0f), 1e-5f) << "the amplitude follows its variable at once";
    EXPECT_EQ(ShakeObjects(), 2) << "the duration was read when the shake started";
    EXPECT_EQ(std::string(bound->GetSummary()->CString()), "Shake for 0.25 seconds");
}

// With no setting touched, the duration and amplitudes act as zero: an effect object still appears
// at the start, but the offset stays zero and two frames are enough to remove it.
TEST_F(ScreenShakeActionTest, DefaultsShakeForOneFrameWithoutMoving)
{
    Handle<KS::ActionSequence> sequence = NewSequence();
    Append<ScreenShakeAction>(sequence);
    Start(sequence);
    EXPECT_EQ(ShakeObjects(), 1);
    mScene.Frames(2);
    EXPECT_EQ(ShakeObjects(), 0);
    EXPECT_EQ(Offset(), KS::Vector2::ZERO);
    EXPECT_TRUE(sequence->IsIdle());
}

// Covers a round trip in the current form first, then entries built by hand in the one-direction
// form, with a fixed angle and with a random one.
TEST_F(ScreenShakeActionTest, StoredSettingsComeBackAndTheOneDirectionFormBecomesTwoWaves)
{
    Handle<ScreenShakeAction> shake = AddShake(NewSequence(), 2.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0);
    shake->SetWait(true);
    Handle<ScreenShakeAction> copy = RoundTrip(shake);
    EXPECT_TRUE(copy->GetWait());
    for (int32_t i = 0; i < Shake::kSettingCount; ++i) {
        EXPECT_EQ(copy->GetSetting(Shake::Setting(i)).Get(mScene.Pool()),
                  shake->GetSetting(Shake::Setting(i)).Get(mScene.Pool()))
            << i;
    }

    struct Case {
        double amplitude, frequency, angle, random;
        float hAmplitude, hFrequency, vAmplitude, vFrequency;
    };
    // Amplitude and frequency are both split by the angle in degrees, sine for horizontal and
    // cosine for vertical. At 90 degrees, 3 and 20 go wholly to the horizontal axis; at 180, 2 and
    // 10 become -2 and -10 vertically, which is the same wave since the two signs cancel in the
    // sine. The random value of -1 there leaves the angle in force.
    const Case cases[] = {
        {3.0, 20.0, 0.0, 0.0, 0.0f, 0.0f, 3.0f, 20.0f},
        {3.0, 20.0, 90.0, 0.0, 3.0f, 20.0f, 0.0f, 0.0f},
        {2.0, 10.0, 180.0, -1.0, 0.0f, 0.0f, -2.0f, -10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
        const int32_t entry = KS::ActionArchive::AddEntry(archive, 'CSSA', -1);
        KS::AddChildFlag(*archive, 'WAIT', entry, true);
        KS::AddChildReference(*archive, 'CSDR', entry, ValueReference(1.5));
        KS::AddChildReference(*archive, 'CSAM', entry, ValueReference(c.amplitude));
        KS::AddChildReference(*archive, 'CSFQ', entry, ValueReference(c.frequency));
        KS::AddChildReference(*archive, 'CSAN', entry, ValueReference(c.angle));
        KS::AddChildReference(*archive, 'CSRN', entry, ValueReference(c.random));
        Handle<ScreenShakeAction> old = Read<ScreenShakeAction>(archive, entry);
        const int32_t pool = mScene.Pool();
        EXPECT_TRUE(old->GetWait());
        EXPECT_EQ(old->GetSetting(Shake::kDuration).Get(pool), 1.5);
        EXPECT_NEAR(old->GetSetting(Shake::kHorizontalAmplitude).Get(pool), c.hAmplitude, 1e-5);
        EXPECT_NEAR(old->GetSetting(Shake::kHorizontalFrequency).Get(pool), c.hFrequency, 1e-5);
        EXPECT_NEAR(old->GetSetting(Shake::kVerticalAmplitude).Get(pool), c.vAmplitude, 1e-5);
        EXPECT_NEAR(old->GetSetting(Shake::kVerticalFrequency).Get(pool), c.vFrequency, 1e-5);
        // The one-direction entry carries no delays, so both axes must start at once.
        EXPECT_EQ(old->GetSetting(Shake::kHorizontalDelay).Get(pool), 0.0);
        EXPECT_EQ(old->GetSetting(Shake::kVerticalDelay).Get(pool), 0.0);
        // Stored again in the two-axis form.
        Handle<KS::Archive> again = mScene.Make<KS::Archive>();
        const int32_t saved = old->Serialize(again, -1, false);
        // A child's index is zero or more when found and negative when absent, so this pair shows
        // that the new form was written and the old one was not.
        EXPECT_GE(again->FindChildIDByType('HAMP', saved), 0);
        EXPECT_LT(again->FindChildIDByType('CSAM', saved), 0);
    }

    // A random direction: the amplitude keeps its size, the frequency becomes a fraction.
    Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
    const int32_t entry = KS::ActionArchive::AddEntry(archive, 'CSSA', -1);
    KS::AddChildReference(*archive, 'CSDR', entry, ValueReference(1.0));
    KS::AddChildReference(*archive, 'CSAM', entry, ValueReference(5.0));
    KS::AddChildReference(*archive, 'CSFQ', entry, ValueReference(40.0));
    KS::AddChildReference(*archive, 'CSRN', entry, ValueReference(1.0));
    Handle<ScreenShakeAction> random = Read<ScreenShakeAction>(archive, entry);
    const int32_t pool = mScene.Pool();
    // The entry has no wait child, and a missing flag reads as false.
    EXPECT_FALSE(random->GetWait());
    // The direction is unknown, but the squares of its sine and cosine add up to 1, so the
    // hypotenuse of the two parts gives back the whole amplitude of 5 for whatever angle was
    // drawn.
    EXPECT_NEAR(std::hypot(random->GetSetting(Shake::kHorizontalAmplitude).Get(pool),
                           random->GetSetting(Shake::kVerticalAmplitude).Get(pool)),
                5.0, 1e-4);
    const double frequency = std::hypot(random->GetSetting(Shake::kHorizontalFrequency).Get(pool),
                                        random->GetSetting(Shake::kVerticalFrequency).Get(pool));
    EXPECT_GT(frequency, 0.0);
    EXPECT_LT(frequency, 1.0);
}

// A sequence reset during a shake and run again takes the first shake's object away.
TEST_F(ScreenShakeActionTest, RunningAgainTakesTheEarlierShakeAway)
{
    Handle<KS::ActionSequence> sequence = NewSequence();
    AddShake(sequence, 5.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0)->SetWait(true);
    Start(sequence);
    mScene.Frame();
    sequence->Reset();
    Start(sequence);
    EXPECT_EQ(ShakeObjects(), 1);
    // At 0.25 seconds a frame, 22 frames make 5.5 seconds: 20 to cover the duration of 5 and two
    // for the object to be removed and the waiting sequence to finish.
    mScene.Frames(22);
    EXPECT_EQ(ShakeObjects(), 0);
    EXPECT_TRUE(sequence->IsIdle());
}

// A shake whose action is destroyed mid-shake (its sequence's holder went)
// takes its effect object away with it.
TEST_F(ScreenShakeActionTest, ADestroyedShakeLeavesNoEffectBehind)
{
    Handle<KS::ActionSequence> sequence = NewSequence();
    AddShake(sequence, 5.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0.0)->SetWait(true);
    Start(sequence);
    mScene.Frame();
    ASSERT_EQ(ShakeObjects(), 1);
    // Dropping this handle releases the sequence and its action. Only 0.75 of the 5 seconds will
    // have passed by the last check, so the object cannot have gone because the shake ran out.
    sequence.Clear();
    mScene.Frames(2);
    EXPECT_EQ(ShakeObjects(), 0);
}

} // namespace
