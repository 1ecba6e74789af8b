#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "core/Vector2.h"

namespace KS {

class Archive;
class GameObject;
class ImageAsset;
class GameObjectFinder;
class StringObject;
class Snapshot;

// The object and snapshot part of a scene file and the steps that bring its objects back:
// the records, the parent links, the fix-up of files older than version 1
// and the shift between origin locations. Works on an archive and a list of
// objects, so a scene, a snippet or a test can drive it.
//
// A scene file is outside input: decoding refuses a damaged or truncated
// file, and every read stays within its entry.
class SceneFile {
public:
    static constexpr int32_t kOriginTag = 'SCND';   // i32 origin location
    static constexpr int32_t kVersionTag = 'SVER';  // i32 version
    static constexpr int32_t kVersion = 1;          // child positions stored unscaled
    static constexpr int32_t kEmptyFolderTag = 'SEFD';  // in pairs: i32 layer, then the path string
    static constexpr int32_t kChannelTag = 'CCHI';        // i32 channel value, paired with the next:
    static constexpr int32_t kChannelObjectTag = 'CCHD';  // u64 identifier of the object in that channel

    // A layer folder without objects, as the file holds it.
    struct EmptyFolder {
        int32_t layer = 0;
        std::string path;
    };

    // One channel assignment, as the file holds it.
    struct ChannelAssignment {
        uint64_t channel = 0;
        uint64_t identifier = 0;
    };

    // A new archive in pool holding a copy of the file's bytes; null, with an
    // error line, for a file that does not decode.
    static Handle<Archive> Decode(const uint8_t* bytes, size_t size, int32_t pool);

    // One record per saved object at the root level, in list order; editor-only
    // objects are left out.
    static void WriteObjects(const Handle<Archive>& archive, const std::vector<Handle<GameObject>>& objects,
                             bool exportFlag);
    // The folder's 'SEFD' pair at the root level; nothing for an empty path.
    // False when the archive refuses an entry.
    static bool WriteEmptyFolder(const Handle<Archive>& archive, int32_t layer, const Handle<StringObject>& path);
    // The channel's 'CCHI' / 'CCHD' pair at the root level. False when the
    // archive refuses an entry.
    static bool WriteColorChannel(const Handle<Archive>& archive, int32_t channel, uint64_t identifier);
    static constexpr int32_t kSnapshotImageTag = 'SNID';      // i32 width, i32 height, u64 snapshot identifier
    static constexpr int32_t kSnapshotImageDataTag = 'SNDT';  // child of 'SNID': the thumbnail as JPEG
    static constexpr int32_t kSnapshotImageQuality = 50;
    using SnapshotImages = std::map<uint64_t, Handle<ImageAsset>>;

    // Every snapshot at the root level, in list order, each followed by its
    // thumbnail when images holds one (null: none, as on export).
    static void WriteSnapshots(const Handle<Archive>& archive, const std::vector<Handle<Snapshot>>& snapshots,
                               const SnapshotImages* images);
    // The origin location, then the version, at the root level.
    static void WriteOriginAndVersion(const Handle<Archive>& archive, int32_t originLocation);

    // One new object in pool per 'GOBJ' of the archive, in entry order, each
    // filled from its record; an unreadable record still gives an object with
    // default fields. Parents are not linked yet. An archive whose owner
    // allows it gives back the memory of the records read (ObjectRecordRelease).
    static std::vector<Handle<GameObject>> ReadObjects(const Handle<Archive>& archive, int32_t pool);
    // The 'SEFD' entries two by two in entry order; a last unpaired entry and
    // an empty path drop their pair, a layer shorter than 4 bytes reads as 0.
    static std::vector<EmptyFolder> ReadEmptyFolders(const Archive& archive);
    // The n-th 'CCHI' with the n-th 'CCHD'; a pair with a missing or short
    // half is left out.
    static std::vector<ChannelAssignment> ReadColorChannels(const Archive& archive);
    // One new snapshot in pool per 'SNAP' of the archive, in entry order; an
    // entry without a whole identifier is left out.
    static std::vector<Handle<Snapshot>> ReadSnapshots(const Handle<Archive>& archive, int32_t pool);
    // A new image in pool per 'SNID' whose 'SNDT' decodes, by snapshot identifier;
    // an entry shorter than its record is passed over.
    static SnapshotImages ReadSnapshotImages(const Archive& archive, int32_t pool);
    // Links every object to its parent by identifier, then drops the gaps
    // that saved child indices left.
    static void ConnectParents(const std::vector<Handle<GameObject>>& objects, const GameObjectFinder& finder);

    // The root-level entries; 0 when missing or short.
    static int32_t ReadOriginLocation(const Archive& archive);
    static int32_t ReadVersion(const Archive& archive);
    // Files before version 1 store child positions multiplied by the parent's
    // world scale; divides them back (an axis of scale 0 is left). Run after
    // ConnectParents; nothing for version 1 and later.
    static void ApplyVersionFixUps(int32_t version, const std::vector<Handle<GameObject>>& objects);

    // What moving to newOrigin adds to every world position: half the stage
    // forwards to bottom left (0), backwards to centre (1).
    static Vector2 ComputeOriginShift(int32_t newOrigin, int32_t stageWidth, int32_t stageHeight);
    // Moves every root object by shift in the world; children follow their parents.
    static void ShiftRootObjects(const std::vector<Handle<GameObject>>& objects, const Vector2& shift);

private:
    static int32_t ReadRootInt32(const Archive& archive, int32_t type);
};

} // namespace KS
