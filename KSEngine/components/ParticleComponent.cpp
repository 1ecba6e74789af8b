/*
 * Simulates a pool of particles and writes the live ones as packed instance data. ResolveConstants
 * reads the bindable settings into one EmitterConstants, AllocateParticles sizes the pool and
 * reseeds it on request, and Advance ages, moves, respawns and writes the particles of that pool.
 * Play, Stop and some edits only set mReseedRequested, which the next AllocateParticles acts on. A
 * linked emitter feeds this one through its death positions and a generation counter. kValueRows
 * drives defaults and archive, while kFields and kRoles drive the inspector.
 */
#include "components/ParticleComponent.h"

#include <algorithm>
#include <cmath>

#include "assets/ImageAsset.h"
#include "assets/LoadImageAsset.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "core/StructDescription.h"
#include "core/TimeManager.h"
#include "data/ObjectReferenceIDs.h"
#include "render/RenderContext.h"

namespace KS {

namespace {

// One bindable setting: its stored tag, its default after Init and its
// default when a file lacks it (older files stored fewer settings).
struct ValueRow {
    int32_t tag;
    const char* label;
    double initial;
    double missing;
};

// Indexed by ParticleComponent::Value, so the row order must match that enum. The two defaults can
// differ: a new emitter starts with Velocity Y at 120, but a file without 'PVLY' loads 0.
constexpr ValueRow kValueRows[ParticleComponent::kValueCount] = {
    {'PPSX', "Spawn Range X", 0.0, 0.0},
    {'PPSY', "Spawn Range Y", 0.0, 0.0},
    {'PVLX', "Velocity X", 0.0, 0.0},
    {'PVLY', "Velocity Y", 120.0, 0.0},
    {'PVSX', "Velocity Range X", 40.0, 0.0},
    {'PVSY', "Velocity Range Y", 40.0, 0.0},
    {'PFRX', "Force X", 0.0, 0.0},
    {'PFRY', "Force Y", -160.0, 0.0},
    {'PDRG', "Drag", 0.0, 0.0},
    {'PROT', "Rotation", 0.0, 0.0},
    {'PRTS', "Rotation Range", 0.0, 0.0},
    {'PRVL', "Spin", 0.0, 0.0},
    {'PRVS', "Spin Range", 0.0, 0.0},
    {'PSCM', "Scale", 0.5, 0.5},
    {'PSSM', "Scale Range", 0.125, 0.0},
    {'PSRM', "Scale Rate", 0.0, 0.0},
    {'PLIF', "Lifetime", 2.0, 2.0},
    {'PLFS', "Lifetime Range", 0.5, 0.0},
};

// Older files kept the three scale settings in pixels under these tags.
constexpr int32_t kLegacyScaleTags[3] = {'PSCL', 'PSCS', 'PSCR'};
// Pixel values, matched by position with kLegacyScaleTags; ConvertLegacyScale later divides them
// by the image width.
constexpr double kLegacyScaleMissing[3] = {16.0, 0.0, 0.0};

constexpr int32_t kDefaultMaxParticles = 128;
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kClearWhite{1.0f, 1.0f, 1.0f, 0.0f};

// The position is the inspector's value: FillFields and ApplyFields use 1 for additive and 0 for
// alpha.
const char* const sBlendNames[] = {"Alpha", "Additive"};

// What a reflected field stands for; a value field is its Value index.
enum Role : int32_t {
    kRoleImage = -1,
    kRoleMax = -2,
    kRoleActive = -3,
    kRoleBlend = -4,
    kRoleLoop = -5,
    kRolePrewarm = -6,
    kRoleRewind = -7,
    kRoleOverdraw = -8,
    kRoleLink = -9,
    kRoleRule = -10,
    kRoleStartColor = -11,
    kRoleGradient = -12,
    kRoleEndColor = -13,
};

constexpr FieldInfo ValueField(ParticleComponent::Value index, float minimum = 0.0f, float maximum = 0.0f,
                               float step = 0.0f)
{
    return FieldInfo{.id = uint32_t(kValueRows[index].tag), .label = kValueRows[index].label,
                     .type = FieldType::kFloat, .minimum = minimum, .maximum = maximum, .step = step};
}

// Each rule still takes up a cell, so it needs its own id and a kRoleRule entry in kRoles.
constexpr FieldInfo Rule(uint32_t id)
{
    return FieldInfo{.id = id, .label = "-", .type = FieldType::kHorizontalRule};
}

using P = ParticleComponent;

constexpr FieldInfo kFields[] = {
    {.id = 'PTEX', .label = "Image", .type = FieldType::kAssetReference},
    {.id = 'PMAX', .label = "Max Particles", .type = FieldType::kInteger, .minimum = 1.0f,
     .maximum = float(P::MAX_PARTICLES), .step = 1.0f},
    {.id = 'PCNT', .label = "Active Particles", .type = FieldType::kInteger},
    {.id = 'PBLD', .label = "Blending", .type = FieldType::kStringList, .options = sBlendNames, .optionCount = 2},
    {.id = 'PLOP', .label = "Loop", .type = FieldType::kBoolean},
    {.id = 'PPRW', .label = "Pre-warm", .type = FieldType::kBoolean},
    {.id = 'PRWD', .label = "Rewind When Disabled", .type = FieldType::kBoolean},
    {.id = 'POVD', .label = "Reduce Overdraw", .type = FieldType::kBoolean},
    {.id = 'PDRV', .label = "Link Spawn to Emitter", .type = FieldType::kObjectReference},
    Rule('PHR0'),
    ValueField(P::kLifetime),
    ValueField(P::kLifetimeRange),
    ValueField(P::kSpawnRangeX),
    ValueField(P::kSpawnRangeY),
    Rule('PHR1'),
    ValueField(P::kVelocityX),
    ValueField(P::kVelocityY),
    ValueField(P::kVelocityRangeX),
    ValueField(P::kVelocityRangeY),
    ValueField(P::kForceX),
    ValueField(P::kForceY),
    ValueField(P::kDrag, 0.0f, 10.0f, 0.01f),
    Rule('PHR2'),
    ValueField(P::kRotation),
    ValueField(P::kRotationRange),
    ValueField(P::kSpin),
    ValueField(P::kSpinRange),
    Rule('PHR3'),
    ValueField(P::kScale),
    ValueField(P::kScaleRange),
    ValueField(P::kScaleRate),
    Rule('PHR4'),
    {.id = 'PCL0', .label = "Start Color", .type = FieldType::kColor},
    {.id = 'PGCL', .label = "Color", .type = FieldType::kColor, .maxElementCount = P::MAX_GRADIENT_COLORS},
    {.id = 'PCL1', .label = "End Color", .type = FieldType::kColor},
};
constexpr int32_t kFieldCount = int32_t(sizeof(kFields) / sizeof(kFields[0]));
// A reminder to extend kRoles along with kFields. A role left out at the end of that table would
// become 0, which reads as the first Value, not as an error.
static_assert(kFieldCount == 35);

// Runs parallel to kFields: entry i says which member cell i reads and writes. Inserting or moving
// a field means doing the same here.
constexpr int32_t kRoles[kFieldCount] = {
    kRoleImage, kRoleMax, kRoleActive, kRoleBlend, kRoleLoop, kRolePrewarm, kRoleRewind, kRoleOverdraw, kRoleLink,
    kRoleRule, P::kLifetime, P::kLifetimeRange, P::kSpawnRangeX, P::kSpawnRangeY,
    kRoleRule, P::kVelocityX, P::kVelocityY, P::kVelocityRangeX, P::kVelocityRangeY, P::kForceX, P::kForceY,
    P::kDrag,
    kRoleRule, P::kRotation, P::kRotationRange, P::kSpin, P::kSpinRange,
    kRoleRule, P::kScale, P::kScaleRange, P::kScaleRate,
    kRoleRule, kRoleStartColor, kRoleGradient, kRoleEndColor,
};

const StructDescription sDescription{'PART', "Particle Emitter", nullptr, kFieldCount, kFields};

void ColorToCell(const Color& color, FieldInstance::Value& value)
{
    value.color[0] = color.r;
    value.color[1] = color.g;
    value.color[2] = color.b;
    value.color[3] = color.a;
}

Color CellToColor(const FieldInstance::Value& value)
{
    return Color{value.color[0], value.color[1], value.color[2], value.color[3]};
}

// Resolved values fit an int32 and NaN counts as 0, so the conversion is defined.
int32_t ResolveCount(double value, int32_t maximum)
{
    // Rounds halves up: 2.4 becomes 2 and 2.5 becomes 3. The test below is written as a negation
    // so that NaN also ends up as 0.
    const double rounded = std::trunc(value + 0.5);
    if (!(rounded > 0.0)) {
        return 0;
    }
    return rounded >= double(maximum) ? maximum : int32_t(rounded);
}

// At least kMinimumLife; NaN too, so an inverse is always finite.
float AtLeastMinimum(float value)
{
    // The comparison is false for NaN, which therefore takes the minimum branch.
    return value >= ParticleComponent::kMinimumLife ? value : ParticleComponent::kMinimumLife;
}

// The floats WriteInstance fills for one particle: x, y, rotation, scale and four colour channels.
// Both must change together.
constexpr int32_t kInstanceFloats = 8;

} // namespace

Object* ParticleComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<ParticleComponent>(pool);
}

