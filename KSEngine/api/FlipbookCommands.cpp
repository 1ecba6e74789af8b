/*
 * Builds flipbook assets from image files, puts them into the scene as objects, and encodes
 * existing ones again. Paths are first reduced to permitted project-relative ones; a
 * FlipbookLoaderJob is then set up and queued, and the asset is handed out before its frames are
 * ready. Scene commands create the object, attach the asset and close the build as one step
 * through Show. Nothing here waits for a job, so callers find out about progress by asking the
 * asset again, as GetFlipbookCompression does.
 */
#include "api/FlipbookCommands.h"

#include <cmath>
#include <string>
#include <vector>

#include "api/CommandContext.h"
#include "api/ConstructionCommands.h"
#include "assets/AssetDatabase.h"
#include "assets/FileType.h"
#include "assets/FlipbookAsset.h"
#include "assets/FlipbookAssetImportSettings.h"
#include "assets/ImageAsset.h"
#include "components/FlipbookComponent.h"
#include "components/FlipbookLoaderJob.h"
#include "core/JobManager.h"
#include "core/StringObject.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"

namespace {

using KS::FlipbookAsset;
using KS::Handle;
using KS::RootServices;

// Sent at the start of the commands that build or add a flipbook, so it also counts calls that end
// up building nothing.
constexpr const char* kUsageEvent = "Scene_add_flipbook";
constexpr const char* kStepName = "Add Flipbook";
// Closer compressions encode alike.
constexpr float kCompressionStep = 1e-5f;

// The project-relative image paths among the first count, in their order.
std::vector<std::string> ImageInputs(const char** paths, int32_t count)
{
    // Stays empty for a null array or a count of zero or less, which the callers take as nothing
    // to build.
    std::vector<std::string> images;
    for (int32_t i = 0; paths != nullptr && i < count; ++i) {
        std::string relative;
        // The order matters: PermittedRelativePath fills relative, and the file type is then
        // judged from it. A null entry is skipped before either sees it.
        if (paths[i] != nullptr && KS::Command::PermittedRelativePath(paths[i], relative) &&
            KS::GetFileTypeOfPath(relative.c_str()) == KS::FileType::IMAGE) {
            images.push_back(std::move(relative));
        }
    }
    return images;
}

// The new flipbook, filled in on the job threads; null without inputs.
Handle<FlipbookAsset> LoadFlipbook(const std::vector<std::string>& inputs, float compression)
{
    RootServices root = RootServices::Current();
    Handle<KS::JobManager> jobs = root.Get<KS::JobManager>();
    // Tested before anything is created, so a refused call leaves no job or string objects behind.
    if (inputs.empty() || !jobs.Valid()) {
        return Handle<FlipbookAsset>();
    }
    Handle<KS::FlipbookLoaderJob> job(
        KS::ObjectTracker::GetInstance()->CreateObject<KS::FlipbookLoaderJob>(root.GetPool()));
    std::vector<Handle<KS::StringObject>> paths;
    paths.reserve(inputs.size());
    for (const std::string& input : inputs) {
        Handle<KS::StringObject> path(KS::ObjectTracker::GetInstance()->CreateObject<KS::StringObject>(root.GetPool()));
        path->Set(input);
        paths.push_back(path);
    }
    // Setup has to come before AddJob, as it gives the job its inputs and makes the asset returned
    // here. That asset is valid at once but not yet loaded.
    Handle<FlipbookAsset> asset = job->Setup(paths, compression);
    jobs->AddJob(job);
    return asset;
}

// The flipbook object's parts before its flipbook: the image it feeds, bounds that follow it, the place and name.
Handle<KS::GameObject> NewFlipbookObject(const Handle<KS::Scene>& scene, int32_t x, int32_t y,
                                         const std::string& relative)
{
    // The image component starts without an image, because the flipbook supplies what it shows.
    Handle<KS::GameObject> object = KS::Command::NewImageObject(
        scene, Handle<KS::ImageAsset>(), x, y, KS::Command::FilenameFromPath(relative.c_str()));
    object->AddComponent<KS::FlipbookComponent>();
    return object;
}

void Show(const Handle<KS::Scene>& scene, const Handle<KS::GameObject>& object, const Handle<FlipbookAsset>& asset)
{
    if (Handle<KS::FlipbookComponent> flipbook = object->GetComponent<KS::FlipbookComponent>(); flipbook.Valid()) {
        // The asset is attached before FinishBuild, so the finished step already contains it.
        flipbook->SetAsset(asset);
    }
    KS::Command::FinishBuild(scene, object, kStepName);
}

// The database, when the path is one the project may use; its relative form in relative.
Handle<KS::AssetDatabase> AssetsFor(const char* path, std::string& relative)
{
    Handle<KS::AssetDatabase> assets = RootServices::Current().Get<KS::AssetDatabase>();
    if (path == nullptr || !assets.Valid() || !KS::Command::PermittedRelativePath(path, relative)) {
        return Handle<KS::AssetDatabase>();
    }
    return assets;
}

} // namespace

