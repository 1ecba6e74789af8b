// write-effects-scene: writes the sample project's Effects scene: three
// objects with outlines and drop shadows (one wrapping its child as well)
// under a bloom layer, and a colour layer above everything that lifts the
// contrast a little.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "components/OutlineComponent.h"
#include "components/RenderEffectComponent.h"
#include "components/RenderImageComponent.h"
#include "core/Archive.h"
#include "core/AtomicFile.h"
#include "core/ObjectTracker.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"

namespace {

using KS::Handle;

struct SceneWriter {
    int32_t pool = -1;
    Handle<KS::Scene> scene;

    template <typename T>
    Handle<T> Make() const
    {
        return Handle<T>(KS::ObjectTracker::GetInstance()->CreateObject<T>(pool));
    }

    Handle<KS::GameObject> AddObject(const char* name, const KS::Vector2& position, int32_t layer) const
    {
        Handle<KS::GameObject> object = Make<KS::GameObject>();
        object->GetName()->Set(name);
        object->SetLocalPosition(position);
        object->SetLayer(layer);
        scene->AddObject(object);
        return object;
    }

    // A tinted image object outlined in colour, with a soft shadow to the lower right.
    Handle<KS::GameObject> AddOutlined(const char* name, const KS::Vector2& position, int32_t layer,
                                       const KS::Color& tint, const KS::Color& outline, float width) const
    {
        Handle<KS::GameObject> object = AddObject(name, position, layer);
        object->AddComponent<KS::RenderImageComponent>()->SetTint(tint);
        object->SetLocalScale({96.0f, 96.0f});
        Handle<KS::OutlineComponent> border = object->AddComponent<KS::OutlineComponent>();
        border->SetOutline(true, outline, width);
        border->SetDropShadow(true, KS::Color{0.0f, 0.0f, 0.0f, 0.6f}, 135.0f, 10.0f);
        border->Set(KS::OutlineComponent::kSoftness, 6.0);
        return object;
    }
};

bool Write(const SceneWriter& writer)
{
    writer.AddOutlined("Ember", {-300.0f, 0.0f}, 1, {1.0f, 0.55f, 0.2f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, 4.0f);
    writer.AddOutlined("Moss", {0.0f, 0.0f}, 2, {0.35f, 0.8f, 0.4f, 1.0f}, {0.1f, 0.2f, 0.1f, 1.0f}, 6.0f);
    Handle<KS::GameObject> lantern =
        writer.AddOutlined("Lantern", {300.0f, 0.0f}, 3, {0.95f, 0.95f, 0.7f, 1.0f}, {0.9f, 0.3f, 0.1f, 1.0f}, 3.0f);
    lantern->GetComponent<KS::OutlineComponent>()->SetFlag(KS::OutlineComponent::kIncludeChildren, true);
    Handle<KS::GameObject> flame = writer.Make<KS::GameObject>();
    flame->GetName()->Set("Flame");
    flame->SetLayer(4);
    flame->SetLocalPosition({0.0f, 1.0f});
    flame->SetParent(lantern, -1);
    flame->AddComponent<KS::RenderImageComponent>()->SetTint({1.0f, 0.9f, 0.3f, 1.0f});

    Handle<KS::GameObject> glow = writer.AddObject("Glow", {0.0f, 0.0f}, 10);
    Handle<KS::RenderEffectComponent> bloom = glow->AddComponent<KS::RenderEffectComponent>();
    bloom->SetEffect(KS::RenderEffectComponent::kBloom);
    bloom->Set(KS::RenderEffectComponent::kIntensity, 1.5);
    bloom->Set(KS::RenderEffectComponent::kThreshold, 0.6);

    Handle<KS::GameObject> grade = writer.AddObject("Grade", {0.0f, 0.0f}, 11);
    Handle<KS::RenderEffectComponent> colour = grade->AddComponent<KS::RenderEffectComponent>();
    colour->SetEffect(KS::RenderEffectComponent::kColorControl);
    colour->Set(KS::RenderEffectComponent::kContrast, 1.15);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || argv[1][0] == '-'))) {
        std::printf("Usage: write-effects-scene [PROJECT_FOLDER]\n\n"
                    "Writes Effects.sne into PROJECT_FOLDER, examples/Sample by default.\n");
        return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    const std::filesystem::path folder = argc == 2 ? argv[1] : "examples/Sample";
    SceneWriter writer;
    writer.pool = KS::ObjectTracker::GetInstance()->CreatePool();
    writer.scene = writer.Make<KS::Scene>();
    if (!Write(writer)) {
        return 1;
    }
    KS::ByteBuffer bytes;
    const std::filesystem::path path = folder / "Effects.sne";
    if (!writer.scene->Serialize(false)->EncodeBuffer(bytes) ||
        !KS::AtomicFile::Replace(path.c_str(), bytes.Data(), bytes.Size())) {
        std::fprintf(stderr, "write-effects-scene: %s was not written\n", path.c_str());
        return 1;
    }
    std::printf("Wrote %s\n", path.c_str());
    return 0;
}