void ParticleComponent::Init()
{
    mImage.Clear();
    mParticles.clear();
    mMaxParticles = kDefaultMaxParticles;
    mActiveParticles = ValueReference(double(kDefaultMaxParticles));
    mLiveCount = 0;
    // The pool stays empty here; the first AllocateParticles sizes it and then seeds it.
    mReseedRequested = true;
    for (size_t i = 0; i < mValues.size(); ++i) {
        mValues[i] = ValueReference(kValueRows[i].initial);
    }
    mStartColor = kWhite;
    mEndColor = kClearWhite;
    mGradientColors.clear();
    mBlendMode = kBlendAlpha;
    mLoop = true;
    mPrewarm = true;
    mRewindWhenDisabled = false;
    mReduceOverdraw = false;
    mDeathPositions.clear();
    mDeathGeneration = 0;
    mLinkedGenerationSeen = 0;
    mPlayState = kPlaying;
    mHighWater = 0;
    // No resolved count is negative, so -1 differs from whatever the first Advance stores.
    mLastActiveCount = -1;
    const uint64_t mixed = GetUniqueID() * 0x9E3779B1ull;
    // The id takes part in the seed so that emitters created at the same instant do not all start
    // from the same one.
    SeedRandom(uint32_t(mixed) ^ uint32_t(TimeManager::Nanoseconds()));
    mLink = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
}

