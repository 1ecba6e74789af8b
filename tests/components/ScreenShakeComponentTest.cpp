/*
 * Runs camera shakes and compares the offset they produce with a sine wave worked out apart from
 * the component. A Wave holds the settings, Configure passes them to the component, and AddShake
 * puts a playing shake on a scene object. From there RunFrame advances the shake and carries the
 * sum of the playing offsets to the camera manager, where Offset reads it. Tests of values, links
 * and storage take a bare component from MakeComponent instead and call Advance, Serialize,
 * Deserialize or UpdateInfo themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "components/ScreenShakeComponent.h"
#include "components/VisualSceneRoot.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/RandomFraction.h"
#include "data/ValueReference.h"
#include "data/VariableDatabase.h"

namespace {

using KS::Archive;
using KS::CameraManager;
using KS::GameObject;
using KS::Handle;
using KS::Scene;
using KS::ScreenShakeComponent;
using KS::ValueReference;
using KS::Vector2;
using Shake = ScreenShakeComponent;

// The time one frame adds on an unscaled clock. A quarter is exact in binary, so three frames make
// exactly 0.75 and comparisons with a duration at its boundary don't depend on rounding.
constexpr float kDelta = 0.25f;

// The settings of one shake, constants only.
struct Wave {
    // Ten seconds outlast the longest run of frames here, six of 0.25 s, so a shake stops by
    // itself only in tests that set a shorter duration.
    double duration = 10.0;
    // An amplitude left at 0 keeps its axis at 0 whatever the frequency. Frequencies are in
    // radians per second, not cycles.
    double horizontalAmplitude = 0.0, horizontalFrequency = 0.0, horizontalDelay = 0.0;
    double verticalAmplitude = 0.0, verticalFrequency = 0.0, verticalDelay = 0.0;

    // The offset after elapsed seconds, worked out apart from the component.
    Vector2 At(float elapsed) const
    {
        // The wave's phase counts from the end of the delay, not from the start of the shake. With
        // amplitude 8, frequency 3 and delay 0.5, elapsed 0.75 gives sin(0.25 * 3) * 8, about
        // 5.45. Up to and including the delay the axis is 0. The settings are narrowed to float
        // before the arithmetic, as the offset is a float vector.
        auto axis = [elapsed](double amplitude, double frequency, double delay) {
            return elapsed > float(delay) ? std::sin((elapsed - float(delay)) * float(frequency)) * float(amplitude)
                                          : 0.0f;
        };
        return {axis(horizontalAmplitude, horizontalFrequency, horizontalDelay),
                axis(verticalAmplitude, verticalFrequency, verticalDelay)};
    }
};

void Configure(Shake& shake, const Wave& wave)
{
    // All seven arguments have the same type, so a swapped pair would compile. The order is the
    // duration, then amplitude, frequency and delay of the horizontal axis, then the same of the
    // vertical one.
    shake.SetCameraShake(ValueReference(wave.duration), ValueReference(wave.horizontalAmplitude),
                         ValueReference(wave.horizontalFrequency), ValueReference(wave.horizontalDelay),
                         ValueReference(wave.verticalAmplitude), ValueReference(wave.verticalFrequency),
                         ValueReference(wave.verticalDelay));
}

void ExpectVector(const Vector2& actual, const Vector2& expected)
{
    // An absolute tolerance, because many expected offsets are 0 or close to it, where a tolerance
    // relative to the value would be too tight.
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
}

class ScreenShakeTest : public ::testing::Test {
protected:
    ScreenShakeTest() : mRoot(KS::AppRoot::kModePlayer, kDelta) {}

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
        // mScene without checking it.
        mScene = mRoot.SelectNewScene();
        ASSERT_TRUE(mScene.Valid());
    }

    // A playing shake on a new object of the scene.
    Handle<Shake> AddShake(const Wave& wave, Handle<GameObject>* objectOut = nullptr)
    {
        // The settings and Play both come before the first RunFrame, so frame 1 already shows this
        // wave at elapsed 0.25. Only tests that change the object's clock or enabled flag need
        // objectOut.
        Handle<GameObject> object = mRoot.AddObject(*mScene, Vector2::ZERO);
        Handle<Shake> shake = object->AddComponent<Shake>();
        Configure(*shake, wave);
        shake->Play();
        if (objectOut != nullptr) {
            *objectOut = object;
        }
        return shake;
    }

    Handle<Shake> MakeComponent(int32_t pool) const
    {
        // The component belongs to no object or scene, so RunFrame doesn't reach it and a test
        // must call Advance itself. The pool ties it to a root, which is how the loading tests
        // choose between a running game and the editor.
        return Handle<Shake>(static_cast<Shake*>(Shake::Factory(pool)));
    }

    Vector2 Offset() const { return mRoot.Get<CameraManager>().GetShakeOffset(); }

    VisualSceneRoot mRoot;
    Handle<Scene> mScene;
};

TEST_F(ScreenShakeTest, PlayingShakesAddUpAndNoneLeavesNoOffset)
{
    // With no shake in the scene the offset has to be zero in each frame, before the test adds
    // something to sum.
    for (int frame = 0; frame < 2; ++frame) {
        mScene->RunFrame();
        ExpectVector(Offset(), Vector2::ZERO);
    }
    Wave sideways;
    sideways.horizontalAmplitude = 10.0;
    sideways.horizontalFrequency = 2.0;
    sideways.verticalAmplitude = 3.0;
    sideways.verticalFrequency = 1.0;
    Wave upwards;
    // Three frames long. The vertical axis is the one both shakes use, so that is where the adding
    // shows.
    upwards.duration = 0.75;
    upwards.verticalAmplitude = 5.0;
    upwards.verticalFrequency = 4.0;
    Handle<Shake> first = AddShake(sideways);
    Handle<Shake> second = AddShake(upwards);
    // Before any frame a set offset would linger without the reset.
    mRoot.Get<CameraManager>().SetShakeOffset({99.0f, 99.0f});

    // In frame 3, elapsed 0.75, the vertical offset is 3 * sin(0.75) + 5 * sin(3), about 2.04 +
    // 0.71 = 2.75, while the horizontal one comes from the first shake alone.
    for (int frame = 1; frame <= 6; ++frame) {
        SCOPED_TRACE(frame);
        mScene->RunFrame();
        const float elapsed = float(frame) * kDelta;
        Vector2 expected = sideways.At(elapsed);
        // The second plays 0.75 s: it still adds its offset in the frame it
        // completes (elapsed 1.0), then stops.
        if (frame <= 4) {
            expected = expected + upwards.At(elapsed);
        }
        ExpectVector(Offset(), expected);
        // A shake completes when elapsed exceeds its duration, not when it reaches it. After frame
        // 3 elapsed equals 0.75 and the second still plays; after frame 4 it is 1.0 and the shake
        // has stopped.
        EXPECT_EQ(second->Playing(), frame < 4);
    }
    // The second shake has ended by now, so rewinding the first leaves none playing, and the next
    // frame must clear the offset of frame 6.
    first->Rewind();
    mScene->RunFrame();
    ExpectVector(Offset(), Vector2::ZERO);
}

TEST_F(ScreenShakeTest, AStartDelayHoldsItsAxisAtZeroThenStartsTheWaveFromZero)
{
    Wave wave;
    wave.horizontalAmplitude = 8.0;
    wave.horizontalFrequency = 3.0;
    wave.horizontalDelay = 0.5;
    wave.verticalAmplitude = 2.0;
    wave.verticalFrequency = 1.0;
    AddShake(wave);
    // Written out rather than taken from At, so the delay rule is checked against plain numbers.
    // The frames are at 0.25, 0.5, 0.75 and 1.0 s. The second falls exactly on the delay and is
    // still 0; the third is 0.25 s into the wave, about 5.45. A phase counted from Play would give
    // sin(2.25) * 8, about 6.22.
    const std::vector<float> expectedX = {0.0f, 0.0f, std::sin(0.25f * 3.0f) * 8.0f, std::sin(0.5f * 3.0f) * 8.0f};
    for (size_t frame = 0; frame < expectedX.size(); ++frame) {
        mScene->RunFrame();
        const float elapsed = float(frame + 1) * kDelta;
        // The vertical axis has no delay and moves from the first frame, which shows that a delay
        // holds back its own axis only.
        ExpectVector(Offset(), {expectedX[frame], std::sin(elapsed) * 2.0f});
    }
}

TEST_F(ScreenShakeTest, PlayKeepsAPlayingShakeGoingAndRewindStopsIt)
{
    Wave wave;
    wave.horizontalAmplitude = 1.0;
    wave.horizontalFrequency = 1.0;
    Handle<Shake> shake = AddShake(wave);
    mScene->RunFrame();
    mScene->RunFrame();
    // Play on a shake that is already playing must not restart it: two frames have made 0.5 s, and
    // the next continues to 0.75.
    shake->Play();
    EXPECT_FLOAT_EQ(shake->GetElapsed(), 0.5f);
    mScene->RunFrame();
    EXPECT_FLOAT_EQ(shake->GetElapsed(), 0.75f);

    // Rewind puts elapsed at -1, the mark of a stopped shake. A frame must leave it there; had the
    // shake been advanced it would read -0.75.
    shake->Rewind();
    EXPECT_FALSE(shake->Playing());
    mScene->RunFrame();
    EXPECT_FLOAT_EQ(shake->GetElapsed(), -1.0f);
    ExpectVector(Offset(), Vector2::ZERO);
    // Play after a Rewind starts from 0 rather than from -1, so one frame later elapsed is exactly
    // one step.
    shake->Play();
    mScene->RunFrame();
    EXPECT_FLOAT_EQ(shake->GetElapsed(), kDelta);
    ExpectVector(Offset(), wave.At(kDelta));
}

// The default duration 0 ends the shake in its first advanced frame, after
// one offset; a stopped clock holds it playing.
TEST_F(ScreenShakeTest, AZeroDurationShakeEndsAfterOneFrameOfItsClock)
{
    constexpr uint64_t kClock = 5;
    KS::TimeManager& time = mRoot.Get<KS::TimeManager>();
    time.RegisterClock(kClock);
    // A scale of 0 makes this clock's frames 0 s long, while the scene itself keeps running.
    time.SetTimeScale(kClock, 0.0f);
    Wave wave;
    wave.duration = 0.0;
    wave.horizontalAmplitude = 4.0;
    wave.horizontalFrequency = 2.0;
    Handle<GameObject> object;
    Handle<Shake> shake = AddShake(wave, &object);
    object->SetClockIdentifier(kClock);

    // Elapsed stays 0, and 0 > 0 is false, so even a zero duration has not completed. The offset
    // is sin(0) * 4, which is 0.
    mScene->RunFrame();
    EXPECT_TRUE(shake->Playing());
    EXPECT_FLOAT_EQ(shake->GetElapsed(), 0.0f);
    ExpectVector(Offset(), Vector2::ZERO);

    // At double speed one frame adds 0.5 s. That exceeds the duration of 0, yet the frame still
    // applies its offset, sin(0.5 * 2) * 4, about 3.37, before the shake counts as stopped. The
    // following frame clears it.
    time.SetTimeScale(kClock, 2.0f);
    mScene->RunFrame();
    ExpectVector(Offset(), wave.At(2.0f * kDelta));
    EXPECT_FALSE(shake->Playing());
    mScene->RunFrame();
    ExpectVector(Offset(), Vector2::ZERO);
}

TEST_F(ScreenShakeTest, ADisabledObjectsShakeIsNeitherAdvancedNorAppliedAndKeepsPlaying)
{
    Wave wave;
    wave.horizontalAmplitude = 6.0;
    wave.horizontalFrequency = 1.5;
    Handle<GameObject> object;
    Handle<Shake> shake = AddShake(wave, &object);
    mScene->RunFrame();
    // Disabling freezes the shake rather than stopping it: elapsed stays at 0.25 and Playing
    // remains true, but it adds nothing to the camera.
    object->SetEnabledFlag(false);
    for (int frame = 0; frame < 3; ++frame) {
        mScene->RunFrame();
        ExpectVector(Offset(), Vector2::ZERO);
        EXPECT_TRUE(shake->Playing());
        EXPECT_FLOAT_EQ(shake->GetElapsed(), kDelta);
    }
    // The wave continues where it froze. The next frame is at 0.5 s, not at the 1.25 s that
    // counting the three disabled frames would give.
    object->SetEnabledFlag(true);
    mScene->RunFrame();
    ExpectVector(Offset(), wave.At(2.0f * kDelta));
}

TEST_F(ScreenShakeTest, PercentCompleteNeverDividesByAZeroOrNegativeDuration)
{
    struct Case {
        double duration;
        float elapsed;  // negative: stopped
        float expected;
    };
    // The fraction is elapsed / duration, held to at most 1. A value just short of the end,
    // 1.999995 of 2, counts as exactly 1. There is no lower bound, so a stopped shake gives -1 / 2
    // = -0.5. A duration of zero or below gives 0 whatever the elapsed time.
    const Case cases[] = {
        {2.0, 1.0f, 0.5f},     {2.0, 1.999995f, 1.0f}, {2.0, 2.0f, 1.0f}, {2.0, 3.0f, 1.0f},
        {2.0, -1.0f, -0.5f},   {0.0, 1.0f, 0.0f},      {0.0, -1.0f, 0.0f}, {-1.0, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "duration " << c.duration << " elapsed " << c.elapsed);
        Handle<Shake> shake = MakeComponent(mRoot.Pool());
        Wave wave;
        wave.duration = c.duration;
        Configure(*shake, wave);
        // A negative case never calls Play and so tests the -1 that a new component starts with.
        if (c.elapsed >= 0.0f) {
            shake->Play();
            shake->Advance(c.elapsed);
        }
        EXPECT_FLOAT_EQ(shake->GetPercentComplete(), c.expected);
        EXPECT_FLOAT_EQ(shake->GetValue(), c.expected);
        // Complete is stricter than a fraction of 1: at elapsed 2.0 of 2.0 the fraction is 1, but
        // the shake is not complete until elapsed is greater.
        EXPECT_EQ(shake->Complete(), c.elapsed > float(c.duration));
    }
}

// The duration takes the argument's value, into the duration's own variable;
// the other settings keep the arguments' links.
TEST_F(ScreenShakeTest, SetCameraShakeCopiesTheLinksButOnlyTheDurationsValue)
{
    KS::VariableDatabase& globals = *mRoot.Get<KS::Project>().mVariables;
    const uint64_t durationVariable = globals.Create("shakeTime", 1.0);
    const uint64_t amplitudeVariable = globals.Create("shakeSize", 2.0);
    const uint64_t argumentVariable = globals.Create("argumentTime", 7.0);
    Handle<Shake> shake = MakeComponent(mRoot.Pool());
    // Links the duration to its own variable through the inspector's cells, so the call below
    // meets a setting that already has a link.
    KS::FieldInstance* cells = shake->GetInfo(false);
    cells[Shake::kDuration].variableID = durationVariable;
    shake->UpdateInfo(cells);

    ValueReference duration;
    duration.LinkToVariable(argumentVariable, Handle<KS::GameObjectReference>());
    ValueReference amplitude;
    amplitude.LinkToVariable(amplitudeVariable, Handle<KS::GameObjectReference>());
    shake->SetCameraShake(duration, amplitude, ValueReference(1.0), ValueReference(0.0), ValueReference(0.0),
                          ValueReference(0.0), ValueReference(0.0));

    // The duration keeps its link to shakeTime, and the argument's 7 is written through that link
    // over the 1 stored there. The amplitude, by contrast, takes over the argument's link.
    EXPECT_EQ(shake->GetSetting(Shake::kDuration).GetVariableIdentifier(), durationVariable);
    EXPECT_DOUBLE_EQ(globals.Get(durationVariable), 7.0);
    EXPECT_EQ(shake->GetSetting(Shake::kHorizontalAmplitude).GetVariableIdentifier(), amplitudeVariable);
    shake->Play();
    shake->Advance(0.5f);
    // Changed after Advance, yet the offset uses 3 and not 2: a linked setting is read when the
    // offset is asked for, not fixed by Play.
    globals.UpdateValue(amplitudeVariable, 3.0);
    EXPECT_NEAR(shake->GetShakeOffset().x, std::sin(0.5f) * 3.0f, 1e-6f);
}

TEST_F(ScreenShakeTest, TheSettingsAreStoredInTheirOrderAndReflectedInTheInspectorsOrder)
{
    Handle<Shake> shake = MakeComponent(mRoot.Pool());
    // The values 1 to 7 follow the argument order, so each number below tells which setting it
    // belongs to.
    shake->SetCameraShake(ValueReference(1.0), ValueReference(2.0), ValueReference(3.0), ValueReference(4.0),
                          ValueReference(5.0), ValueReference(6.0), ValueReference(7.0));
    Handle<Archive> archive = mRoot.Make<Archive>();
    const int32_t entry = shake->Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(archive->GetLength(entry), 1u);
    // In the archive the vertical amplitude and frequency come before both delays. The values
    // therefore run 1, 2, 3, 5, 6, 4, 7, and the two arrays must be changed together.
    const int32_t tags[] = {'CSDR', 'HAMP', 'HFRQ', 'VAMP', 'VFRQ', 'HDLY', 'VDLY'};
    const double values[] = {1.0, 2.0, 3.0, 5.0, 6.0, 4.0, 7.0};
    ASSERT_EQ(archive->GetChildCount(entry), 7);
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(archive->GetChildType(entry, i), tags[i]);
        const uint8_t* info = KS::GetArchivePayload(*archive, archive->GetChildID(entry, i), 16);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(ValueReference::Info::Load(info).GetConstant(), values[i]);
    }

    const KS::StructDescription* description = shake->Describe();
    EXPECT_STREQ(description->name, "ScreenShake");
    ASSERT_EQ(description->fieldCount, 7);
    // The inspector groups the settings by axis, which is the argument order again, so cell i
    // holds i + 1.
    const uint32_t ids[] = {'CSDR', 'HAMP', 'HFRQ', 'HDLY', 'VAMP', 'VFRQ', 'VDLY'};
    KS::FieldInstance* cells = shake->GetInfo(false);
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(description->fields[i].id, ids[i]);
        EXPECT_FLOAT_EQ(cells[i].value.floatValue, float(i + 1));
        // Editing a cell changes nothing in the component until UpdateInfo. The archive was
        // written earlier and keeps 1 to 7.
        cells[i].value.floatValue = float(10 * (i + 1));
    }
    shake->UpdateInfo(cells);

    // Read back into the editor: every setting, still stopped.
    TestRootBuilder editor(KS::AppRoot::kModeEditor);
    Handle<Shake> copy = MakeComponent(editor.Pool());
    copy->Deserialize(archive, entry);
    for (int32_t i = 0; i < Shake::kSettingCount; ++i) {
        // Reading has to undo the archive's order: setting 3, the horizontal delay, must be 4
        // although the fourth child holds 5.
        EXPECT_DOUBLE_EQ(copy->GetSetting(Shake::Setting(i)).Get(editor.Pool()), double(i + 1));
    }
    EXPECT_FALSE(copy->Playing());
    // The original took the edited cells, so its last setting is 7 * 10.
    EXPECT_DOUBLE_EQ(shake->GetSetting(Shake::kVerticalDelay).Get(mRoot.Pool()), 70.0);
}

// A scene loaded into a running game shakes at once; the editor leaves it still.
TEST_F(ScreenShakeTest, LoadingStartsTheShakeOnlyInARunningGame)
{
    Handle<Archive> archive = mRoot.Make<Archive>();
    // The component written here has never played, so the start seen below comes from loading and
    // not from a stored state.
    const int32_t entry = MakeComponent(mRoot.Pool())->Serialize(archive, -1, false);
    Handle<Shake> playing = MakeComponent(mRoot.Pool());
    playing->Deserialize(archive, entry);
    EXPECT_TRUE(playing->Playing());
    EXPECT_FLOAT_EQ(playing->GetElapsed(), 0.0f);

    // The same archive and entry again, so the root's mode is the only difference.
    TestRootBuilder editor(KS::AppRoot::kModeEditor);
    Handle<Shake> still = MakeComponent(editor.Pool());
    still->Deserialize(archive, entry);
    EXPECT_FALSE(still->Playing());
}

// Older files hold one amount along one direction, or a random direction.
TEST_F(ScreenShakeTest, TheOneDirectionFormBecomesTwoWaves)
{
    auto addInfo = [](Archive& archive, int32_t entry, int32_t tag, double value) {
        uint8_t info[16];
        ValueReference(value).SerializeToInfo().Store(info);
        archive.Add(tag, entry, info, sizeof(info), true);
    };
    auto legacy = [&](double random) {
        Handle<Archive> archive = mRoot.Make<Archive>();
        // The entry holds no wave children, only the older tags, which is what makes Deserialize
        // convert it.
        const int32_t entry = archive->AddMarker('CSHK', -1);
        addInfo(*archive, entry, 'CSDR', 1.5);
        addInfo(*archive, entry, 'CSAM', 10.0);
        addInfo(*archive, entry, 'CSFQ', 20.0);
        addInfo(*archive, entry, 'CSAN', 90.0);
        addInfo(*archive, entry, 'CSRN', random);
        Handle<Shake> shake = MakeComponent(mRoot.Pool());
        shake->Deserialize(archive, entry);
        return shake;
    };
    auto setting = [&](const Handle<Shake>& shake, Shake::Setting which) {
        // The conversion must leave plain constants, not links to variables.
        EXPECT_TRUE(shake->GetSetting(which).IsConstant());
        return shake->GetSetting(which).Get(mRoot.Pool());
    };

    // The horizontal part is the sine of the angle and the vertical part the cosine, applied to
    // amplitude and frequency alike. At 90 degrees that gives 10 and 20 across and 0 and 0
    // upwards. The tolerance is there because the cosine of 90 degrees in float is not exactly 0.
    Handle<Shake> fixed = legacy(0.0);
    EXPECT_DOUBLE_EQ(setting(fixed, Shake::kDuration), 1.5);
    EXPECT_NEAR(setting(fixed, Shake::kHorizontalAmplitude), 10.0, 1e-5);
    EXPECT_NEAR(setting(fixed, Shake::kHorizontalFrequency), 20.0, 1e-5);
    EXPECT_NEAR(setting(fixed, Shake::kVerticalAmplitude), 0.0, 1e-5);
    EXPECT_NEAR(setting(fixed, Shake::kVerticalFrequency), 0.0, 1e-5);
    EXPECT_DOUBLE_EQ(setting(fixed, Shake::kHorizontalDelay), 0.0);

    // Random: the frequency and then the angle are drawn, in that order.
    std::srand(1234);
    // The same seed is set again before loading, so Deserialize repeats these two draws. A further
    // draw in between, or the other order, would shift the sequence. A draw of 0.25 stands for 90
    // degrees.
    const float frequency = KS::RandomFraction::Draw();
    const float radians = KS::RandomFraction::Draw() * 360.0f * 0.01745329238474369f;
    std::srand(1234);
    Handle<Shake> random = legacy(1.0);
    EXPECT_FLOAT_EQ(float(setting(random, Shake::kHorizontalAmplitude)), 10.0f * std::sin(radians));
    // The stored frequency 20 and angle 90 are ignored in the random form, while the stored
    // amplitude 10 still counts.
    EXPECT_FLOAT_EQ(float(setting(random, Shake::kHorizontalFrequency)), frequency * std::sin(radians));
    EXPECT_FLOAT_EQ(float(setting(random, Shake::kVerticalAmplitude)), 10.0f * std::cos(radians));
    EXPECT_FLOAT_EQ(float(setting(random, Shake::kVerticalFrequency)), frequency * std::cos(radians));
}

} // namespace
