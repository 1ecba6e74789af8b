/*
 * Checks the particle emitter's simulation, its play states and its archive format, without
 * drawing anything. Settings are first resolved into a block of constants; AllocateParticles then
 * sizes and seeds the pool, and Advance moves it by one time step and can write a record for each
 * living particle. The tests keep to that order. Most of them zero the random ranges so that
 * positions, ages and colours can be worked out by hand, and read the result from the records or
 * from the pool itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "components/ParticleComponent.h"
#include "core/Archive.h"
#include "core/Color.h"
#include "core/FieldInstance.h"
#include "core/StructDescription.h"
#include "scene/SceneRoot.h"

namespace {

using KS::Archive;
using KS::Color;
using KS::Handle;
using KS::ParticleComponent;
using KS::ValueReference;
using Constants = ParticleComponent::EmitterConstants;

// Floats per particle in the output of Advance. The tests read 0 and 1 as the position, 2 as the
// rotation in radians, 3 as the scale and 4 to 6 as red, green and blue.
constexpr float kRecordFloats = 8;

// Makes emitters with repeatable behaviour and wraps the resolve, allocate and advance sequence
// that the tests share.
class ParticleComponentTest : public ::testing::Test {
protected:
    Handle<ParticleComponent> MakeEmitter() const
    {
        Handle<ParticleComponent> emitter(static_cast<ParticleComponent*>(ParticleComponent::Factory(mRoot.Pool())));
        // A fixed seed makes the random draws the same in every run, so checks on spread cannot
        // pass one day and fail the next.
        emitter->SeedRandom(12345);
        return emitter;
    }
    // An emitter whose particles all start at the origin with the same velocity and life.
    Handle<ParticleComponent> MakeExactEmitter(int32_t count, double lifetime) const
    {
        Handle<ParticleComponent> emitter = MakeEmitter();
        emitter->SetMaxParticles(count);
        emitter->SetActiveParticles(ValueReference(count));
        // Each range adds a random spread around its base value. With these at 0 the particles
        // move and age alike, while base values such as the upward velocity of 120 keep their
        // defaults.
        for (ParticleComponent::Value range :
             {ParticleComponent::kVelocityRangeX, ParticleComponent::kVelocityRangeY, ParticleComponent::kScaleRange,
              ParticleComponent::kLifetimeRange}) {
            emitter->SetValue(range, ValueReference(0.0));
        }
        emitter->SetValue(ParticleComponent::kLifetime, ValueReference(lifetime));
        return emitter;
    }
    // The constants are filled from the settings as they are at this moment, so a test has to
    // finish setting values before it calls this.
    static Constants Resolve(const Handle<ParticleComponent>& emitter, KS::Vector2 origin = {})
    {
        Constants constants;
        emitter->ResolveConstants(origin, &constants);
        return constants;
    }
    // Allocates and runs one step, returning the records written.
    static std::vector<float> Step(const Handle<ParticleComponent>& emitter, float dt, const Constants& constants)
    {
        // The pool has to exist before Advance can work on it. Calling this on each step is
        // harmless, since an emitter that is already seeded is left as it is.
        emitter->AllocateParticles(constants);
        // Room for the largest possible population, filled with -1 so that an unwritten float
        // stands out. Living particles are packed at the front, so cutting the buffer to the live
        // count afterwards leaves just their records.
        std::vector<float> records(size_t(emitter->GetMaxParticles() * kRecordFloats), -1.0f);
        emitter->Advance(dt, constants, records.data());
        records.resize(size_t(emitter->GetLiveCount() * kRecordFloats));
        return records;
    }
    Handle<Archive> MakeArchive() const { return mRoot.Make<Archive>(); }

    SceneRoot mRoot;
};

// The bounds are 1 and 20000, both allowed. Zero and negative counts rise to 1, so an emitter
// always has room for one particle.
TEST_F(ParticleComponentTest, MaxParticlesIsClampedToItsRange)
{
    struct Case {
        int32_t given;
        int32_t expected;
    };
    for (const Case& c : {Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{2, 2}, Case{20000, 20000}, Case{50000, 20000},
                          Case{INT32_MAX, 20000}}) {
        EXPECT_EQ(ParticleComponent::ClampMaxParticles(c.given), c.expected) << c.given;
    }
}

// A file's count is held to the maximum before the pool is sized.
TEST_F(ParticleComponentTest, AHugeCountFromAFileAllocatesNoMoreThanTheMaximum)
{
    Handle<Archive> archive = MakeArchive();
    const int32_t entry = archive->Add('PART', -1, "\0", 1, true);
    const int32_t huge = 2000000000;
    archive->Add('PMAX', entry, &huge, sizeof(huge), true);
    // 1e300 does not fit an integer, so the count has to be clamped while it is still a double and
    // before any conversion.
    const ValueReference::Info active = ValueReference::Info::Constant(1e300);
    archive->Add('PCNT', entry, &active, sizeof(active), true);

    Handle<ParticleComponent> emitter = MakeEmitter();
    emitter->Deserialize(archive, entry);
    EXPECT_EQ(emitter->GetMaxParticles(), ParticleComponent::MAX_PARTICLES);
    const Constants constants = Resolve(emitter);
    EXPECT_EQ(constants.activeCount, ParticleComponent::MAX_PARTICLES);
    emitter->AllocateParticles(constants);
    EXPECT_EQ(emitter->GetParticles().size(), size_t(ParticleComponent::MAX_PARTICLES));
}

TEST_F(ParticleComponentTest, ActiveParticlesResolveToARoundedCountWithinMax)
{
    struct Case {
        double active;
        int32_t expected;
    };
    Handle<ParticleComponent> emitter = MakeEmitter();
    // Halves round up, as 2.5 becomes 3, and the result is held between 0 and the default maximum
    // of 128. NaN passes no ordinary range check, so it needs its own path to 0.
    for (const Case& c : {Case{2.5, 3}, Case{-0.4, 0}, Case{500.0, 128}, Case{127.4, 127}, Case{-1e300, 0},
                          Case{1e300, 128}, Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        emitter->SetActiveParticles(ValueReference(c.active));
        EXPECT_EQ(Resolve(emitter).activeCount, c.expected) << c.active;
    }
}

// A population that filled the emitter keeps filling it when Max Particles changes.
TEST_F(ParticleComponentTest, ChangingMaxParticlesCarriesAFullPopulationAlong)
{
    // 128 equals the default maximum, so this population counts as full and follows the maximum to
    // 300. A population of 100 was a deliberate smaller choice and stays at 100.
    for (const double active : {128.0, 100.0}) {
        Handle<ParticleComponent> emitter = MakeEmitter();
        emitter->SetActiveParticles(ValueReference(active));
        KS::FieldInstance* cells = emitter->GetInfo(true);
        ASSERT_NE(cells, nullptr);
        // Looked up by tag, so the test does not depend on the order of the fields in the
        // description.
        const int32_t maxCell = KS::GetFieldIndex(emitter->Describe(), 'PMAX');
        cells[maxCell].value.intValue = 300;
        emitter->UpdateInfo(cells);
        KS::DestroyFields(cells, emitter->Describe());
        EXPECT_EQ(emitter->GetMaxParticles(), 300);
        EXPECT_DOUBLE_EQ(emitter->GetActiveParticles().Get(mRoot.Pool()), active == 128.0 ? 300.0 : 100.0);
    }
}

TEST_F(ParticleComponentTest, ParticlesMoveByVelocityForceAndDragEachStep)
{
    Handle<ParticleComponent> emitter = MakeExactEmitter(1, 10.0);
    // Without pre-warm the particle starts at age 0, which the exact numbers below rely on.
    emitter->SetPrewarm(false);
    emitter->SetValue(ParticleComponent::kVelocityX, ValueReference(10.0));
    emitter->SetValue(ParticleComponent::kSpin, ValueReference(90.0));
    emitter->SetValue(ParticleComponent::kScaleRate, ValueReference(1.0));
    const Constants constants = Resolve(emitter, {5.0f, 7.0f});

    // A step of 0 seconds seeds the emitter and writes the starting state: the origin that was
    // passed in and the default scale of 0.5.
    std::vector<float> first = Step(emitter, 0.0f, constants);
    ASSERT_EQ(first.size(), size_t(kRecordFloats));
    EXPECT_FLOAT_EQ(first[0], 5.0f);
    EXPECT_FLOAT_EQ(first[1], 7.0f);
    EXPECT_FLOAT_EQ(first[3], 0.5f);

    // Velocity (10, 120) under force (0, -160) for 0.5 s: (10, 40), then the move.
    std::vector<float> second = Step(emitter, 0.5f, constants);
    ASSERT_EQ(second.size(), size_t(kRecordFloats));
    // The force changes the velocity before the move: 120 - 160 * 0.5 = 40. The position is then x
    // = 5 + 10 * 0.5 = 10 and y = 7 + 40 * 0.5 = 27. Moving first would give y = 67.
    EXPECT_FLOAT_EQ(second[0], 10.0f);
    EXPECT_FLOAT_EQ(second[1], 27.0f);
    EXPECT_NEAR(second[2], 0.5f * 90.0f * ParticleComponent::kDegreesToRadians, 1e-6f);
    // The scale grows by its rate times the step: 0.5 + 1 * 0.5 = 1.
    EXPECT_FLOAT_EQ(second[3], 1.0f);

    Handle<ParticleComponent> dragged = MakeExactEmitter(1, 10.0);
    dragged->SetPrewarm(false);
    dragged->SetValue(ParticleComponent::kForceY, ValueReference(0.0));
    dragged->SetValue(ParticleComponent::kDrag, ValueReference(1.0));
    const Constants draggedConstants = Resolve(dragged);
    Step(dragged, 0.0f, draggedConstants);
    std::vector<float> slowed = Step(dragged, 0.5f, draggedConstants);
    // Drag 1 over half a second takes away half the velocity, from 120 to 60, and the move uses
    // the reduced value: 60 * 0.5 = 30.
    EXPECT_FLOAT_EQ(slowed[1], 120.0f * 0.5f * 0.5f);
}

// The spawn box: a range 0 spawns on the origin, a range spreads within it.
TEST_F(ParticleComponentTest, ParticlesSpawnInsideTheSpawnBox)
{
    Handle<ParticleComponent> emitter = MakeExactEmitter(200, 10.0);
    emitter->SetPrewarm(false);
    // The range reaches to both sides of the origin, so 30 around x = 100 spans 70 to 130, and 5
    // around y = -50 spans -55 to -45. The lower edge is included and the upper one is not.
    emitter->SetValue(ParticleComponent::kSpawnRangeX, ValueReference(30.0));
    emitter->SetValue(ParticleComponent::kSpawnRangeY, ValueReference(5.0));
    std::vector<float> records = Step(emitter, 0.0f, Resolve(emitter, {100.0f, -50.0f}));
    ASSERT_EQ(records.size(), size_t(200 * kRecordFloats));
    float minX = 1e9f, maxX = -1e9f;
    for (size_t i = 0; i < records.size(); i += size_t(kRecordFloats)) {
        EXPECT_GE(records[i], 70.0f);
        EXPECT_LT(records[i], 130.0f);
        EXPECT_GE(records[i + 1], -55.0f);
        EXPECT_LT(records[i + 1], -45.0f);
        minX = std::min(minX, records[i]);
        maxX = std::max(maxX, records[i]);
    }
    // The box is 60 wide. Asking for a spread above 40 rules out particles bunched on the origin,
    // which would pass the bounds checks above.
    EXPECT_GT(maxX - minX, 40.0f) << "the points are spread over the box";
}

// Without loop the emitter fires one burst; none is reborn and the count falls to 0.
TEST_F(ParticleComponentTest, WithoutLoopOneBurstDiesOut)
{
    Handle<ParticleComponent> emitter = MakeExactEmitter(10, 1.0);
    emitter->SetLoop(false);
    const Constants constants = Resolve(emitter);
    EXPECT_TRUE(emitter->AllocateParticles(constants));
    // The record pointer may be null when only the state of the pool matters.
    emitter->Advance(0.0f, constants, nullptr);
    EXPECT_EQ(emitter->GetLiveCount(), 10);
    for (const ParticleComponent::Particle& p : emitter->GetParticles()) {
        EXPECT_EQ(p.age, 0.0f) << "no pre-warm without loop";
    }
    // The ages run 0.6, still below the life of 1, and then 1.2, which is past it, so the whole
    // burst dies within the second of these steps.
    emitter->Advance(0.6f, constants, nullptr);
    EXPECT_EQ(emitter->GetLiveCount(), 10);
    emitter->Advance(0.6f, constants, nullptr);
    EXPECT_EQ(emitter->GetLiveCount(), 0);
    EXPECT_EQ(emitter->GetDeathPositions().size(), 10u);
    // A further long step must not bring anything back to life.
    emitter->Advance(5.0f, constants, nullptr);
    EXPECT_EQ(emitter->GetLiveCount(), 0);
}

TEST_F(ParticleComponentTest, WithLoopDeadParticlesAreRebornAtOnce)
{
    Handle<ParticleComponent> emitter = MakeExactEmitter(10, 1.0);
    emitter->SetPrewarm(false);
    const Constants constants = Resolve(emitter);
    Step(emitter, 0.0f, constants);
    // The step of 1.5 outlasts the life of 1, so each particle dies and is reborn within the same
    // Advance. The live count therefore never drops, the ten deaths are still recorded, and the
    // new age is 0, not the half second left over.
    Step(emitter, 1.5f, constants);
    EXPECT_EQ(emitter->GetLiveCount(), 10);
    EXPECT_EQ(emitter->GetDeathPositions().size(), 10u);
    for (const ParticleComponent::Particle& p : emitter->GetParticles()) {
        EXPECT_EQ(p.age, 0.0f);
    }
}

TEST_F(ParticleComponentTest, PrewarmSpreadsAgesOverTheLifetimes)
{
    for (const bool prewarm : {true, false}) {
        Handle<ParticleComponent> emitter = MakeExactEmitter(100, 2.0);
        emitter->SetPrewarm(prewarm);
        // The ages are spread during seeding, so they can be checked before any step has run.
        emitter->AllocateParticles(Resolve(emitter));
        float oldest = 0.0f;
        for (const ParticleComponent::Particle& p : emitter->GetParticles()) {
            EXPECT_GE(p.age, 0.0f);
            EXPECT_LT(p.age, p.lifetime);
            oldest = std::max(oldest, p.age);
        }
        if (prewarm) {
            // With a life of 2 and a hundred particles, some should be past the halfway age of 1.
            // The check above also keeps each age below its lifetime, so none is seeded already
            // dead.
            EXPECT_GT(oldest, 1.0f);
        } else {
            EXPECT_EQ(oldest, 0.0f);
        }
    }
}

// Lifetimes and scales below the minimum, or not numbers at all, become the
// minimum, so no inverse lifetime is infinite and no step divides by zero.
TEST_F(ParticleComponentTest, DegenerateLifetimesAndScalesBecomeTheMinimum)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Covers zero, a negative number, a positive number below the minimum and NaN. NaN fails
    // ordered comparisons, so a clamp written the wrong way round would let it through.
    for (const double value : {0.0, -3.0, 0.001, nan}) {
        Handle<ParticleComponent> emitter = MakeExactEmitter(4, value);
        emitter->SetValue(ParticleComponent::kScale, ValueReference(value));
        const Constants constants = Resolve(emitter);
        std::vector<float> records = Step(emitter, 0.0f, constants);
        for (const ParticleComponent::Particle& p : emitter->GetParticles()) {
            EXPECT_FLOAT_EQ(p.lifetime, ParticleComponent::kMinimumLife) << value;
            EXPECT_FLOAT_EQ(p.inverseLifetime, 1.0f / ParticleComponent::kMinimumLife) << value;
            EXPECT_FLOAT_EQ(p.scale, ParticleComponent::kMinimumLife) << value;
        }
        // The endless step is the hard case: infinity times a rate of 0 is NaN, and a single NaN
        // in a record would spoil that particle's place on screen.
        for (const float dt : {0.004f, 1e30f, std::numeric_limits<float>::infinity()}) {
            records = Step(emitter, dt, constants);
            for (const float f : records) {
                EXPECT_FALSE(std::isnan(f)) << value << " dt " << dt;
            }
        }
    }
}

TEST_F(ParticleComponentTest, StopLetsTheLivingFinishAndPlayRefillsFromScratch)
{
    Handle<ParticleComponent> emitter = MakeExactEmitter(5, 1.0);
    emitter->SetPrewarm(false);
    // The default force of -160 would slow the particle from 120 to 40 after half a second and to
    // 0 a quarter second later, so it would not move during the checked step. Without force it
    // keeps rising.
    emitter->SetValue(ParticleComponent::kForceY, ValueReference(0.0));
    const Constants constants = Resolve(emitter);
    Step(emitter, 0.0f, constants);
    Step(emitter, 0.5f, constants);
    const float y = emitter->GetParticles()[0].y;

    emitter->Stop();
    // The return value tells whether this call seeded the particles afresh.
    EXPECT_FALSE(emitter->AllocateParticles(constants)) << "no reseed while stopped";
    std::vector<float> records = Step(emitter, 0.25f, constants);
    EXPECT_EQ(emitter->GetLiveCount(), 5);
    EXPECT_GT(emitter->GetParticles()[0].y, y) << "the living keep moving";
    // The particles were 0.5 old when stopped. A quarter second brings them to 0.75, still alive,
    // and this step to 1.25, past their life of 1.
    Step(emitter, 0.5f, constants);
    EXPECT_EQ(emitter->GetLiveCount(), 0) << "none is reborn";

    // Playing after a stop is a restart: it asks for a new seeding, which the next
    // AllocateParticles carries out.
    emitter->Play();
    EXPECT_TRUE(emitter->AllocateParticles(constants));
    emitter->Advance(0.0f, constants, nullptr);
    EXPECT_EQ(emitter->GetLiveCount(), 5);
    EXPECT_EQ(emitter->GetParticles()[0].age, 0.0f);
}

// Pausing keeps the particles in place, so Play resumes them where they were, unlike Play after
// Stop. Pausing a stopped emitter must not turn it into a paused one, or the next Play would
// resume an old population instead of refilling it.
TEST_F(ParticleComponentTest, PlayAfterPauseContinuesWithoutAReseed)
{
    Handle<ParticleComponent> emitter = MakeExactEmitter(5, 10.0);
    const Constants constants = Resolve(emitter);
    Step(emitter, 0.3f, constants);
    emitter->Pause();
    EXPECT_TRUE(emitter->IsPaused());
    emitter->Play();
    EXPECT_FALSE(emitter->AllocateParticles(constants));
    emitter->Stop();
    emitter->Pause();
    EXPECT_EQ(emitter->GetPlayState(), ParticleComponent::kStopped) << "pause leaves a stopped emitter stopped";
}

// The pool is sized once per change of Max Particles and reused by every step.
TEST_F(ParticleComponentTest, ThePoolIsAllocatedOncePerSize)
{
    Handle<ParticleComponent> emitter = MakeExactEmitter(64, 0.05);
    const Constants constants = Resolve(emitter);
    emitter->AllocateParticles(constants);
    // The addresses of both buffers are kept from the first allocation. If a later step or Rewind
    // made either vector grow or be replaced, its address would no longer match after the loop.
    const ParticleComponent::Particle* pool = emitter->GetParticles().data();
    const KS::Vector2* deaths = emitter->GetDeathPositions().data();
    for (int step = 0; step < 50; ++step) {
        emitter->AllocateParticles(constants);
        emitter->Advance(0.03f, constants, nullptr);
        emitter->Rewind();
    }
    EXPECT_EQ(emitter->GetParticles().data(), pool);
    EXPECT_EQ(emitter->GetDeathPositions().data(), deaths);
    emitter->SetMaxParticles(65);
    emitter->AllocateParticles(Resolve(emitter));
    // The pool follows the maximum and not the active count, which is still 64 here.
    EXPECT_EQ(emitter->GetParticles().size(), 65u);
}

// A linked emitter spawns where the other's particles died, once per generation.
TEST_F(ParticleComponentTest, ALinkedEmitterSpawnsAtTheDeathPositions)
{
    Handle<ParticleComponent> source = MakeExactEmitter(3, 1.0);
    source->SetPrewarm(false);
    const Constants sourceConstants = Resolve(source, {40.0f, 0.0f});
    Step(source, 0.0f, sourceConstants);

    Handle<ParticleComponent> follower = MakeExactEmitter(3, 10.0);
    // The follower's own origin is far from the source at x = 40, so a particle spawned at the
    // wrong place would be obvious.
    Constants followerConstants = Resolve(follower, {-500.0f, -500.0f});
    // The link is put straight into the constants here, in place of one resolved through the
    // emitter's link reference.
    followerConstants.linkedEmitter = source;
    // Seeding does happen, but it leaves the follower with no living particles, since the source
    // has no deaths to offer yet.
    EXPECT_TRUE(follower->AllocateParticles(followerConstants));
    follower->Advance(0.0f, followerConstants, nullptr);
    EXPECT_EQ(follower->GetLiveCount(), 0) << "a linked emitter starts empty";

    // The step of 1.5 passes the source's life of 1, so its three particles die together and leave
    // three positions for the follower's three.
    Step(source, 1.5f, sourceConstants);
    ASSERT_EQ(source->GetDeathPositions().size(), 3u);
    const KS::Vector2 death = source->GetDeathPositions()[0];
    std::vector<float> records = Step(follower, 0.0f, followerConstants);
    ASSERT_EQ(follower->GetLiveCount(), 3);
    EXPECT_FLOAT_EQ(records[0], death.x);
    EXPECT_FLOAT_EQ(records[1], death.y);
    // The source has not advanced in between, so its list of deaths still belongs to the
    // generation that the follower has already used.
    Step(follower, 0.0f, followerConstants);
    EXPECT_EQ(follower->GetLiveCount(), 3) << "the same deaths are not used twice";
}

// Start, gradient and end colours are spaced evenly over the life, so with one gradient colour in
// the list green sits at the halfway point.
TEST_F(ParticleComponentTest, ColourRunsThroughTheGradientOverALife)
{
    Handle<ParticleComponent> emitter = MakeExactEmitter(1, 1.0);
    emitter->SetPrewarm(false);
    emitter->SetStartColor(Color{1, 0, 0, 1});
    emitter->SetGradientColors({Color{0, 1, 0, 1}});
    emitter->SetEndColor(Color{0, 0, 1, 1});
    emitter->SetValue(ParticleComponent::kForceY, ValueReference(0.0));
    const Constants constants = Resolve(emitter);
    struct Case {
        float dt;
        Color expected;
    };
    Step(emitter, 0.0f, constants);
    // The steps add up to ages 0, 0.25, 0.5 and 0.99. At 0.25 the colour is halfway from red to
    // green; at 0.99 it is (0.99 - 0.5) / 0.5 = 0.98 of the way from green to blue. The last step
    // stops short of 1, where the particle would be reborn in red.
    for (const Case& c : {Case{0.0f, Color{1, 0, 0, 1}}, Case{0.25f, Color{0.5f, 0.5f, 0, 1}},
                          Case{0.25f, Color{0, 1, 0, 1}}, Case{0.49f, Color{0, 0.02f, 0.98f, 1}}}) {
        std::vector<float> records = Step(emitter, c.dt, constants);
        ASSERT_EQ(records.size(), size_t(kRecordFloats));
        EXPECT_NEAR(records[4], c.expected.r, 1e-4f);
        EXPECT_NEAR(records[5], c.expected.g, 1e-4f);
        EXPECT_NEAR(records[6], c.expected.b, 1e-4f);
    }
}

TEST_F(ParticleComponentTest, SettingsRoundTripThroughTheArchive)
{
    Handle<ParticleComponent> emitter = MakeEmitter();
    emitter->SetMaxParticles(300);
    emitter->SetActiveParticles(ValueReference(42.0));
    emitter->SetBlendMode(ParticleComponent::kBlendAdditive);
    emitter->SetLoop(false);
    emitter->SetReduceOverdraw(true);
    emitter->SetValue(ParticleComponent::kDrag, ValueReference(0.25));
    emitter->SetValue(ParticleComponent::kScaleRange, ValueReference(3.0));
    emitter->SetStartColor(Color{0.1f, 0.2f, 0.3f, 0.4f});
    emitter->SetGradientColors({Color{1, 0, 0, 1}, Color{0, 1, 0, 1}});
    // The link is stored as an identifier, so it can be saved and compared without any object that
    // carries it.
    emitter->GetLinkReference()->SetValue(77);
    Handle<Archive> archive = MakeArchive();
    const int32_t entry = emitter->Serialize(archive, -1, false);

    Handle<ParticleComponent> copy = MakeEmitter();
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetMaxParticles(), 300);
    EXPECT_DOUBLE_EQ(copy->GetActiveParticles().Get(mRoot.Pool()), 42.0);
    EXPECT_EQ(copy->GetBlendMode(), ParticleComponent::kBlendAdditive);
    EXPECT_FALSE(copy->GetLoop());
    EXPECT_TRUE(copy->GetReduceOverdraw());
    EXPECT_DOUBLE_EQ(copy->GetValue(ParticleComponent::kDrag).Get(mRoot.Pool()), 0.25);
    EXPECT_DOUBLE_EQ(copy->GetValue(ParticleComponent::kScaleRange).Get(mRoot.Pool()), 3.0);
    EXPECT_EQ(copy->GetStartColor(), (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(copy->GetGradientColors().size(), 2u);
    EXPECT_EQ(copy->GetLinkReference()->GetValue(), 77u);
    // Particles are not restored from the file, so a loaded emitter has to ask for a fresh
    // seeding.
    EXPECT_TRUE(copy->IsReseedRequested());
    const int32_t path = archive->FindChildIDByType('PTPI', entry);
    // Nothing in this test sets the value behind 'PTPI', and the entry is written all the same,
    // with the text "none".
    EXPECT_EQ(KS::GetArchiveText(*archive, path), "none");
}

// Ten gradient colours load the first eight; a missing End Color is white and
// opaque; a file without 'PSCM' reads its pixel sizes from the older tags.
TEST_F(ParticleComponentTest, OlderAndOverfullFilesReadTheirDefaults)
{
    Handle<Archive> archive = MakeArchive();
    const int32_t entry = archive->Add('PART', -1, "\0", 1, true);
    const int32_t gradient = archive->AddMarker('PGRD', entry);
    for (int i = 0; i < 10; ++i) {
        // Red rises by 0.1 per colour, so each one can be told by its position. The eighth reading
        // 0.7 shows that the first eight are kept and the last two dropped.
        const Color color{float(i) / 10.0f, 0, 0, 1};
        archive->Add('PGCL', gradient, &color, sizeof(color), true);
    }
    const ValueReference::Info pixels = ValueReference::Info::Constant(32.0);
    archive->Add('PSCL', entry, &pixels, sizeof(pixels), true);

    Handle<ParticleComponent> emitter = MakeEmitter();
    emitter->Deserialize(archive, entry);
    ASSERT_EQ(emitter->GetGradientColors().size(), 8u);
    EXPECT_FLOAT_EQ(emitter->GetGradientColors()[7].r, 0.7f);
    EXPECT_EQ(emitter->GetEndColor(), (Color{1, 1, 1, 1}));
    EXPECT_EQ(emitter->GetMaxParticles(), 128);
    EXPECT_DOUBLE_EQ(emitter->GetValue(ParticleComponent::kLifetime).Get(mRoot.Pool()), 2.0);
    // A missing velocity entry reads as 0, although a newly made emitter starts at 120. The
    // defaults for loading and for creating are separate and must not be merged.
    EXPECT_DOUBLE_EQ(emitter->GetValue(ParticleComponent::kVelocityY).Get(mRoot.Pool()), 0.0);
    // No image is loaded (width 0), so the pixel value stays as read.
    EXPECT_DOUBLE_EQ(emitter->GetValue(ParticleComponent::kScale).Get(mRoot.Pool()), 32.0);
}

} // namespace