// Discards the mesh kept under this component's id, if a render context still exists, and releases
// its own data before the base class shuts down.
void ParticleComponent::Shutdown()
{
    const RootServices root(GetPool());
    if (Handle<RenderContext> context = root.Get<RenderContext>(); context.Valid()) {
        context->DiscardMesh(GetUniqueID());
    }
    mParticles.clear();
    mDeathPositions.clear();
    mImage.Clear();
    mLink.Clear();
    GameComponent::Shutdown();
}

const StructDescription* ParticleComponent::Describe() const
{
    return &sDescription;
}

void ParticleComponent::Play()
{
    // A stopped or empty emitter starts afresh. A paused one that still has live particles carries
    // on from where it was.
    if (mPlayState == kStopped || mLiveCount == 0) {
        mReseedRequested = true;
    }
    mPlayState = kPlaying;
}

void ParticleComponent::Stop()
{
    mPlayState = kStopped;
    mHighWater = 0;
    mLiveCount = 0;
    // Left pending while stopped: AllocateParticles does not reseed in that state, so the new
    // population appears after the next Play.
    mReseedRequested = true;
}

void ParticleComponent::Pause()
{
    // Only a playing emitter can pause; a stopped one stays stopped, so that a later Play still
    // reseeds it.
    if (mPlayState == kPlaying) {
        mPlayState = kPaused;
    }
}

void ParticleComponent::SetMaxParticles(int32_t count)
{
    // Changes only the limit. AllocateParticles notices that the pool size no longer matches and
    // rebuilds it.
    mMaxParticles = ClampMaxParticles(count);
}

int32_t ParticleComponent::ClampMaxParticles(int32_t value)
{
    // Zero and negative counts become 1, so the pool always has at least one slot.
    if (value < 2) {
        return 1;
    }
    return value > MAX_PARTICLES ? MAX_PARTICLES : value;
}

// Random numbers ----------------------------------------------------------------

uint32_t ParticleComponent::NextRandom()
{
    // A xorshift generator: each result is also the next state, so every call moves the sequence
    // on and the order of the calls decides which particle gets which number.
    uint32_t x = mRandomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    mRandomState = x;
    return x;
}

