// write-flipbook-scene: writes the sample project's "Flipbooks.sne" with a
// flipbook, two particle emitters (the second spawning where the first one's
// particles die) and a clipped view looking at the flipbook, together with
// the images and the flipbook file it uses, all made here by code. Positions
// are for the sample's 1024 x 768 stage with its origin at the bottom left.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppRoot.h"
#include "app/RegisterTypes.h"
#include "assets/AssetDatabase.h"
#include "assets/FlipbookAsset.h"
#include "assets/ImageAsset.h"
#include "assets/RLECodec.h"
#include "components/ClipViewComponent.h"
#include "components/FlipbookComponent.h"
#include "components/ParticleComponent.h"
#include "components/RenderImageComponent.h"
#include "core/Archive.h"
#include "core/GenericStorage.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "SampleArguments.h"
#include "SampleFileWriter.h"

namespace {

// Builds a small scene in memory and saves it with the two assets it shows. main makes the output
// folder and an app root holding the services, then has the asset files written before the scene
// is put together, because BuildScene fetches both assets by path from the same AssetDatabase that
// created them. Pixels are computed in plain byte vectors, encoded, and saved through one shared
// helper. A failed step turns into exit status 1, and the teardown at the end of main runs for
// failed writes as well.
constexpr const char kSceneName[] = "Flipbooks.sne";
constexpr const char kFlipbookPath[] = "Flipbooks/Spinner.flip";
constexpr const char kSparkPath[] = "Flipbooks/Spark.png";
constexpr int32_t kFrameSide = 64;
// Twelve frames at twelve a second make one full turn of the spoke each second; changing one
// without the other changes the speed.
constexpr int32_t kFrameCount = 12;
constexpr float kFramesPerSecond = 12.0f;
constexpr float kPi = 3.14159265f;

// A disc with one bright spoke at angle, on transparent ground.
std::vector<uint8_t> SpinnerFrame(float angle)
{
    // Zero fill matters: pixels outside the disc are skipped below and stay fully transparent.
    std::vector<uint8_t> pixels(size_t(kFrameSide * kFrameSide * 4), 0);
    // The middle of 64 pixels lies between two of them, at 31.5, so the disc is symmetric.
    const float centre = float(kFrameSide) * 0.5f - 0.5f;
    for (int32_t y = 0; y < kFrameSide; ++y) {
        for (int32_t x = 0; x < kFrameSide; ++x) {
            const float dx = float(x) - centre;
            const float dy = centre - float(y);
            const float radius = std::sqrt(dx * dx + dy * dy);
            if (radius > 30.0f) {
                continue;
            }
            uint8_t* p = &pixels[size_t(y * kFrameSide + x) * 4];
            const float along = dx * std::sin(angle) + dy * std::cos(angle);
            const float across = std::fabs(dx * std::cos(angle) - dy * std::sin(angle));
            // The sign test on along keeps one half of the line, giving a hand and not a full
            // diameter. The limit on across makes it about ten pixels wide.
            const bool spoke = along > 0.0f && across < 5.0f;
            p[0] = spoke ? 255 : 40;
            p[1] = spoke ? 210 : 90;
            p[2] = spoke ? 60 : 160;
            p[3] = 255;
        }
    }
    return pixels;
}

// A soft round spark: white, alpha falling off from the centre.
std::vector<uint8_t> SparkPixels(int32_t side)
{
    std::vector<uint8_t> pixels(size_t(side * side * 4));
    const float centre = float(side) * 0.5f - 0.5f;
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            const float dx = (float(x) - centre) / centre;
            const float dy = (float(y) - centre) / centre;
            const float falloff = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            uint8_t* p = &pixels[size_t(y * side + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // Squaring makes the edge fade gently: halfway out, falloff 0.5 gives alpha 63, not
            // 127. With side 32 no pixel sits exactly in the middle, so the brightest four reach
            // 232.
            p[3] = uint8_t(255.0f * falloff * falloff);
        }
    }
    return pixels;
}

bool SaveBytes(const std::string& path, const KS::ByteBuffer& bytes)
{
    return SampleFileWriter::Write("write-flipbook-scene", path, bytes.Data(), bytes.Size());
}

bool WriteSpark(KS::AssetDatabase& database)
{
    KS::Handle<KS::ImageAsset> spark = database.GetOrCreateAsset<KS::ImageAsset>(kSparkPath);
    std::vector<uint8_t> pixels = SparkPixels(32);
    // The local vector frees its storage on return, so the asset is given a separate array, which
    // is not deleted here.
    auto* buffer = new uint8_t[pixels.size()];
    std::memcpy(buffer, pixels.data(), pixels.size());
    spark->SetRawData(buffer, 32, 32, 4);
    return SaveBytes(database.ConvertToAbsolutePath(kSparkPath), spark->CompressPNG());
}

// The flipbook file, each frame encoded against the one before. The rate and
// loop flag travel in the file, which the reader takes when the project keeps
// no import settings for it.
bool WriteFlipbook(KS::AssetDatabase& database, int32_t pool)
{
    std::vector<KS::ByteBuffer> frames;
    std::vector<uint8_t> previous;
    uint64_t total = 0;
    for (int32_t k = 0; k < kFrameCount; ++k) {
        // Steps of 30 degrees: k = 3 gives a quarter turn. The last frame stops at 330 degrees, so
        // the loop does not show the upright frame twice.
        std::vector<uint8_t> pixels = SpinnerFrame(2.0f * kPi * float(k) / float(kFrameCount));
        // The first frame has nothing before it and passes null; later ones pass the raw pixels of
        // the frame before, not its encoded bytes.
        frames.push_back(KS::EncodeRLE(pixels.data(), kFrameSide, kFrameSide, 0.0f,
                                       previous.empty() ? nullptr : previous.data()));
        total += frames.back().Size();
        // Moved only after encoding, which still reads pixels.
        previous = std::move(pixels);
    }
    // 64 x 64 x 4 x 12 is 196608 bytes. The ratio passed below is the share saved: a total of
    // 49152 would give 0.75.
    const double raw = double(kFrameSide) * kFrameSide * 4 * kFrameCount;
    KS::Handle<KS::FlipbookAsset> flipbook = database.GetOrCreateAsset<KS::FlipbookAsset>(kFlipbookPath);
    flipbook->ManualSetup(std::move(frames), {}, 0.0f, false, total, float(1.0 - double(total) / raw), kFrameSide,
                          kFrameSide, 4);
    KS::Handle<KS::Archive> archive(KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(pool));
    // The asset's data is opened as an archive so that the two extra entries can be added before
    // it is encoded again for saving.
    if (!archive->DecodeBuffer(flipbook->GetRawData(false))) {
        return false;
    }
    archive->Add('FPS!', -1, &kFramesPerSecond, sizeof(kFramesPerSecond), true);
    const uint8_t loop = 1;
    archive->Add('LOOP', -1, &loop, sizeof(loop), true);
    return SaveBytes(database.ConvertToAbsolutePath(kFlipbookPath), archive->Encode());
}

// Takes half sizes and lists the corners clockwise from the bottom left, about the object's own
// position.
KS::Region Box(float halfWidth, float halfHeight)
{
    return KS::Region{{{-halfWidth, -halfHeight}, {-halfWidth, halfHeight}, {halfWidth, halfHeight},
                       {halfWidth, -halfHeight}}};
}

KS::Handle<KS::GameObject> AddObject(KS::Scene& scene, const char* name, KS::Vector2 position, int32_t layer)
{
    KS::Handle<KS::GameObject> object(KS::ObjectTracker::GetInstance()->CreateObject<KS::GameObject>(scene.GetPool()));
    object->GetName()->Set(name);
    object->SetLocalPosition(position);
    object->SetLayer(layer);
    scene.AddObject(object);
    return object;
}

void BuildScene(KS::Scene& scene, KS::AssetDatabase& database)
{
    KS::Handle<KS::GameObject> spinner = AddObject(scene, "Spinner", {260.0f, 480.0f}, 1);
    // 128 units a side, so each pixel of the 64 pixel frames covers two units.
    spinner->SetBounds(Box(64.0f, 64.0f));
    spinner->AddComponent<KS::RenderImageComponent>();
    spinner->AddComponent<KS::FlipbookComponent>()->SetAsset(
        database.GetAsset<KS::FlipbookAsset>(kFlipbookPath));

    KS::Handle<KS::ImageAsset> spark = database.GetAsset<KS::ImageAsset>(kSparkPath);
    KS::Handle<KS::GameObject> fountain = AddObject(scene, "Fountain", {512.0f, 140.0f}, 2);
    KS::Handle<KS::ParticleComponent> water = fountain->AddComponent<KS::ParticleComponent>();
    water->SetImage(spark);
    water->SetMaxParticles(300);
    water->SetActiveParticles(KS::ValueReference(300.0));
    water->SetValue(KS::ParticleComponent::kSpawnRangeX, KS::ValueReference(20.0));
    water->SetValue(KS::ParticleComponent::kVelocityY, KS::ValueReference(320.0));
    water->SetValue(KS::ParticleComponent::kVelocityRangeX, KS::ValueReference(70.0));
    water->SetValue(KS::ParticleComponent::kForceY, KS::ValueReference(-300.0));
    water->SetValue(KS::ParticleComponent::kScale, KS::ValueReference(0.6));
    water->SetStartColor(KS::Color{0.6f, 0.85f, 1.0f, 1.0f});
    water->SetGradientColors({KS::Color{0.2f, 0.5f, 1.0f, 0.8f}});
    water->SetEndColor(KS::Color{0.1f, 0.2f, 0.8f, 0.0f});

    KS::Handle<KS::GameObject> embers = AddObject(scene, "Splashes", {512.0f, 140.0f}, 3);
    KS::Handle<KS::ParticleComponent> splash = embers->AddComponent<KS::ParticleComponent>();
    splash->SetImage(spark);
    splash->SetBlendMode(KS::ParticleComponent::kBlendAdditive);
    splash->SetMaxParticles(200);
    splash->SetActiveParticles(KS::ValueReference(200.0));
    splash->SetValue(KS::ParticleComponent::kVelocityY, KS::ValueReference(60.0));
    splash->SetValue(KS::ParticleComponent::kVelocityRangeX, KS::ValueReference(60.0));
    splash->SetValue(KS::ParticleComponent::kLifetime, KS::ValueReference(0.6));
    splash->SetValue(KS::ParticleComponent::kScale, KS::ValueReference(0.3));
    splash->SetStartColor(KS::Color{1.0f, 1.0f, 1.0f, 1.0f});
    splash->SetEndColor(KS::Color{0.4f, 0.8f, 1.0f, 0.0f});
    // The link is by identifier, so the fountain has to exist before this emitter is set up.
    splash->GetLinkReference()->SetValue(fountain->GetIdentifier());

    KS::Handle<KS::GameObject> porthole = AddObject(scene, "Porthole", {780.0f, 500.0f}, 4);
    KS::Region octagon;
    for (int32_t i = 0; i < 8; ++i) {
        // The half step turns the octagon so that it has flat edges at top and bottom: the first
        // corner, at 22.5 degrees, is about (-38.3, 92.4).
        const float angle = kPi * 2.0f * (float(i) + 0.5f) / 8.0f;
        octagon.points.push_back({100.0f * std::sin(-angle), 100.0f * std::cos(-angle)});
    }
    porthole->SetBounds(octagon);
    KS::Handle<KS::ClipViewComponent> view = porthole->AddComponent<KS::ClipViewComponent>();
    view->GetFocalPoint()->SetValue(spinner->GetIdentifier());
    view->SetFeather(10.0f);
    view->SetPassClicksThrough(true);
}

} // namespace

