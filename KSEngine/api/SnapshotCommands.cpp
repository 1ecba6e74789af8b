/*
 * Records, updates, selects and edits the snapshots of the current scene, with thumbnails and undo
 * steps. Callers name a snapshot by its index, while thumbnails are kept under its identifier, so
 * the code translates between the two. Update, rename and delete give the undo step the snapshot
 * before they change it; recording makes its step last, because the snapshot must exist first.
 * Where the root has no undo manager, the steps are invalid and the edits run without them.
 * Changes to a snapshot's objects make no step at all.
 */
#include "api/SnapshotCommands.h"

#include <cstring>
#include <memory>

#include "api/CommandContext.h"
#include "assets/ImageAsset.h"
#include "assets/ImageDecoder.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "editor/SelectionManager.h"
#include "editor/UndoChangeSnapshot.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "scene/Snapshot.h"

namespace {

using KS::Handle;
using KS::Scene;
using KS::Snapshot;
using KS::UndoChangeSnapshot;

// The width is fixed and the height follows the picture's proportions.
constexpr int32_t kThumbnailWidth = 150;

Handle<Scene> CurrentScene()
{
    return KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current());
}

// The result is invalid for a missing scene too, so callers that need only the snapshot make one
// test.
Handle<Snapshot> SnapshotAt(const Handle<Scene>& scene, int index)
{
    return scene.Valid() ? scene->GetSnapshot(index) : Handle<Snapshot>();
}

// A very wide picture still gets a row.
int32_t ThumbnailHeight(int width, int height)
{
    // 1920 by 1080 gives 0.5625 * 150 = 84.375, cut to 84. 4000 by 10 gives 0.375, cut to 0 and
    // raised to 1. The width is a divisor, so callers run IsPicture first.
    const int32_t scaled = int32_t(float(height) / float(width) * float(kThumbnailWidth));
    return scaled > 0 ? scaled : 1;
}

// A picture a thumbnail can be made of; the pixel bound keeps every byte count in range.
bool IsPicture(const uint8_t* pixels, int width, int height, int channels)
{
    return pixels != nullptr && channels >= 1 && channels <= 4 && KS::ImageDecoder::IsSaneSize(width, height);
}

// The caller picks the pool: the scene's for a thumbnail, the current root's for the image a
// screenshot is encoded from.
Handle<KS::ImageAsset> NewImage(int32_t pool)
{
    return Handle<KS::ImageAsset>(KS::ObjectTracker::GetInstance()->CreateObject<KS::ImageAsset>(pool));
}

// A step of the current root's pool; null while a game runs, which keeps no undo.
Handle<UndoChangeSnapshot> NewStep(const char* name)
{
    // Held in a variable so that the undo manager tested and the pool used belong to the same
    // root.
    KS::RootServices root = KS::RootServices::Current();
    if (!root.Get<KS::UndoManager>().Valid()) {
        return Handle<UndoChangeSnapshot>();
    }
    return KS::UndoManager::CreateCheckpoint<UndoChangeSnapshot>(name, root.GetPool());
}

// Accepts an invalid step and does nothing with it.
void Push(const Handle<UndoChangeSnapshot>& step)
{
    Handle<KS::UndoManager> undo = KS::RootServices::Current().Get<KS::UndoManager>();
    if (step.Valid() && undo.Valid()) {
        undo->SetUndoCheckpoint(step);
    }
}

// Runs change on each selected object with the snapshot; nothing without a
// selection, scene or snapshot.
template <typename Change>
void ForEachSelected(int index, Change change)
{
    // The snapshot is changed directly, with no event and no undo step. Entries that are no longer
    // live are skipped.
    Handle<KS::SelectionManager> selection = KS::RootServices::Current().Get<KS::SelectionManager>();
    if (!selection.Valid() || selection->GetSelectedCount() == 0) {
        return;
    }
    Handle<Snapshot> snapshot = SnapshotAt(CurrentScene(), index);
    if (!snapshot.Valid()) {
        return;
    }
    for (int32_t i = 0; i < selection->GetSelectedCount(); ++i) {
        if (Handle<KS::GameObject> object = selection->GetSelected(i); object.Valid()) {
            change(*snapshot, object);
        }
    }
}

} // namespace