float ParticleComponent::NextFloat01()
{
    // Keeps 24 bits, which a float holds exactly, so the result lies in 0 to just below 1 and
    // never rounds up to 1.
    return float(NextRandom() & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

float ParticleComponent::Jitter(float range)
{
    // Spreads evenly from -range to just below +range. With range 40, a random 0.75 gives 40 *
    // (1.5 - 1) = 20.
    return range * (2.0f * NextFloat01() - 1.0f);
}

// Simulation --------------------------------------------------------------------

void ParticleComponent::ResolveConstants(const Vector2& origin, EmitterConstants* out) const
{
    const int32_t pool = GetPool();
    // The population is capped at Max Particles here, so a bound variable may ask for more without
    // exceeding the limit.
    out->activeCount = ResolveCount(mActiveParticles.Get(pool), mMaxParticles);
    out->originX = origin.x;
    out->originY = origin.y;
    for (size_t i = 0; i < mValues.size(); ++i) {
        out->values[i] = float(mValues[i].Get(pool));
    }
    // Settings are kept in degrees and simulated in radians. Only this copy is converted, so the
    // stored references stay in degrees.
    for (Value angle : {kRotation, kRotationRange, kSpin, kSpinRange}) {
        out->values[size_t(angle)] *= kDegreesToRadians;
    }
    // The cap leaves room in stops for the start and end colours around the gradient. Two gradient
    // colours give four stops, and with none there are still two, which WriteInstance needs for
    // its interpolation.
    const size_t gradient = std::min(mGradientColors.size(), size_t(MAX_GRADIENT_COLORS));
    out->stops[0] = mStartColor;
    for (size_t i = 0; i < gradient; ++i) {
        out->stops[i + 1] = mGradientColors[i];
    }
    out->stops[gradient + 1] = mEndColor;
    out->stopCount = int32_t(gradient) + 2;
}

// Overwrites the slot completely, so it serves fresh and expired particles alike. Scale and
// lifetime are raised to the minimum after the jitter, because a range larger than its base value
// could take them to 0 or below; the inverse lifetime relies on that.
void ParticleComponent::Spawn(Particle* p, const EmitterConstants& c, float x, float y)
{
    p->x = x;
    p->y = y;
    p->velocityX = c.Get(kVelocityX) + Jitter(c.Get(kVelocityRangeX));
    p->velocityY = c.Get(kVelocityY) + Jitter(c.Get(kVelocityRangeY));
    p->rotation = c.Get(kRotation) + Jitter(c.Get(kRotationRange));
    p->spin = c.Get(kSpin) + Jitter(c.Get(kSpinRange));
    p->scaleRate = c.Get(kScaleRate);
    p->scale = AtLeastMinimum(c.Get(kScale) + Jitter(c.Get(kScaleRange)));
    p->lifetime = AtLeastMinimum(c.Get(kLifetime) + Jitter(c.Get(kLifetimeRange)));
    p->age = 0.0f;
    p->inverseLifetime = 1.0f / p->lifetime;
}

void ParticleComponent::SpawnAtRandomPoint(Particle* p, const EmitterConstants& c)
{
    const float x = c.originX + Jitter(c.Get(kSpawnRangeX));
    const float y = c.originY + Jitter(c.Get(kSpawnRangeY));
    Spawn(p, c, x, y);
}

// Fills the pool from scratch. With a linked emitter no particle is placed, since births then come
// only from that emitter's deaths.
void ParticleComponent::Reseed(const EmitterConstants& c)
{
    const bool linked = c.linkedEmitter.Valid();
    const bool prewarm = mLoop && mPrewarm;
    const int32_t count = int32_t(mParticles.size());
    for (int32_t i = 0; i < count; ++i) {
        Particle& p = mParticles[size_t(i)];
        if (linked || i >= c.activeCount) {
            // Parks the slot as already expired. With age equal to lifetime, Advance may reuse it
            // but does not report a death for it.
            p.age = kMinimumLife;
            p.lifetime = kMinimumLife;
            continue;
        }
        SpawnAtRandomPoint(&p, c);
        if (prewarm) {
            // Pre-warming gives each particle a random age and moves it there in one step, so a
            // looping emitter starts as if it had been running.
            const float t = NextFloat01() * p.lifetime;
            const float forceX = c.Get(kForceX);
            const float forceY = c.Get(kForceY);
            // Position comes before velocity because the formula needs the launch velocity. With
            // velocity 120, force -160 and t = 0.5, y moves by 60 - 20 = 40 and the velocity
            // becomes 40.
            p.x += p.velocityX * t + 0.5f * forceX * t * t;
            p.y += p.velocityY * t + 0.5f * forceY * t * t;
            p.velocityX += forceX * t;
            p.velocityY += forceY * t;
            p.rotation += p.spin * t;
            p.scale += p.scaleRate * t;
            p.age = t;
        }
    }
    mLiveCount = mHighWater = linked ? 0 : std::min(c.activeCount, count);
    mReseedRequested = false;
}

// Returns true only when it has reseeded the pool. A size change always leads to a reseed, because
// assign resets every particle.
bool ParticleComponent::AllocateParticles(const EmitterConstants& c)
{
    if (mParticles.size() != size_t(mMaxParticles)) {
        // The only allocation of the pool: once per change of Max Particles.
        mParticles.assign(size_t(mMaxParticles), Particle{});
        // Enough for a whole step, since each slot can add at most one death to the list, which
        // Advance clears first.
        mDeathPositions.reserve(size_t(mMaxParticles));
        mHighWater = std::min(mHighWater, mMaxParticles);
        mReseedRequested = true;
    } else if (!mReseedRequested) {
        return false;
    }
    if (mPlayState == kStopped) {
        mLiveCount = 0;
        mHighWater = 0;
        // The request stays set here, so the seeding is postponed and not lost.
        return false;
    }
    Reseed(c);
    return true;
}

void ParticleComponent::WriteInstance(const Particle& p, const EmitterConstants& c, float* out)
{
    const int32_t last = c.stopCount - 1;
    // Turns the age into a position along the colour stops. With four stops, a particle halfway
    // through its life gets t = 1.5, which blends stops 1 and 2 equally.
    float t = p.age * p.inverseLifetime * float(last);
    // Clamped before the conversion: a NaN or huge t never reaches the cast.
    t = t >= 0.0f ? std::min(t, float(last)) : 0.0f;
    int32_t j = int32_t(t);
    // At the very end of a life t equals the last index. Stepping back one pair keeps j + 1 inside
    // the stops, and f becomes 1, the end colour.
    if (j >= last) {
        j = last - 1;
    }
    const float f = t - float(j);
    const Color& a = c.stops[j];
    const Color& b = c.stops[j + 1];
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.rotation;
    out[3] = p.scale;
    out[4] = a.r + (b.r - a.r) * f;
    out[5] = a.g + (b.g - a.g) * f;
    out[6] = a.b + (b.b - a.b) * f;
    out[7] = a.a + (b.a - a.a) * f;
}

// Moves the pool on by dt and writes the live particles to out without gaps, so out needs room for
// as many instances as slots visited. A null out simulates without writing.
void ParticleComponent::Advance(float dt, const EmitterConstants& c, float* out)
{
    // Covers slots beyond the active count that may still be alive. When the count drops from 100
    // to 60, slots 60 to 99 live out their time but are not refilled.
    const int32_t n = std::min(std::max(mHighWater, c.activeCount), int32_t(mParticles.size()));
    bool loopSpawning = false;
    const std::vector<Vector2>* deaths = nullptr;
    if (mPlayState != kStopped) {
        const ParticleComponent* linked = c.linkedEmitter.Valid() ? c.linkedEmitter.Get() : nullptr;
        loopSpawning = mLoop && linked == nullptr;
        // The generation makes sure one step's deaths are used once, even if this emitter advances
        // again before the linked one does. A link to itself is left out, because its own list is
        // cleared just below.
        if (linked != nullptr && linked != this && linked->mDeathGeneration != mLinkedGenerationSeen) {
            deaths = &linked->mDeathPositions;
            mLinkedGenerationSeen = linked->mDeathGeneration;
        }
    }
    mDeathPositions.clear();
    // Counts steps, not deaths, so a linked emitter's follower can tell a new list from one it has
    // already used.
    ++mDeathGeneration;

    const float forceX = c.Get(kForceX);
    const float forceY = c.Get(kForceY);
    const float drag = c.Get(kDrag);
    const size_t deathCount = deaths != nullptr ? deaths->size() : 0;
    size_t nextDeath = 0;
    int32_t live = 0;
    // Starts at the active count and rises to the last live slot, so the next step visits every
    // particle still alive.
    int32_t highWater = c.activeCount;
    for (int32_t i = 0; i < n; ++i) {
        Particle& p = mParticles[size_t(i)];
        const float oldAge = p.age;
        p.age += dt;
        if (p.age < p.lifetime) {
            // Force and drag change the velocity before it moves the particle, so they already
            // count in this step. With drag 2 and dt 0.1 the velocity keeps 80 percent.
            p.velocityX += forceX * dt;
            p.velocityY += forceY * dt;
            if (drag > 0.0f) {
                p.velocityX *= 1.0f - drag * dt;
                p.velocityY *= 1.0f - drag * dt;
            }
            p.x += p.velocityX * dt;
            p.y += p.velocityY * dt;
            p.rotation += p.spin * dt;
            p.scale += p.scaleRate * dt;
        } else {
            // True only in the step in which the life ends, so each death is recorded once, at the
            // last position and before the slot is reused.
            if (oldAge < p.lifetime) {
                // Capacity is Max Particles, reserved with the pool.
                mDeathPositions.push_back(Vector2{p.x, p.y});
            }
            // Linked deaths fill expired slots in order. With five deaths and three free slots,
            // three particles are born and the other two positions are dropped.
            if (i < c.activeCount && nextDeath < deathCount) {
                const Vector2& at = (*deaths)[nextDeath++];
                Spawn(&p, c, at.x, at.y);
            } else if (i < c.activeCount && loopSpawning) {
                SpawnAtRandomPoint(&p, c);
            } else {
                // Holds the age at the limit, so a waiting slot neither ages further nor counts as
                // a new death in the next step.
                p.age = p.lifetime;
                continue;
            }
        }
        ++live;
        highWater = std::max(highWater, i + 1);
        if (out != nullptr) {
            WriteInstance(p, c, out);
            // Advances only after a live particle, which keeps the output packed; mLiveCount then
            // equals the number of instances written.
            out += kInstanceFloats;
        }
    }
    mLiveCount = live;
    mHighWater = highWater;
    mLastActiveCount = c.activeCount;
}

// Falls back to the render context's soft dot when no image is set. A result of 0 means the width
// is unknown.
float ParticleComponent::GetNativeParticleWidth() const
{
    Handle<Object> image = mImage;
    if (!image.Valid()) {
        if (Handle<RenderContext> context = RootServices::Of<RenderContext>(GetPool()); context.Valid()) {
            image = context->GetSoftDotImage();
        }
    }
    const ImageAsset* asset = image.Valid() ? dynamic_cast<const ImageAsset*>(image.Get()) : nullptr;
    // An image still loading has no size to read yet.
    return asset != nullptr && asset->Loaded() ? float(asset->GetWidth()) : 0.0f;
}

// Turns pixel scales into multiples of the image width: 16 pixels on an image 32 wide become 0.5.
// The early return also keeps the division away from 0.
void ParticleComponent::ConvertLegacyScale()
{
    const float width = GetNativeParticleWidth();
    if (!(width > 0.0f)) {
        return;
    }
    for (Value index : {kScale, kScaleRange, kScaleRate}) {
        ValueReference& value = mValues[size_t(index)];
        // Only constants are converted, because assigning the quotient to a bound setting would
        // replace its binding with a fixed number.
        if (value.IsConstant()) {
            value = ValueReference(value.Get(GetPool()) / double(width));
        }
    }
}

// Archive -----------------------------------------------------------------------

int32_t ParticleComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    const int32_t entry = GameComponent::Serialize(archive, parent, exportFlag);
    if (entry < 0) {
        return entry;
    }
    Archive& a = *archive;
    AddChildValue(a, 'PMAX', entry, mMaxParticles);
    AddChildReference(a, 'PCNT', entry, mActiveParticles);
    AddChildValue(a, 'PBLD', entry, mBlendMode);
    AddChildFlag(a, 'PLOP', entry, mLoop);
    AddChildFlag(a, 'PPRW', entry, mPrewarm);
    AddChildFlag(a, 'PRWD', entry, mRewindWhenDisabled);
    AddChildFlag(a, 'POVD', entry, mReduceOverdraw);
    AddChildValue(a, 'PDRV', entry, mLink.Valid() ? mLink->GetValue() : uint64_t(0));
    // Writes 'PSCM' among these tags, and it is by this tag that Deserialize recognises the
    // current scale format.
    for (size_t i = 0; i < mValues.size(); ++i) {
        AddChildReference(a, kValueRows[i].tag, entry, mValues[i]);
    }
    AddChildValue(a, 'PCL0', entry, mStartColor);
    AddChildValue(a, 'PCL1', entry, mEndColor);
    // The colours sit under a marker of their own, so their number and order are kept and they do
    // not mix with the start and end colours.
    const int32_t gradient = a.AddMarker('PGRD', entry);
    for (const Color& color : mGradientColors) {
        AddChildValue(a, 'PGCL', gradient, color);
    }
    const std::string path = mImage.Valid() ? mImage->GetPathCopy() : std::string();
    // A missing image is stored as the word none, which Deserialize checks for before loading.
    CopyStringToArchive(archive, 'PTPI', path.empty() ? "none" : path.c_str(), entry);
    return entry;
}

void ParticleComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    const Archive& a = *archive;
    const int32_t pool = GetPool();
    int32_t maxParticles = kDefaultMaxParticles;
    ReadChildValue(a, 'PMAX', entry, maxParticles);
    // Clamped after the read, so a file holding 0 gives a pool of one particle.
    mMaxParticles = ClampMaxParticles(maxParticles);
    mActiveParticles = ReadChildReference(a, 'PCNT', entry, double(kDefaultMaxParticles), pool);
    int32_t blend = kBlendAlpha;
    ReadChildValue(a, 'PBLD', entry, blend);
    SetBlendMode(blend);
    mLoop = ReadChildFlag(a, 'PLOP', entry, true);
    mPrewarm = ReadChildFlag(a, 'PPRW', entry, true);
    mRewindWhenDisabled = ReadChildFlag(a, 'PRWD', entry, false);
    mReduceOverdraw = ReadChildFlag(a, 'POVD', entry, false);
    uint64_t link = GameObjectReference::kNone;
    ReadChildValue(a, 'PDRV', entry, link);
    if (mLink.Valid()) {
        mLink->SetValue(link);
    }
    // One missing tag decides for all three scale settings, so old and new scale units are never
    // mixed within one emitter.
    const bool legacyScale = a.FindChildIDByType('PSCM', entry) < 0;
    for (size_t i = 0; i < mValues.size(); ++i) {
        int32_t tag = kValueRows[i].tag;
        double missing = kValueRows[i].missing;
        // Relies on the three scale settings being neighbours in the Value order, since the offset
        // from kScale picks the old tag and its default.
        if (legacyScale && i >= size_t(kScale) && i <= size_t(kScaleRate)) {
            tag = kLegacyScaleTags[i - size_t(kScale)];
            missing = kLegacyScaleMissing[i - size_t(kScale)];
        }
        mValues[i] = ReadChildReference(a, tag, entry, missing, pool);
    }
    mStartColor = kWhite;
    ReadChildValue(a, 'PCL0', entry, mStartColor);
    // An entry without an end colour loads as opaque white, so it does not fade out as a new
    // emitter does.
    mEndColor = kWhite;
    ReadChildValue(a, 'PCL1', entry, mEndColor);
    mGradientColors.clear();
    const int32_t gradient = a.FindChildIDByType('PGRD', entry);
    if (gradient >= 0) {
        // Further colours in the file are ignored, and a colour whose payload cannot be read is
        // skipped.
        const int32_t count = std::min(a.GetChildCount(gradient), int32_t(MAX_GRADIENT_COLORS));
        for (int32_t n = 0; n < count; ++n) {
            const uint8_t* bytes = GetArchivePayload(a, a.GetChildID(gradient, n), sizeof(Color));
            if (bytes != nullptr) {
                Color color;
                std::memcpy(&color, bytes, sizeof(Color));
                mGradientColors.push_back(color);
            }
        }
    }
    const int32_t imageEntry = a.FindChildIDByType('PTPI', entry);
    if (imageEntry >= 0) {
        const std::string path = GetArchiveText(a, imageEntry);
        if (path != "none") {
            mImage = LoadImageAsset(path.c_str(), false, pool);
        }
    }
    if (legacyScale) {
        // Has to follow the image load, because the conversion divides by that image's width.
        ConvertLegacyScale();
    }
    mReseedRequested = true;
}

