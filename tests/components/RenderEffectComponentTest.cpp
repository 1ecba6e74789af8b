/*
 * Checks effect layers from two sides: what a component stores, saves, loads and shows for
 * editing, and what the processor sends for it. The drawing tests pair a component with an object
 * through Place(), call Run() and read the returned Mesh records, whose fields act as carriers:
 * the vertex offset holds the command code, the UV offset and scale hold four parameters, and for
 * some effects the scale holds two more. Tests with several layers rely on records coming back in
 * the order of registration.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "components/RenderEffectComponent.h"
#include "components/RenderEffectProcessor.h"
#include "components/DrawCommandRoot.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"

namespace {

using KS::Handle;
using C = KS::RenderEffectComponent;

class RenderEffectComponentTest : public ::testing::Test {
protected:
    // Sets the effect and nothing else. Init() is left to the caller, so tests that compare the
    // parameters sent call it themselves.
    Handle<C> MakeLayer(int32_t effect)
    {
        Handle<C> layer(static_cast<C*>(C::Factory(mRoot.Pool())));
        layer->SetEffect(effect);
        return layer;
    }
    // An enabled object on the layer holding the component, registered with the processor.
    Handle<KS::GameObject> Place(const Handle<C>& component, int32_t layer = 3)
    {
        Handle<KS::GameObject> object = mRoot.MakeObject(layer);
        // The processor takes the base component type, hence the cast. Component and object are
        // registered as a pair, and Remove() is given the same pair.
        mProcessor->Add(KS::HandleCast<KS::GameComponent>(component), object);
        return object;
    }
    std::vector<Mesh> Run() { return mRoot.Run(*mProcessor); }

    // Has to stay above mProcessor, which is made from it: members are built in the order of
    // declaration and destroyed in reverse.
    DrawCommandRoot mRoot;
    Handle<KS::RenderEffectProcessor> mProcessor = mRoot.Make<KS::RenderEffectProcessor>();
};

TEST_F(RenderEffectComponentTest, ANewLayerHasNoEffectAndInitGivesTheDefaults)
{
    Handle<C> layer(static_cast<C*>(C::Factory(mRoot.Pool())));
    EXPECT_EQ(layer->GetEffect(), C::kNone);
    struct Case {
        C::Number number;
        float value;
    };
    // Nothing calls Init() between the factory and these checks, so the values must be in place as
    // soon as the factory returns.
    const Case cases[] = {{C::kIntensity, 1},       {C::kThreshold, 0},         {C::kBlurAmount, 1},
                          {C::kContrast, 1},        {C::kDesaturateThreshold, 0.5f}, {C::kHorizontalOffset, 0.5f},
                          {C::kWaveFrequency, 64},  {C::kWaveStrength, 0.01f},  {C::kSphereAmount, 0.5f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(layer->Evaluate(c.number), c.value) << c.number;
    }
    EXPECT_EQ(layer->GetBlending(), 1);
    EXPECT_TRUE(layer->GetFlag(C::kScanLines));
    EXPECT_FALSE(layer->GetFlag(C::kVignette));
}

TEST_F(RenderEffectComponentTest, ARoundTripKeepsEveryFieldThoughBrightnessAndContrastTagsAreCrossed)
{
    // The values differ from the defaults checked above, such as contrast 3.5 against 1 and scan
    // lines off instead of on, so a field that loading skips would show.
    Handle<C> layer = MakeLayer(C::kColorControl);
    layer->Set(C::kBrightness, 0.25);
    layer->Set(C::kContrast, 3.5);
    layer->Set(C::kSphereAmount, 0.75);
    layer->SetFlag(C::kVignette, true);
    layer->SetFlag(C::kScanLines, false);
    layer->SetBlending(4);
    layer->SetSphereMode(1);
    Handle<KS::Archive> archive = mRoot.Make<KS::Archive>();
    int32_t entry = layer->Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(archive->GetLength(entry), 1u) << "the component's own entry holds one byte";

    // Brightness is stored under the tag the inspector gives Contrast.
    const uint8_t* brightness = KS::GetArchivePayload(*archive, archive->FindChildIDByType('RNCC', entry), 16);
    ASSERT_NE(brightness, nullptr);
    KS::ValueReference::Info info;
    // The payload is a plain byte pointer with no promise of alignment, so its 16 bytes are copied
    // into an Info instead of being read through a cast.
    std::memcpy(&info, brightness, 16);
    EXPECT_DOUBLE_EQ(info.GetConstant(), 0.25);

    // Starts without an effect, so kColorControl can only come from the archive. If saving and
    // loading did not cross the two tags alike, brightness and contrast would come back exchanged,
    // as 3.5 and 0.25.
    Handle<C> loaded = MakeLayer(C::kNone);
    loaded->Deserialize(archive, entry);
    EXPECT_EQ(loaded->GetEffect(), C::kColorControl);
    EXPECT_FLOAT_EQ(loaded->Evaluate(C::kBrightness), 0.25f);
    EXPECT_FLOAT_EQ(loaded->Evaluate(C::kContrast), 3.5f);
    EXPECT_FLOAT_EQ(loaded->Evaluate(C::kSphereAmount), 0.75f);
    EXPECT_TRUE(loaded->GetFlag(C::kVignette));
    EXPECT_FALSE(loaded->GetFlag(C::kScanLines));
    EXPECT_EQ(loaded->GetBlending(), 4);
    EXPECT_EQ(loaded->GetSphereMode(), 1);
}

TEST_F(RenderEffectComponentTest, MissingEntriesReadAsZeroExceptBlending)
{
    Handle<KS::Archive> archive = mRoot.Make<KS::Archive>();
    // An entry without children is a record in which all fields are missing. The layer below
    // starts with Bloom and the values of Init(), such as intensity 1, so a field that loading
    // left alone would fail the checks for zero.
    int32_t entry = archive->Add('REFT', -1, "", 1, true);
    Handle<C> loaded = MakeLayer(C::kBloom);
    loaded->Init();
    loaded->Deserialize(archive, entry);
    EXPECT_EQ(loaded->GetEffect(), C::kNone);
    EXPECT_EQ(loaded->GetBlending(), 1) << "Alpha";
    EXPECT_FLOAT_EQ(loaded->Evaluate(C::kSphereAmount), 0.0f) << "not the 0.5 Init gives";
    EXPECT_FLOAT_EQ(loaded->Evaluate(C::kIntensity), 0.0f);
    EXPECT_FALSE(loaded->GetFlag(C::kScanLines));
}

TEST_F(RenderEffectComponentTest, TheColourCellWritesHueSaturationAndValueOverTheirOwnCells)
{
    Handle<C> layer = MakeLayer(C::kColorControl);
    const KS::StructDescription* description = layer->Describe();
    // The cells are picked by position below, so a changed number of fields ends the test before a
    // wrong cell is written.
    ASSERT_EQ(description->fieldCount, 31);
    KS::FieldInstance* cells = layer->GetInfo(true);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells[8].id, uint32_t('RNCL'));
    cells[9].value.floatValue = 0.9f;  // the separate Hue cell
    // The three channels carry hue, saturation and value. Hue is 0.2 here and 0.9 in its own cell,
    // and the result of 0.2 shows that the colour cell wins. Brightness is no part of the colour
    // and still comes from its own cell.
    cells[8].value.color[0] = 0.2f;
    cells[8].value.color[1] = 0.5f;
    cells[8].value.color[2] = -0.3f;
    cells[8].modified = 1;
    cells[12].value.floatValue = 0.4f;  // 'RNCB': Brightness
    layer->UpdateInfo(cells);
    KS::DestroyFields(cells, description);
    EXPECT_FLOAT_EQ(layer->Evaluate(C::kHue), 0.2f);
    EXPECT_FLOAT_EQ(layer->Evaluate(C::kColorSaturation), 0.5f);
    EXPECT_FLOAT_EQ(layer->Evaluate(C::kValue), -0.3f);
    EXPECT_FLOAT_EQ(layer->Evaluate(C::kBrightness), 0.4f);
}

TEST_F(RenderEffectComponentTest, EachEffectSendsItsCodeAndParameters)
{
    struct Case {
        int32_t effect;
        RenderCommands code;
        float p[4];
    };
    // The parameters follow from the values of Init(): the wave, for example, sends its strength
    // 0.01 first and its frequency 64 second, and the sphere sends its amount 0.5 first.
    const Case cases[] = {
        {C::kBloom, BLOOM, {1, 0, 1, 1}},
        {C::kBlur, BLUR, {1, 0, 1, 1}},
        {C::kDesaturate, COLOR_DESATURATE, {0, 0, 0.5f, 1}},
        {C::kSepia, COLOR_SEPIA, {0, 0, 1, 1}},
        {C::kFilmic, COLOR_FILMIC, {0, 0, 1, 1}},
        {C::kPixelate, PIXELATE, {1, 0, 1, 1}},
        {C::kWave, DISTORT_WAVE, {0.01f, 64, 0.5f, 1}},
        {C::kSphere, DISTORT_SPHERE, {0.5f, 0, 1, 1}},
        {C::kVHS, VHS, {1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        Handle<C> layer = MakeLayer(c.effect);
        layer->Init();
        Handle<KS::GameObject> object = Place(layer);
        std::vector<Mesh> records = Run();
        ASSERT_EQ(records.size(), 1u) << c.effect;
        const Mesh& r = records[0];
        EXPECT_EQ(r.vertexOffset, c.code) << c.effect;
        EXPECT_EQ(r.vertexCount, 1);
        EXPECT_EQ(r.layer, 3);
        EXPECT_EQ(r.blendMode, 1);
        EXPECT_FLOAT_EQ(r.tintColor[3], 1.0f);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(r.uvOffsetScale[i], c.p[i]) << c.effect << " p" << i;
        }
        // Left registered, this layer would send a record in the next pass too, and the count of
        // one would fail.
        mProcessor->Remove(KS::HandleCast<KS::GameComponent>(layer), object);
    }
}

TEST_F(RenderEffectComponentTest, ParametersThatRideInTheScale)
{
    Handle<C> control = MakeLayer(C::kColorControl);
    control->Init();
    control->Set(C::kBrightness, 0.3);
    control->Set(C::kContrast, 2.0);
    Place(control)->SetPosition({7, 9});
    Handle<C> aberration = MakeLayer(C::kChromaticAberration);
    aberration->Init();
    aberration->Set(C::kHorizontalOffset, 50);
    aberration->Set(C::kVerticalOffset, -20);
    Place(aberration);
    Handle<C> tape = MakeLayer(C::kVHS);
    tape->Init();
    // A flag travels as 1 or 0. With one switched on and the other off, an exchange of the two
    // scale slots would show.
    tape->SetFlag(C::kScreenDistortion, true);
    tape->SetFlag(C::kScanLines, false);
    Place(tape);
    std::vector<Mesh> records = Run();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_FLOAT_EQ(records[0].scaleX, 0.3f) << "brightness";
    EXPECT_FLOAT_EQ(records[0].scaleY, 2.0f) << "contrast";
    EXPECT_FLOAT_EQ(records[0].x, 7.0f) << "still at the pivot";
    EXPECT_FLOAT_EQ(records[0].y, 9.0f);
    // The offsets 50 and -20 are sent divided by 100, and the second pair is the first with its
    // signs reversed.
    const float offsets[4] = {0.5f, -0.2f, -0.5f, 0.2f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(records[1].uvOffsetScale[i], offsets[i]) << i;
    }
    EXPECT_FLOAT_EQ(records[2].scaleX, 1.0f) << "screen distortion";
    EXPECT_FLOAT_EQ(records[2].scaleY, 0.0f) << "scan lines";
}

TEST_F(RenderEffectComponentTest, OnlyEnabledLayersWithAnEffectSendARecord)
{
    Handle<C> none = MakeLayer(C::kNone);
    Place(none);
    Handle<C> disabled = MakeLayer(C::kBlur);
    Place(disabled)->SetEnabledFlag(false);
    // No effect has the number 40; such a layer sends nothing, just like kNone.
    Handle<C> damaged = MakeLayer(40);
    Place(damaged);
    Handle<C> child = MakeLayer(C::kBloom);
    Handle<KS::GameObject> parent = mRoot.MakeObject();
    parent->SetEnabledFlag(false);
    // Layer 6 instead of the default 3 identifies the record. What counts is the object's own
    // enabled flag, not that of its parent.
    Place(child, 6)->SetParent(parent, -1);
    std::vector<Mesh> records = Run();
    ASSERT_EQ(records.size(), 1u) << "only the child of a disabled parent, which is itself enabled";
    EXPECT_EQ(records[0].vertexOffset, BLOOM);
    EXPECT_EQ(records[0].layer, 6);
}

TEST_F(RenderEffectComponentTest, TheRecordSitsAtTheTurnedPivotPoint)
{
    Handle<C> layer = MakeLayer(C::kBlur);
    Handle<KS::GameObject> object = Place(layer);
    object->SetPosition({100, 50});
    object->SetScale({2, 2});
    object->SetRotation(90);
    object->SetOffsetFromPivot({10, 0});
    // Set again after the pivot offset, so that the object is at (100, 50) whatever the offset
    // call did to its position.
    object->SetPosition({100, 50});
    std::vector<Mesh> records = Run();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NEAR(records[0].x, 100.0f, 1e-3f);
    EXPECT_NEAR(records[0].y, 30.0f, 1e-3f) << "the scaled offset (20, 0) turns from +x towards -y";
    EXPECT_FLOAT_EQ(records[0].rotation, 90.0f);
    EXPECT_FLOAT_EQ(records[0].scaleX, 2.0f);
}

TEST_F(RenderEffectComponentTest, NoiseLayersShareATimeThatWaitsForTheDelay)
{
    mRoot.Time().SetFixedDelta(0.2f);
    Handle<C> first = MakeLayer(C::kNoise);
    first->Init();
    first->Set(C::kDelay, 0.5);
    Place(first);
    Handle<C> second = MakeLayer(C::kNoise);
    second->Init();
    second->Set(C::kDelay, 0.5);
    Place(second);
    std::vector<float> times;
    for (int frame = 0; frame < 6; ++frame) {
        // Comes before Run(), so the first pass already sees a game time of 0.2.
        mRoot.Time().NextFrame();
        std::vector<Mesh> records = Run();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_FLOAT_EQ(records[0].uvOffsetScale[3], records[1].uvOffsetScale[3]) << "one stored time";
        times.push_back(records[0].uvOffsetScale[3]);
    }
    // Game time 0.2, 0.4, 0.6, ...: the pattern moves once more than 0.5 s have passed.
    EXPECT_FLOAT_EQ(times[0], 0.0f);
    EXPECT_FLOAT_EQ(times[1], 0.0f);
    // The stored time starts at 0, and 0.6 is the first game time more than 0.5 past it. The next
    // ones, 0.8 and 1.0, are only 0.2 and 0.4 past 0.6; 1.2 is 0.6 past it, so the pattern moves
    // again.
    EXPECT_NEAR(times[2], 0.6f, 1e-4f);
    EXPECT_NEAR(times[4], 0.6f, 1e-4f);
    EXPECT_NEAR(times[5], 1.2f, 1e-4f);
    EXPECT_EQ(mRoot.Run(*mProcessor)[0].vertexOffset, NOISE);
}

} // namespace
