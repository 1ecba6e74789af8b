/*
 * Converts between lists of scene parts and root-level archive entries, and repairs loaded objects
 * so that they match the current format. The write functions append objects, folders, channels and
 * snapshots to an archive the caller owns; the read functions find them again by tag and by
 * position. Loading has a fixed order: Decode, ReadObjects, ConnectParents, then
 * ApplyVersionFixUps, because the fix-up walks the parent links. No state is kept between calls,
 * so everything travels in the archive and the object lists.
 */
#include "scene/SceneFile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "assets/ImageAsset.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/StringObject.h"
#include "scene/GameObject.h"
#include "scene/GameObjectFileRecord.h"
#include "scene/HierarchyLinker.h"
#include "scene/ObjectRecordRelease.h"
#include "scene/Snapshot.h"

namespace KS {

namespace {

// Stores the value as four little-endian bytes, whatever the machine's own order, so 1 becomes 01
// 00 00 00. The parent -1 means the root level. The result is the new entry's ID, which callers
// test for being negative to detect a refusal.
int32_t AddRootInt32(Archive& archive, int32_t type, int32_t value)
{
    uint8_t bytes[4];
    StoreLittleEndian32(bytes, uint32_t(value));
    return archive.Add(type, -1, bytes, sizeof(bytes), true);
}

} // namespace

Handle<Archive> SceneFile::Decode(const uint8_t* bytes, size_t size, int32_t pool)
{
    // Settled before copying, so that an empty copy below can be reported as a failed allocation.
    if (bytes == nullptr || size == 0) {
        KS_ERROR("Scene file refused: it is empty");
        return Handle<Archive>();
    }
    // The archive adopts a buffer of its own; the caller's stays untouched.
    ByteBuffer copy = ByteBuffer::CopyOf(bytes, size);
    if (copy.Empty()) {
        KS_ERROR("Scene file refused: cannot allocate %zu bytes", size);
        return Handle<Archive>();
    }
    Handle<Archive> archive(ObjectTracker::GetInstance()->CreateObject<Archive>(pool));
    if (!archive->DecodeBuffer(std::move(copy))) {
        KS_ERROR("Scene file refused: its %zu bytes are damaged or truncated", size);
        return Handle<Archive>();
    }
    return archive;
}

void SceneFile::WriteObjects(const Handle<Archive>& archive, const std::vector<Handle<GameObject>>& objects,
                             bool exportFlag)
{
    for (const Handle<GameObject>& object : objects) {
        // Null handles are passed over too, so the number of records can be smaller than the list.
        if (object.Valid() && object->GetSaved()) {
            object->Serialize(archive, -1, exportFlag);
        }
    }
}

bool SceneFile::WriteEmptyFolder(const Handle<Archive>& archive, int32_t layer, const Handle<StringObject>& path)
{
    if (!archive.Valid() || !path.Valid()) {
        KS_ERROR("Empty layer folder not written: no archive or no path");
        return false;
    }
    // Counts as success although nothing is added; ReadEmptyFolders would drop a pair with an
    // empty path anyway.
    if (path->Length() == 0) {
        return true;
    }
    // Readers pair the entries by position, so a path must never go without its layer.
    if (AddRootInt32(*archive, kEmptyFolderTag, layer) < 0 ||
        CopyStringToArchive(archive, kEmptyFolderTag, path, -1) < 0) {
        KS_ERROR("Empty layer folder \"%s\" not written: the archive refused it", path->CString());
        return false;
    }
    return true;
}

// Uses two tags rather than one: the n-th channel entry belongs to the n-th object entry. The
// channel is added first, and if it is refused the identifier is not tried.
bool SceneFile::WriteColorChannel(const Handle<Archive>& archive, int32_t channel, uint64_t identifier)
{
    if (!archive.Valid()) {
        KS_ERROR("Channel %d not written: no archive", channel);
        return false;
    }
    uint8_t bytes[8];
    StoreLittleEndian64(bytes, identifier);
    // Readers pair the entries by position, so a channel must never go without its object.
    if (AddRootInt32(*archive, kChannelTag, channel) < 0 ||
        archive->Add(kChannelObjectTag, -1, bytes, sizeof(bytes), true) < 0) {
        KS_ERROR("Channel %d not written: the archive refused it", channel);
        return false;
    }
    return true;
}

void SceneFile::WriteSnapshots(const Handle<Archive>& archive, const std::vector<Handle<Snapshot>>& snapshots,
                               const SnapshotImages* images)
{
    for (const Handle<Snapshot>& snapshot : snapshots) {
        if (!snapshot.Valid()) {
            continue;
        }
        snapshot->Serialize(archive, -1);
        // Without images a default iterator fills the gap. The condition below tests images for
        // null first, so that iterator is never compared.
        const auto found = images != nullptr ? images->find(snapshot->GetIdentifier()) : SnapshotImages::const_iterator();
        if (images == nullptr || found == images->end() || !found->second.Valid()) {
            continue;
        }
        const ImageAsset& image = *found->second;
        ByteBuffer jpeg = image.CompressJPEG(kSnapshotImageQuality);
        // The snapshot itself is already written at this point, so a failing thumbnail costs only
        // the picture and the loop goes on.
        if (jpeg.Empty()) {
            KS_ERROR("Thumbnail of snapshot %llu not written: it does not encode",
                     static_cast<unsigned long long>(snapshot->GetIdentifier()));
            continue;
        }
        // Two 4-byte sizes come first, which puts the identifier at offset 8, where
        // ReadSnapshotImages looks for it.
        uint8_t record[16];
        StoreLittleEndian32(record, uint32_t(image.GetWidth()));
        StoreLittleEndian32(record + 4, uint32_t(image.GetHeight()));
        StoreLittleEndian64(record + 8, snapshot->GetIdentifier());
        const int32_t entry = archive->Add(kSnapshotImageTag, -1, record, sizeof(record), true);
        // The JPEG becomes a child of the entry just added, so it needs that entry's ID and can't
        // be written first.
        if (entry < 0 || archive->Add(kSnapshotImageDataTag, entry, jpeg.Data(), jpeg.Size(), true) < 0) {
            KS_ERROR("Thumbnail of snapshot %llu not written: the archive refused it",
                     static_cast<unsigned long long>(snapshot->GetIdentifier()));
        }
    }
}

void SceneFile::WriteOriginAndVersion(const Handle<Archive>& archive, int32_t originLocation)
{
    if (!archive.Valid()) {
        KS_ERROR("Scene origin and version not written: no archive");
        return;
    }
    AddRootInt32(*archive, kOriginTag, originLocation);
    AddRootInt32(*archive, kVersionTag, kVersion);
}

// Creates and fills the objects in one pass. Parents may come later in the file than their
// children, so linking is left to ConnectParents, once the whole list exists.
std::vector<Handle<GameObject>> SceneFile::ReadObjects(const Handle<Archive>& archive, int32_t pool)
{
    std::vector<Handle<GameObject>> objects;
    if (!archive.Valid()) {
        KS_ERROR("Scene objects not read: no archive");
        return objects;
    }
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    const std::vector<int32_t> records = archive->GetIDs(GameObjectFileRecord::kObjectTag);
    objects.reserve(records.size());
    ObjectRecordRelease release(*archive);
    for (int32_t record : records) {
        Handle<GameObject> object(tracker->CreateObject<GameObject>(pool));
        object->Deserialize(archive, record);
        objects.push_back(object);
        // Must follow Deserialize, since the record's memory may be given back from here on.
        release.Read(record);
    }
    return objects;
}

std::vector<SceneFile::EmptyFolder> SceneFile::ReadEmptyFolders(const Archive& archive)
{
    std::vector<EmptyFolder> folders;
    const std::vector<int32_t> entries = archive.GetIDs(kEmptyFolderTag);
    // Testing n + 1 keeps both halves in range and avoids the unsigned wrap of size() - 1 on an
    // empty list. With five entries the pairs are 0 and 1, then 2 and 3; entry 4 is ignored.
    for (size_t n = 0; n + 1 < entries.size(); n += 2) {
        // A short layer only loses the layer, which the load renumbers anyway.
        const uint8_t* layer = GetArchivePayload(archive, entries[n], 4);
        std::string path = GetArchiveText(archive, entries[n + 1]);
        if (!path.empty()) {
            folders.push_back(EmptyFolder{layer != nullptr ? int32_t(LoadLittleEndian32(layer)) : 0, std::move(path)});
        }
    }
    return folders;
}

std::vector<SceneFile::ChannelAssignment> SceneFile::ReadColorChannels(const Archive& archive)
{
    std::vector<ChannelAssignment> assignments;
    const std::vector<int32_t> channels = archive.GetIDs(kChannelTag);
    const std::vector<int32_t> objects = archive.GetIDs(kChannelObjectTag);
    // Stops at the shorter list. A damaged entry still uses up its position, so the pairs after it
    // stay matched.
    for (size_t n = 0; n < channels.size() && n < objects.size(); ++n) {
        const uint8_t* channel = GetArchivePayload(archive, channels[n], 4);
        const uint8_t* identifier = GetArchivePayload(archive, objects[n], 8);
        if (channel != nullptr && identifier != nullptr) {
            // Sign-extended as the file's i32, so a negative value stays outside every channel range.
            const int64_t value = int32_t(LoadLittleEndian32(channel));
            // A stored -1 becomes 0xFFFFFFFFFFFFFFFF here, not 0x00000000FFFFFFFF.
            assignments.push_back(ChannelAssignment{uint64_t(value), LoadLittleEndian64(identifier)});
        }
    }
    return assignments;
}

std::vector<Handle<Snapshot>> SceneFile::ReadSnapshots(const Handle<Archive>& archive, int32_t pool)
{
    std::vector<Handle<Snapshot>> snapshots;
    if (!archive.Valid()) {
        KS_ERROR("Scene snapshots not read: no archive");
        return snapshots;
    }
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    for (int32_t entry : archive->GetIDs(Snapshot::kSnapshotTag)) {
        Handle<Snapshot> snapshot(tracker->CreateObject<Snapshot>(pool));
        // A refused entry would come back as an empty snapshot under a made-up identifier.
        if (snapshot->Deserialize(archive, entry)) {
            snapshots.push_back(snapshot);
        }
    }
    return snapshots;
}

// Rebuilds the thumbnails from the entry pairs of WriteSnapshots. The sizes in the record are not
// used; only its identifier is, as the map key.
SceneFile::SnapshotImages SceneFile::ReadSnapshotImages(const Archive& archive, int32_t pool)
{
    SnapshotImages images;
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    for (int32_t entry : archive.GetIDs(kSnapshotImageTag)) {
        const uint8_t* record = GetArchivePayload(archive, entry, 16);
        const int32_t data = archive.FindChildIDByType(kSnapshotImageDataTag, entry);
        if (record == nullptr || data < 0) {
            continue;
        }
        const uint8_t* jpeg = static_cast<const uint8_t*>(archive.Get(data));
        if (jpeg == nullptr) {
            continue;  // no bytes would decode as the failed-load placeholder
        }
        ByteBuffer bytes = ByteBuffer::Borrow(jpeg, archive.GetLength(data));
        Handle<ImageAsset> image(tracker->CreateObject<ImageAsset>(pool));
        image->DecodeRawData(bytes);
        if (image->Loaded()) {
            // An image that did not load gets no key at all. If two entries carry the same
            // identifier, the later one replaces the earlier.
            images[LoadLittleEndian64(record + 8)] = image;
        }
    }
    return images;
}

void SceneFile::ConnectParents(const std::vector<Handle<GameObject>>& objects, const GameObjectFinder& finder)
{
    HierarchyLinker::Link(objects, finder);
    // A separate pass, because a child list is complete only after every object has been linked.
    // The handles are used unchecked, so the list must hold no null ones.
    for (const Handle<GameObject>& object : objects) {
        object->ValidateChildList();
    }
}

// A missing entry and a stored 0 look the same to the caller. A file without a version entry
// therefore counts as version 0 and gets the fix-up in ApplyVersionFixUps.
int32_t SceneFile::ReadRootInt32(const Archive& archive, int32_t type)
{
    const uint8_t* bytes = GetArchivePayload(archive, archive.FindChildIDByType(type, -1), 4);
    return bytes != nullptr ? int32_t(LoadLittleEndian32(bytes)) : 0;
}

int32_t SceneFile::ReadOriginLocation(const Archive& archive)
{
    return ReadRootInt32(archive, kOriginTag);
}

int32_t SceneFile::ReadVersion(const Archive& archive)
{
    return ReadRootInt32(archive, kVersionTag);
}

// Turns stored child positions back into unscaled ones. For example, under a root of scale 2, a
// child stored at 10 moves to 5; if that child has scale 3, its own children are divided by 2 * 3
// = 6, so 12 becomes 2. It must run once per load, as a second run would divide again.
void SceneFile::ApplyVersionFixUps(int32_t version, const std::vector<Handle<GameObject>>& objects)
{
    if (version != 0) {
        return;
    }
    // Scales are not touched here, so each subtree is walked once from its
    // root, carrying the world scale down instead of climbing for it.
    std::vector<std::pair<GameObject*, Vector2>> pending;
    for (const Handle<GameObject>& object : objects) {
        // Roots keep their positions, having no parent scale to remove; they only start the walk.
        if (!object->GetParent().Valid()) {
            pending.emplace_back(object.Get(), object->GetLocalScale());
        }
    }
    while (!pending.empty()) {
        // Copied out, not referenced, because pop_back destroys the entry and the loop below may
        // reallocate the vector.
        const auto [parent, parentScale] = pending.back();
        pending.pop_back();
        for (const Handle<GameObject>& child : parent->GetChildren()) {
            if (child.Valid()) {
                child->SetLocalPosition(child->GetLocalPosition().DividedWhereNonZero(parentScale));
                // The product is the child's world scale, which its own children need as their
                // divisor.
                pending.emplace_back(child.Get(), child->GetLocalScale().Scaled(parentScale));
            }
        }
    }
}

// For a stage of 800 by 600, origin 0 gives (400, 300) and any other value gives (-400, -300). The
// two cancel out, so switching there and back restores the positions.
Vector2 SceneFile::ComputeOriginShift(int32_t newOrigin, int32_t stageWidth, int32_t stageHeight)
{
    const float factor = newOrigin == 0 ? 0.5f : -0.5f;
    return Vector2{float(stageWidth), float(stageHeight)} * factor;
}

void SceneFile::ShiftRootObjects(const std::vector<Handle<GameObject>>& objects, const Vector2& shift)
{
    for (const Handle<GameObject>& object : objects) {
        // Moving a child as well would shift it twice, once with its parent and once by itself.
        if (!object->GetParent().Valid()) {
            object->SetLocalPosition(object->WorldToLocalSpace(object->LocalToWorldSpace(Vector2::ZERO) + shift));
        }
    }
}

} // namespace KS