extern "C" {

void CreateFlipbook(const char** paths, int32_t count, float compression)
{
    KS::Command::Event(kUsageEvent);
    // The handle is dropped on purpose: by the time LoadFlipbook returns, the job is already
    // queued.
    LoadFlipbook(ImageInputs(paths, count), compression);
}

void CreateAndAddFlipbookToScene(const char** paths, int32_t count, int32_t x, int32_t y, float compression)
{
    KS::Command::Event(kUsageEvent);
    Handle<KS::Scene> scene = KS::Command::ConstructionScene();
    if (count <= 0 || !scene.Valid()) {
        return;
    }
    const std::vector<std::string> inputs = ImageInputs(paths, count);
    // Checked before the object is made, so a selection with no usable image leaves the scene
    // alone, and front() below has an element to name the object after.
    if (inputs.empty()) {
        return;
    }
    Handle<KS::GameObject> object = NewFlipbookObject(scene, x, y, inputs.front());
    Show(scene, object, LoadFlipbook(inputs, compression));
}

void AddFlipbookToScene(const char* path, int32_t x, int32_t y)
{
    KS::Command::Event(kUsageEvent);
    Handle<KS::Scene> scene = KS::Command::ConstructionScene();
    std::string relative;
    Handle<KS::AssetDatabase> assets = scene.Valid() ? AssetsFor(path, relative) : Handle<KS::AssetDatabase>();
    // The typed load gives an invalid handle for a file of another kind, which is why the object
    // is created only after the test below.
    Handle<FlipbookAsset> asset =
        assets.Valid() ? assets->LoadAsset<FlipbookAsset>(relative.c_str(), false) : Handle<FlipbookAsset>();
    if (!asset.Valid()) {
        return;  // no scene, a refused path, or another kind of asset at it
    }
    Show(scene, NewFlipbookObject(scene, x, y, relative), asset);
}

float GetFlipbookCompression(const char* path)
{
    std::string relative;
    Handle<KS::AssetDatabase> assets = AssetsFor(path, relative);
    if (!assets.Valid()) {
        return -1.0f;
    }
    Handle<FlipbookAsset> asset = assets->GetAsset<FlipbookAsset>(relative.c_str());
    // There are three states. An unknown asset has its load started and answers -1, a known one
    // still loading answers -1 without a second request, and a loaded one gives its tolerance.
    if (!asset.Valid()) {
        assets->LoadAsset<FlipbookAsset>(relative.c_str(), false);
        return -1.0f;
    }
    return asset->Loaded() ? asset->GetTolerance() : -1.0f;
}

void RecompressFlipbook(const char* path, float compression)
{
    std::string relative;
    Handle<KS::AssetDatabase> assets = AssetsFor(path, relative);
    Handle<FlipbookAsset> asset = assets.Valid() ? assets->GetAsset<FlipbookAsset>(relative.c_str()) : Handle<FlipbookAsset>();
    // Written as a negated comparison so that NaN is refused along with negative values;
    // compression < 0 would let NaN through.
    if (!asset.Valid() || !asset->Loaded() || !(compression >= 0.0f)) {
        return;
    }
    RootServices root = RootServices::Current();
    // Looked up, not made: a file without settings is not rebuilt.
    const Handle<KS::AssetImportSettings> kept = assets->GetImportSettings(path);
    // Null both when the file has no settings and when they are of another kind. The pointer is a
    // plain one, so kept must stay in scope as long as settings is used.
    const auto* settings = dynamic_cast<const KS::FlipbookAssetImportSettings*>(kept.Get());
    Handle<KS::JobManager> jobs = root.Get<KS::JobManager>();
    if (settings == nullptr || !jobs.Valid()) {
        return;
    }
    // From 0.7 to 0.700005 the difference is about 0.000005, below the step, and counts as
    // unchanged; from 0.7 to 0.71 it counts as a change.
    const bool compressionChanged = std::fabs(asset->GetTolerance() - compression) >= kCompressionStep;
    if (!compressionChanged && asset->GetDilate() == settings->mRemoveAlphaFringing) {
        return;
    }
    Handle<KS::FlipbookLoaderJob> job(
        KS::ObjectTracker::GetInstance()->CreateObject<KS::FlipbookLoaderJob>(root.GetPool()));
    // This Setup takes the existing asset instead of making a new one, so components that show it
    // need not be given another.
    job->Setup(asset, compression);
    jobs->AddJob(job);
}

} // extern "C"
