// The scene the drawing benchmarks of moving images share: a player root on
// a 1280 x 720 stage, one unit one pixel, whose N images share one sprite
// and bounce across the whole stage, each on a path of its own.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "HeadlessStage.h"

#include "app/AppRoot.h"
#include "assets/ImageAsset.h"
#include "components/RenderImageComponent.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"
#include "input/Device.h"
#include "input/InputManager.h"
#include "project/Project.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/TestRootBuilder.h"

namespace KSBench {

inline constexpr float kDelta = 1.0f / 60.0f;
inline constexpr int32_t kSpriteWidth = 26;
inline constexpr int32_t kSpriteHeight = 37;
inline constexpr float kStageWidth = 1280.0f;
inline constexpr float kStageHeight = 720.0f;

// The sprite's pixels: a lit disc, its rim half transparent, on a clear ground.
inline uint8_t* MakeSpritePixels()
{
    auto* pixels = new uint8_t[kSpriteWidth * kSpriteHeight * 4]();
    for (int32_t y = 0; y < kSpriteHeight; ++y) {
        for (int32_t x = 0; x < kSpriteWidth; ++x) {
            const float dx = (float(x) + 0.5f) / kSpriteWidth * 2.0f - 1.0f;
            const float dy = (float(y) + 0.5f) / kSpriteHeight * 2.0f - 1.0f;
            const float distance = dx * dx + dy * dy;
            uint8_t* pixel = pixels + (y * kSpriteWidth + x) * 4;
            pixel[0] = uint8_t(60 + x * 7);
            pixel[1] = uint8_t(40 + y * 5);
            pixel[2] = 200;
            pixel[3] = distance > 1.0f ? 0 : distance > 0.6f ? 128 : 255;
        }
    }
    return pixels;
}

// Where a centre moving from start at speed is after t frames, bouncing
// between 0 and room: a triangle wave, so every frame costs the same.
inline float Bounce(float start, float speed, int32_t t, float room)
{
    const float travelled = std::fmod(start + speed * float(t), 2.0f * room);
    return travelled <= room ? travelled : 2.0f * room - travelled;
}

// Where sprite i is at frame t, its centre in stage units (origin at the
// stage's centre): each starts somewhere of its own and crosses the whole
// stage at a speed and slope of its own.
inline void PlaceOf(int32_t i, int32_t t, float& x, float& y)
{
    const uint32_t hash = uint32_t(i) * 2654435761u;
    const float roomX = kStageWidth - kSpriteWidth, roomY = kStageHeight - kSpriteHeight;
    const float startX = float(hash % 1021u) / 1021.0f * roomX;
    const float startY = float((hash >> 10) % 1019u) / 1019.0f * roomY;
    const float speedX = 1.0f + float((hash >> 4) % 97u) / 16.0f;
    const float speedY = 1.0f + float((hash >> 14) % 89u) / 16.0f;
    x = Bounce(startX, speedX, t, roomX) + kSpriteWidth / 2.0f - kStageWidth / 2.0f;
    y = Bounce(startY, speedY, t, roomY) + kSpriteHeight / 2.0f - kStageHeight / 2.0f;
}

// A player root on a 1280 x 720 stage whose current scene holds count image
// objects sharing one sprite.
class ImageScene {
public:
    ImageScene(int32_t count, bool withDevice) : mBuilder(KS::AppRoot::kModePlayer), mCount(count)
    {
        mBuilder.Add<KS::TimeManager>()->SetFixedDelta(kDelta);
        mBuilder.Add<KS::InputManager>();
        if (withDevice) {
            mBuilder.Add<KS::Device>();
        }
        KS::Project& project = *mBuilder.Add<KS::Project>();
        project.SetViewportSize({kStageWidth, kStageHeight});
        project.SyncViewportToDevice();
        mBuilder.Add<KS::RenderContext>();
        mScene = KSBench::SelectEmptyScene(mBuilder);

        mSprite = mBuilder.Make<KS::ImageAsset>();
        mSprite->SetRawData(MakeSpritePixels(), kSpriteWidth, kSpriteHeight, 4);
        for (int32_t i = 0; i < count; ++i) {
            KS::Handle<KS::GameObject> object = mBuilder.Make<KS::GameObject>();
            object->AddComponent<KS::RenderImageComponent>()->SetImage(mSprite);
            mScene->AddObject(object);
            mObjects.push_back(object);
        }
    }
    ~ImageScene()
    {
        mObjects.clear();
        mScene.Clear();
    }

    bool Valid() const { return mScene.Valid(); }
    int32_t Pool() const { return mBuilder.Pool(); }
    // The sprite's texture as the render context obtained it.
    int32_t SpriteTexture() { return mBuilder.Root().Get<KS::RenderContext>()->GetTextureHandle(mSprite); }

    // Frame t: every sprite moves, then the scene runs.
    void RunFrame(int32_t t)
    {
        for (int32_t i = 0; i < mCount; ++i) {
            float x, y;
            PlaceOf(i, t, x, y);
            mObjects[size_t(i)]->SetLocalPosition({x, y});
        }
        mScene->RunFrame();
    }

private:
    TestRootBuilder mBuilder;
    int32_t mCount;
    KS::Handle<KS::Scene> mScene;
    KS::Handle<KS::ImageAsset> mSprite;
    std::vector<KS::Handle<KS::GameObject>> mObjects;
};

// The floor's frame t: the scene's quads where the scene puts them, drawn by
// the graphics layer with one call. The stage's origin is its centre; the
// floor draws in pixels from the bottom-left corner.
inline bool DrawFloorFrame(HeadlessStage& stage, int32_t count, int32_t texture, int32_t t)
{
    return stage.FloorFrame(count, float(kSpriteWidth), float(kSpriteHeight), texture,
                            [t](int64_t i, float& x, float& y) {
                                PlaceOf(int32_t(i), t, x, y);
                                x += kStageWidth / 2;
                                y += kStageHeight / 2;
                            });
}

} // namespace KSBench
