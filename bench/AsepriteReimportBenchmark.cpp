// The re-import after an Aseprite file changed, over 1,000 objects of the
// editor's scene showing the one file, each playing a sequence: every
// object's sprite animation rebuilt from the file and its sequence started
// again. Floor in the same run: ApplyToFrameAnimation on 1,000 components in
// a plain loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "api/AsepriteReimport.h"
#include "assets/AsepriteAsset.h"
#include "assets/AssetDatabase.h"
#include "assets/AsepriteTestSupport.h"
#include "components/FrameAnimationComponent.h"
#include "components/RenderImageComponent.h"
#include "core/ByteBuffer.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"

namespace {

// Times a re-import across a populated scene against the bare per-component rebuild it contains.
// Both benchmarks get their asset from the same helper, which builds the file in memory and
// decodes it before the clock starts, so neither building nor decoding is measured. Both report
// items per second per object, so the two rates compare directly.
constexpr int32_t kObjects = 1000;

// Eight frames of 32 x 32 under four tags.
KS::Handle<KS::AsepriteAsset> Sprite(const EditorTestRoot& root)
{
    using namespace AsepriteTest;
    FileSpec spec;
    spec.width = 32;
    spec.height = 32;
    // The low byte differs for each frame and peaks at 7 * 0x1F = 0xD9, so it never carries into
    // the next one.
    for (uint32_t frame = 0; frame < 8; ++frame) {
        spec.frames.push_back({Cel(0, 0, 0, 32, 32, Fill(32 * 32, 0xFF000000u | (frame * 0x1F)))});
    }
    // Layer and tags go ahead of the first frame's cel, which refers to layer 0. The tags pair up
    // the eight frames: 0-1, 2-3, 4-5 and 6-7.
    spec.frames[0].insert(spec.frames[0].begin(),
                          {Layer("Body"), Tags({{"Idle", 0, 1, 0, 0}, {"Walk", 2, 3, 0, 0}, {"Run", 4, 5, 0, 0},
                                                {"Jump", 6, 7, 0, 0}})});
    const std::vector<uint8_t> bytes = Build(spec);
    KS::Handle<KS::AsepriteAsset> asset =
        root.Root().Get<KS::AssetDatabase>()->GetOrCreateAsset<KS::AsepriteAsset>("hero.aseprite");
    KS::ByteBuffer buffer = KS::ByteBuffer::CopyOf(bytes.data(), bytes.size());
    asset->DecodeRawData(buffer);
    return asset;
}

void BM_ReimportOfAThousandObjects(benchmark::State& state)
{
    // Declared before the handles, so it is destroyed after them.
    EditorTestRoot root;
    root.SelectEmptyScene();
    KS::Handle<KS::AsepriteAsset> asset = Sprite(root);
    for (int32_t i = 0; i < kObjects; ++i) {
        // Rows of 40: object 999 lands at (39, 24).
        KS::Handle<KS::GameObject> object = root.AddObject("Hero", float(i % 40), float(i / 40));
        object->AddComponent<KS::RenderImageComponent>()->SetImage(asset);
        KS::Handle<KS::FrameAnimationComponent> animation = object->AddComponent<KS::FrameAnimationComponent>();
        // Applied before Play, which picks one of the sequences made from the four tags; i % 4
        // gives each 250 objects.
        asset->ApplyToFrameAnimation(*animation);
        animation->Play(i % 4);
    }
    for (auto _ : state) {
        KS::ReimportAsepriteAnimations(asset);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ReimportOfAThousandObjects)->Unit(benchmark::kMicrosecond);

void BM_ApplyToFrameAnimationFloor(benchmark::State& state)
{
    EditorTestRoot root;
    KS::Handle<KS::AsepriteAsset> asset = Sprite(root);
    std::vector<KS::Handle<KS::FrameAnimationComponent>> animations;
    for (int32_t i = 0; i < kObjects; ++i) {
        // These components belong to no object and never play, leaving only the rebuild in the
        // loop.
        animations.emplace_back(
            KS::ObjectTracker::GetInstance()->CreateObject<KS::FrameAnimationComponent>(root.Pool()));
    }
    for (auto _ : state) {
        for (const KS::Handle<KS::FrameAnimationComponent>& animation : animations) {
            asset->ApplyToFrameAnimation(*animation);
        }
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ApplyToFrameAnimationFloor)->Unit(benchmark::kMicrosecond);

} // namespace