// Reflection --------------------------------------------------------------------

void ParticleComponent::FillFields(FieldInstance* cells)
{
    const int32_t pool = GetPool();
    for (int32_t i = 0; i < kFieldCount; ++i) {
        FieldInstance& cell = cells[i];
        const int32_t role = kRoles[i];
        if (role >= 0) {
            mValues[size_t(role)].InitFieldInstance(cell, kFields[i]);
            continue;
        }
        switch (role) {
        case kRoleImage:
            // The cell only borrows a pointer, so the text is held in a member that outlives this
            // call. The next FillFields replaces it.
            mImagePathCell = mImage.Valid() ? mImage->GetPathCopy() : std::string();
            cell.value.text = mImagePathCell.c_str();
            break;
        case kRoleMax: cell.value.intValue = mMaxParticles; break;
        case kRoleActive: mActiveParticles.InitFieldInstance(cell, kFields[i]); break;
        case kRoleBlend: cell.value.intValue = mBlendMode == kBlendAdditive ? 1 : 0; break;
        case kRoleLoop: cell.value.boolValue = mLoop ? 1 : 0; break;
        case kRolePrewarm: cell.value.boolValue = mPrewarm ? 1 : 0; break;
        case kRoleRewind: cell.value.boolValue = mRewindWhenDisabled ? 1 : 0; break;
        case kRoleOverdraw: cell.value.boolValue = mReduceOverdraw ? 1 : 0; break;
        case kRoleLink: cell.value.objectID = GetObjectIDFromReference(mLink, pool); break;
        case kRoleStartColor: ColorToCell(mStartColor, cell.value); break;
        case kRoleEndColor: ColorToCell(mEndColor, cell.value); break;
        case kRoleGradient: {
            // Limited by what the cell can hold; without an element array the count is reported as
            // 0.
            const int32_t count = std::min(int32_t(mGradientColors.size()), cell.elementCapacity);
            for (int32_t e = 0; e < count && cell.value.elements != nullptr; ++e) {
                ColorToCell(mGradientColors[size_t(e)], cell.value.elements[e].value);
            }
            cell.elementCount = cell.value.elements != nullptr ? count : 0;
            break;
        }
        default: break;
        }
    }
}

