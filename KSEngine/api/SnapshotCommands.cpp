#include "api/SnapshotCommands.h"

#include "api/CommandContext.h"
#include "assets/ImageAsset.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/Snapshot.h"

namespace {

constexpr int32_t kThumbnailWidth = 150;

KS::Handle<KS::Scene> CurrentScene()
{
    return KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current());
}

int32_t ThumbnailHeight(int width, int height)
{
    return int32_t(float(height) / float(width) * float(kThumbnailWidth));
}

bool IsPicture(const uint8_t* pixels, int width, int height, int channels)
{
    return pixels != nullptr && width > 0 && height > 0 && channels >= 1 && channels <= 4 &&
           ThumbnailHeight(width, height) > 0 && KS::ImageDecoder::IsSaneSize(width, height);
}

} // namespace

extern "C" {

void RecordSnapshot(const uint8_t* pixels, int width, int height, bool flipVertically, int channels, int baseIndex)
{
    KS::Command::Event("Snapshot_record");
    KS::Handle<KS::Scene> scene = CurrentScene();
    if (!scene.Valid()) {
        return;
    }
    const uint64_t identifier = scene->CaptureSnapshot(baseIndex);
    if (!IsPicture(pixels, width, height, channels)) {
        return;
    }
    const int32_t thumbnailHeight = ThumbnailHeight(width, height);
    uint8_t* thumbnail =
        KS::ImageAsset::ResizeImageBuffer(pixels, width, height, channels, kThumbnailWidth, thumbnailHeight);
    if (thumbnail == nullptr) {
        return;
    }
    KS::Handle<KS::ImageAsset> image(KS::ObjectTracker::GetInstance()->CreateObject<KS::ImageAsset>(scene->GetPool()));
    image->SetRawData(thumbnail, kThumbnailWidth, thumbnailHeight, channels);
    if (flipVertically) {
        image->FlipVertical();
    }
    scene->AddSnapshotImage(image, identifier);
}

void UpdateSnapshot(int index, uint8_t* pixels, int width, int height)
{
    KS::Command::Event("Snapshot_update");
    KS::Handle<KS::Scene> scene = CurrentScene();
    KS::Handle<KS::Snapshot> snapshot = scene.Valid() ? scene->GetSnapshot(index) : KS::Handle<KS::Snapshot>();
    if (!snapshot.Valid()) {
        delete[] pixels;
        return;
    }
    snapshot->Update(scene);
    if (!IsPicture(pixels, width, height, 4)) {
        delete[] pixels;
        return;
    }
    const uint64_t identifier = scene->GetSnapshotIdentifier(index);
    KS::Handle<KS::ImageAsset> image = scene->GetSnapshotImage(identifier);
    if (!image.Valid()) {
        image = KS::Handle<KS::ImageAsset>(KS::ObjectTracker::GetInstance()->CreateObject<KS::ImageAsset>(scene->GetPool()));
        scene->AddSnapshotImage(image, identifier);
    }
    image->SetRawData(pixels, width, height, 4);
    image->Resize(kThumbnailWidth, ThumbnailHeight(width, height));
}

} // extern "C"