int main(int argc, char** argv)
{
    const SampleArguments arguments(argc, argv, "write-flipbook-scene",
                                    "Flipbooks.sne with its flipbook and spark image (under Flipbooks/)");
    if (!arguments.Proceed()) {
        return arguments.ExitStatus();
    }
    const std::filesystem::path& folder = arguments.Folder();
    std::error_code error;
    // With the error_code overload a failure is reported below and not thrown; a folder that
    // already exists is no error.
    std::filesystem::create_directories(folder / "Flipbooks", error);
    if (error) {
        std::fprintf(stderr, "write-flipbook-scene: cannot make %s: %s\n", (folder / "Flipbooks").c_str(),
                     error.message().c_str());
        return 1;
    }

    KS::RegisterTypes();
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    const int32_t pool = tracker->CreatePool();
    KS::Handle<KS::AppRoot> root(tracker->CreateObject<KS::AppRoot>(pool));
    KS::Handle<KS::GenericStorage> storage(tracker->CreateObject<KS::GenericStorage>(pool));
    root->SetStorage(storage);
    root->Set<KS::TimeManager>(KS::Handle<KS::TimeManager>(tracker->CreateObject<KS::TimeManager>(pool)));
    root->Set<KS::SceneManager>(KS::Handle<KS::SceneManager>(tracker->CreateObject<KS::SceneManager>(pool)));
    KS::Handle<KS::AssetDatabase> database(tracker->CreateObject<KS::AssetDatabase>(pool));
    database->SetStorage(storage);
    // Set before the writers run, since they ask this database for their absolute output paths.
    database->mRootFolder = folder.string() + "/";
    root->Set<KS::AssetDatabase>(database);

    int status = 0;
    // The spark comes first, and if it fails the flipbook is not tried. Files already written stay
    // on disk.
    if (!WriteSpark(*database) || !WriteFlipbook(*database, pool)) {
        status = 1;
    } else {
        KS::Handle<KS::Scene> scene(tracker->CreateObject<KS::Scene>(pool));
        BuildScene(*scene, *database);
        KS::ByteBuffer bytes;
        // Encoding comes before saving, so a scene that cannot be encoded never reaches the file
        // writer.
        if (!scene->Serialize(false)->EncodeBuffer(bytes) ||
            !SaveBytes((folder / kSceneName).string(), bytes)) {
            status = 1;
        }
        // Runs whether or not the save worked, while the pool still exists.
        scene->Shutdown();
    }
    // The root handle is let go before the pool's instance is deleted.
    root.Clear();
    KS::AppRoot::DeleteInstance(pool);
    return status;
}