void ParticleComponent::ApplyFields(const FieldInstance* cells)
{
    const int32_t pool = GetPool();
    // The old values are kept so that the checks after the loop can tell a real change from cells
    // that merely repeat the current state.
    const bool oldLoop = mLoop;
    const bool oldPrewarm = mPrewarm;
    const int32_t oldMax = mMaxParticles;
    for (int32_t i = 0; i < kFieldCount; ++i) {
        const FieldInstance& cell = cells[i];
        const int32_t role = kRoles[i];
        if (role >= 0) {
            mValues[size_t(role)].UpdateByFieldInstance(cell, kFields[i], pool);
            continue;
        }
        switch (role) {
        case kRoleImage:
            // An empty path or a failed load keeps the current image.
            if (cell.value.text != nullptr && cell.value.text[0] != '\0') {
                if (Handle<ImageAsset> image = LoadImageAsset(cell.value.text, true, pool); image.Valid()) {
                    mImage = image;
                }
            }
            break;
        case kRoleMax: mMaxParticles = ClampMaxParticles(cell.value.intValue); break;
        case kRoleActive: mActiveParticles.UpdateByFieldInstance(cell, kFields[i], pool); break;
        case kRoleBlend: mBlendMode = cell.value.intValue == 1 ? kBlendAdditive : kBlendAlpha; break;
        case kRoleLoop: mLoop = cell.value.boolValue != 0; break;
        case kRolePrewarm: mPrewarm = cell.value.boolValue != 0; break;
        case kRoleRewind: mRewindWhenDisabled = cell.value.boolValue != 0; break;
        case kRoleOverdraw: mReduceOverdraw = cell.value.boolValue != 0; break;
        case kRoleLink: SetGameObjectReferenceFromObjectID(mLink, cell.value.objectID); break;
        case kRoleStartColor: mStartColor = CellToColor(cell.value); break;
        case kRoleEndColor: mEndColor = CellToColor(cell.value); break;
        case kRoleGradient: {
            // A negative count is raised to 0 before it becomes a size, where it would turn into a
            // huge number.
            const int32_t count =
                cell.value.elements != nullptr ? std::clamp(cell.elementCount, 0, int32_t(MAX_GRADIENT_COLORS)) : 0;
            mGradientColors.resize(size_t(count));
            for (int32_t e = 0; e < count; ++e) {
                mGradientColors[size_t(e)] = CellToColor(cell.value.elements[e].value);
            }
            break;
        }
        default: break;
        }
    }
    // A population that filled the emitter keeps filling it.
    if (mMaxParticles != oldMax && mActiveParticles.IsConstant() &&
        ResolveCount(mActiveParticles.Get(pool), INT32_MAX) == oldMax) {
        // With both at 128, raising Max Particles to 256 raises the active count to 256, while a
        // count of 50 stays. The comparison uses no cap, so a count of 500 does not pass for 128,
        // and a bound count keeps its binding.
        mActiveParticles = ValueReference(double(mMaxParticles));
    }
    // Only these two switches restart the particles from here; other settings reach the running
    // simulation through the next ResolveConstants.
    if (mLoop != oldLoop || mPrewarm != oldPrewarm) {
        mReseedRequested = true;
    }
}

} // namespace KS
