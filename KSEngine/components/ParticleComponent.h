#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Color.h"
#include "core/Handle.h"
#include "core/Vector2.h"
#include "data/GameObjectReference.h"
#include "data/ValueReference.h"
#include "scene/TypedComponent.h"

namespace KS {

class ImageAsset;

// A particle emitter: its settings and a fixed pool of particles simulated on
// the CPU. The emitter keeps up to Active Particles alive; with Loop a dead
// particle is reborn at once in the spawn box, without it the emitter fires
// one burst when it starts. Linked to another emitter, it spawns where that
// one's particles die. The particle processor resolves the settings, advances
// the pool and hands it a block of the render context's vertex array for the
// instance records. Main thread only.
class ParticleComponent : public TypedComponent<'PART'> {
public:
    static constexpr int32_t MAX_PARTICLES = 20000;
    static constexpr int32_t MAX_GRADIENT_COLORS = 8;
    static constexpr int32_t MAX_GRADIENT_STOPS = MAX_GRADIENT_COLORS + 2;
    static constexpr float kMinimumLife = 0.01f;   // seconds; also the smallest initial scale
    static constexpr float kDegreesToRadians = 0.017453292f;

    enum PlayState : int32_t { kStopped = 0, kPlaying = 1, kPaused = 2 };
    enum BlendMode : int32_t { kBlendAlpha = 1, kBlendAdditive = 2 };

    // The numeric settings that may be bound to variables, in the order the
    // constants record and the file keep them.
    enum Value : int32_t {
        kSpawnRangeX,
        kSpawnRangeY,
        kVelocityX,
        kVelocityY,
        kVelocityRangeX,
        kVelocityRangeY,
        kForceX,
        kForceY,
        kDrag,
        kRotation,
        kRotationRange,
        kSpin,
        kSpinRange,
        kScale,
        kScaleRange,
        kScaleRate,
        kLifetime,
        kLifetimeRange,
        kValueCount
    };

    struct Particle {
        float x, y;              // world units
        float velocityX, velocityY;
        float rotation;          // radians
        float scale;             // factor on the image's pixel size
        float age;               // seconds; dead when not below lifetime
        float lifetime;          // seconds, at least kMinimumLife for a spawned particle
        float inverseLifetime;   // 1 / lifetime
        float spin;              // radians per second
        float scaleRate;         // per second
    };

    // The settings resolved for one frame.
    struct EmitterConstants {
        int32_t activeCount = 0;  // 0 to Max Particles
        float originX = 0.0f;
        float originY = 0.0f;
        std::array<float, kValueCount> values{};  // rotations and spins in radians
        Color stops[MAX_GRADIENT_STOPS];
        int32_t stopCount = 2;  // 2 to MAX_GRADIENT_STOPS
        Handle<ParticleComponent> linkedEmitter;

        float Get(Value index) const { return values[size_t(index)]; }
    };

    static Object* Factory(int32_t pool);

    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    void Play();
    // Emission stops; the living particles finish their lives.
    void Stop();
    void Pause();
    void Rewind() { mReseedRequested = true; }

    // 1 below 2, MAX_PARTICLES above it, else value.
    static int32_t ClampMaxParticles(int32_t value);

    float NextFloat01();
    // range * s, s uniform in [-1, 1).
    float Jitter(float range);

    void ResolveConstants(const Vector2& origin, EmitterConstants* out) const;
    void Spawn(Particle* particle, const EmitterConstants& constants, float x, float y);
    void Reseed(const EmitterConstants& constants);
    // Sizes the pool (only when Max Particles changed) and runs a requested
    // reseed; true when one ran.
    bool AllocateParticles(const EmitterConstants& constants);
    bool ActiveCountChanged(const EmitterConstants& constants) const
    {
        return constants.activeCount != mLastActiveCount;
    }
    // One step; when out is not null, one instance record (eight floats) per
    // live particle is written there, packed in slot order.
    void Advance(float dt, const EmitterConstants& constants, float* out);

    float GetNativeParticleWidth() const;
    void ConvertLegacyScale();

    // Accessors ---------------------------------------------------------------