extern "C" {

void RecordSnapshot(const uint8_t* pixels, int width, int height, bool flipVertically, int channels, int baseIndex)
{
    KS::Command::Event("Snapshot_record");
    Handle<Scene> scene = CurrentScene();
    if (!scene.Valid()) {
        return;
    }
    // Captured before the picture is looked at, so unusable pixels still give a snapshot, only one
    // without a thumbnail. The identifier ties the later image and undo step to it.
    const uint64_t identifier = scene->CaptureSnapshot(baseIndex);
    if (IsPicture(pixels, width, height, channels)) {
        const int32_t thumbnailHeight = ThumbnailHeight(width, height);
        // Resizing writes to a new buffer, so the caller's pixels are neither changed nor kept.
        // The image then takes over that buffer.
        uint8_t* thumbnail =
            KS::ImageAsset::ResizeImageBuffer(pixels, width, height, channels, kThumbnailWidth, thumbnailHeight);
        if (thumbnail != nullptr) {
            Handle<KS::ImageAsset> image = NewImage(scene->GetPool());
            image->SetRawData(thumbnail, kThumbnailWidth, thumbnailHeight, channels);
            // Flipped after the resize, when there are fewer rows to swap and the buffer is no
            // longer the caller's.
            if (flipVertically) {
                image->FlipVertical();
            }
            scene->AddSnapshotImage(image, identifier);
        }
    }
    if (Handle<UndoChangeSnapshot> step = NewStep("Record Snapshot"); step.Valid()) {
        // The index is looked up from the identifier, as capturing returns no position.
        step->SetSnapshot(scene->GetSnapshot(scene->FindSnapshotIndex(identifier)), UndoChangeSnapshot::kRecorded);
        Push(step);
    }
}

// The pixels must come from new[], because the owner below frees them with delete[], also when
// there is no such snapshot. They are read as 4 channels, so the buffer must hold width * height *
// 4 bytes.
void UpdateSnapshot(int index, uint8_t* pixels, int width, int height)
{
    // Ours on every path, handed to the thumbnail or freed here.
    std::unique_ptr<uint8_t[]> owned(pixels);
    KS::Command::Event("Snapshot_update");
    Handle<Scene> scene = CurrentScene();
    Handle<Snapshot> snapshot = SnapshotAt(scene, index);
    if (!snapshot.Valid()) {
        return;
    }
    Handle<UndoChangeSnapshot> step = NewStep("Update Snapshot");
    if (step.Valid()) {
        // Has to come before Update, while the snapshot still holds the state that undo brings
        // back.
        step->SetSnapshot(snapshot, UndoChangeSnapshot::kUpdated);
    }
    snapshot->Update(scene);
    const uint64_t identifier = scene->GetSnapshotIdentifier(index);
    // Fetched before a new image takes its place under the same identifier. It is invalid if the
    // snapshot had no thumbnail.
    const Handle<KS::ImageAsset> old = scene->GetSnapshotImage(identifier);
    Handle<KS::ImageAsset> image = old;
    if (IsPicture(owned.get(), width, height, 4)) {
        // A new image, so the step keeps the old one to put back.
        image = NewImage(scene->GetPool());
        // release() ends the local ownership as the image takes the buffer; with get() both would
        // free it.
        image->SetRawData(owned.release(), width, height, 4);
        // Shrunk inside the image, which was given the full picture: 800 by 600 becomes 150 by
        // 112.
        image->Resize(kThumbnailWidth, ThumbnailHeight(width, height));
        scene->AddSnapshotImage(image, identifier);
    }
    if (step.Valid()) {
        step->SetUpdated(snapshot);
        // Without a usable picture both handles are the same image, so undo and redo keep the
        // thumbnail.
        step->SetThumbnails(old, image);
        Push(step);
    }
}

void SelectSnapshot(int index)
{
    KS::Command::Event("Snapshot_select");
    if (Handle<Scene> scene = CurrentScene(); scene.Valid()) {
        scene->SelectSnapshot(index);
    }
}

// Logs the same event as SelectSnapshot, so the log does not tell selecting from clearing.
void ClearSnapshot(void)
{
    KS::Command::Event("Snapshot_select");
    if (Handle<Scene> scene = CurrentScene(); scene.Valid()) {
        scene->ClearSnapshot();
    }
}

bool IsSnapshotDirty(int index)
{
    Handle<Scene> scene = CurrentScene();
    return scene.Valid() && scene->IsSnapshotDirty(index);
}

int GetSnapshotCount(void)
{
    Handle<Scene> scene = CurrentScene();
    return scene.Valid() ? scene->GetSnapshotCount() : 0;
}

uint64_t GetSnapshotIdentifier(int index)
{
    Handle<Scene> scene = CurrentScene();
    return scene.Valid() ? scene->GetSnapshotIdentifier(index) : 0;
}

int FindSnapshotIndex(uint64_t identifier)
{
    Handle<Scene> scene = CurrentScene();
    // 0 is what GetSnapshotIdentifier returns without a scene, so it is answered with -1 and not
    // searched for.
    return scene.Valid() && identifier != 0 ? scene->FindSnapshotIndex(identifier) : -1;
}

// Without an image the three outputs are left untouched, so the caller must set them beforehand to
// notice. Each may be null if not wanted. The pixels are the image's own, not a copy, and are not
// the caller's to free.
void GetSnapshotImage(int index, const uint8_t** pixels, int* width, int* height)
{
    Handle<Scene> scene = CurrentScene();
    Handle<KS::ImageAsset> image =
        scene.Valid() ? scene->GetSnapshotImage(scene->GetSnapshotIdentifier(index)) : Handle<KS::ImageAsset>();
    if (!image.Valid() || image->GetLevelCount() == 0) {
        return;
    }
    if (pixels != nullptr) {
        *pixels = image->GetImage().pixels;
    }
    if (width != nullptr) {
        *width = image->GetWidth();
    }
    if (height != nullptr) {
        *height = image->GetHeight();
    }
}

// The text belongs to the snapshot's name object: copy it if it is needed past a rename or delete.
// Null means no snapshot or no name.
const char* GetSnapshotName(int index)
{
    Handle<Snapshot> snapshot = SnapshotAt(CurrentScene(), index);
    return snapshot.Valid() && snapshot->GetName().Valid() ? snapshot->GetName()->CString() : nullptr;
}

void SetSnapshotName(int index, const char* name)
{
    KS::Command::DeferredEvent("Snapshot_set_name");
    Handle<Snapshot> snapshot = SnapshotAt(CurrentScene(), index);
    if (!snapshot.Valid()) {
        return;
    }
    if (Handle<UndoChangeSnapshot> step = NewStep("Rename Snapshot"); step.Valid()) {
        // Taken before the rename below, while the snapshot still carries its old name.
        step->SetSnapshot(snapshot, UndoChangeSnapshot::kRenamed);
        // A null name keeps the name, which the step then records as new too.
        step->SetNameChange(name != nullptr ? name
                                            : (snapshot->GetName().Valid() ? snapshot->GetName()->CString() : ""));
        Push(step);
    }
    snapshot->SetName(name);
}

void DeleteSnapshot(int index)
{
    KS::Command::Event("Snapshot_delete");
    Handle<Scene> scene = CurrentScene();
    Handle<Snapshot> snapshot = SnapshotAt(scene, index);
    if (!snapshot.Valid()) {
        return;
    }
    if (Handle<UndoChangeSnapshot> step = NewStep("Delete Snapshot"); step.Valid()) {
        // The step gets the snapshot while the scene still has it, since undo must be able to
        // bring it back.
        step->SetSnapshot(snapshot, UndoChangeSnapshot::kDeleted);
        Push(step);
    }
    scene->DeleteSnapshot(index);
}

// Adding hands over the object itself, while the removal below needs only its persistent
// identifier.
void AddSelectedGameObjectsToSnapshot(int index)
{
    ForEachSelected(index,
                    [](Snapshot& snapshot, const Handle<KS::GameObject>& object) { snapshot.AddObject(object); });
}

void RemoveSelectedGameObjectsFromSnapshot(int index)
{
    ForEachSelected(index, [](Snapshot& snapshot, const Handle<KS::GameObject>& object) {
        snapshot.RemoveObject(object->GetIdentifier());
    });
}

void RemoveAllObjectsFromSnapshot(int index)
{
    if (Handle<Snapshot> snapshot = SnapshotAt(CurrentScene(), index); snapshot.Valid()) {
        snapshot->RemoveAllObjects();
    }
}

bool IsObjectInSnapshot(uint64_t persistentID, int index)
{
    Handle<Snapshot> snapshot = SnapshotAt(CurrentScene(), index);
    // Having a record is judged by its object handle, so an identifier without a live object in
    // the snapshot gives false.
    return snapshot.Valid() && snapshot->GetObjectRecord(persistentID).object.Valid();
}

bool CompressScreenshotPNG(const uint8_t* pixels, int width, int height, int channels, uint8_t** png, int32_t* size)
{
    // Both outputs are cleared before any test, so every failing path leaves null and 0 behind.
    if (png != nullptr) {
        *png = nullptr;
    }
    if (size != nullptr) {
        *size = 0;
    }
    if (png == nullptr || size == nullptr || !IsPicture(pixels, width, height, channels)) {
        return false;
    }
    // Multiplied in 64 bits because an int would overflow at large sizes: 30000 * 30000 * 4 is
    // 3,600,000,000, above the int limit of 2,147,483,647.
    const size_t bytes = size_t(uint64_t(width) * uint64_t(height) * uint64_t(channels));
    // The image takes over the buffer it is given, and the caller's pixels are const and stay the
    // caller's, so it gets a copy.
    uint8_t* copy = new uint8_t[bytes];
    std::memcpy(copy, pixels, bytes);
    Handle<KS::ImageAsset> image = NewImage(KS::RootServices::Current().GetPool());
    image->SetRawData(copy, width, height, channels);
    KS::ByteBuffer encoded = image->CompressPNG();
    // The size must fit the int32_t output. It is read before Release, which gives the encoded
    // bytes up to the caller, who then owns them.
    if (encoded.Data() == nullptr || encoded.Size() == 0 || encoded.Size() > size_t(INT32_MAX)) {
        return false;
    }
    *size = int32_t(encoded.Size());
    *png = encoded.Release();
    return true;
}

} // extern "C"