    int32_t GetPlayState() const { return mPlayState; }
    bool IsPaused() const { return mPlayState == kPaused; }
    int32_t GetLiveCount() const { return mLiveCount; }
    int32_t GetMaxParticles() const { return mMaxParticles; }
    void SetMaxParticles(int32_t count);
    const ValueReference& GetActiveParticles() const { return mActiveParticles; }
    void SetActiveParticles(const ValueReference& value) { mActiveParticles = value; }
    const ValueReference& GetValue(Value index) const { return mValues[size_t(index)]; }
    void SetValue(Value index, const ValueReference& value) { mValues[size_t(index)] = value; }
    const Color& GetStartColor() const { return mStartColor; }
    void SetStartColor(const Color& color) { mStartColor = color; }
    const Color& GetEndColor() const { return mEndColor; }
    void SetEndColor(const Color& color) { mEndColor = color; }
    const std::vector<Color>& GetGradientColors() const { return mGradientColors; }
    void SetGradientColors(std::vector<Color> colors) { mGradientColors = std::move(colors); }
    int32_t GetBlendMode() const { return mBlendMode; }
    void SetBlendMode(int32_t mode) { mBlendMode = mode == kBlendAdditive ? kBlendAdditive : kBlendAlpha; }
    bool GetLoop() const { return mLoop; }
    void SetLoop(bool loop) { mLoop = loop; }
    bool GetPrewarm() const { return mPrewarm; }
    void SetPrewarm(bool prewarm) { mPrewarm = prewarm; }
    bool GetRewindWhenDisabled() const { return mRewindWhenDisabled; }
    void SetRewindWhenDisabled(bool rewind) { mRewindWhenDisabled = rewind; }
    bool GetReduceOverdraw() const { return mReduceOverdraw; }
    void SetReduceOverdraw(bool reduce) { mReduceOverdraw = reduce; }
    const Handle<ImageAsset>& GetImage() const { return mImage; }
    void SetImage(const Handle<ImageAsset>& image) { mImage = image; }
    const Handle<GameObjectReference>& GetLinkReference() const { return mLink; }
    const std::vector<Particle>& GetParticles() const { return mParticles; }
    const std::vector<Vector2>& GetDeathPositions() const { return mDeathPositions; }
    int32_t GetDeathGeneration() const { return mDeathGeneration; }
    bool IsReseedRequested() const { return mReseedRequested; }
    void SeedRandom(uint32_t seed) { mRandomState = seed != 0 ? seed : 0x9E3779B9u; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    uint32_t NextRandom();
    void SpawnAtRandomPoint(Particle* particle, const EmitterConstants& constants);
    // Writes the particle's record at out: position, rotation, scale, colour.
    static void WriteInstance(const Particle& particle, const EmitterConstants& constants, float* out);

    Handle<ImageAsset> mImage;                  // null: the render context's "SoftDot"
    std::vector<Particle> mParticles;           // Max Particles slots once allocated
    int32_t mMaxParticles = 128;                // 1 to MAX_PARTICLES
    ValueReference mActiveParticles;            // resolved to 0..Max Particles
    int32_t mLiveCount = 0;                     // instance records of the last Advance
    uint32_t mRandomState = 0x9E3779B9u;        // xorshift32, never 0
    bool mReseedRequested = true;
    std::array<ValueReference, kValueCount> mValues;
    Color mStartColor;
    Color mEndColor;
    std::vector<Color> mGradientColors;         // the first MAX_GRADIENT_COLORS are used
    int32_t mBlendMode = kBlendAlpha;
    bool mLoop = true;
    bool mPrewarm = true;
    bool mRewindWhenDisabled = false;
    bool mReduceOverdraw = false;
    Handle<GameObjectReference> mLink;          // monitored; 0 for none
    std::vector<Vector2> mDeathPositions;       // of the last Advance; capacity kept
    int32_t mDeathGeneration = 0;               // bumped by every Advance
    int32_t mLinkedGenerationSeen = 0;
    int32_t mPlayState = kPlaying;
    int32_t mHighWater = 0;                     // one past the highest live slot
    int32_t mLastActiveCount = -1;
    std::string mImagePathCell;                 // the text the Image cell borrows
};

} // namespace KS
