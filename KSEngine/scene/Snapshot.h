#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"
#include "core/Vector2.h"
#include "core/StringObject.h"
#include "data/GameObjectReference.h"

namespace KS {

class Archive;
class GameObject;
class Scene;

// A named arrangement of a scene's saved objects: for each recorded object its
// world position, rotation and scale, its layer and its own enabled flag.
// Records name their objects by persistent identifier through monitored
// references and find them through the scene each time, so an object that
// has gone is simply passed over. Editor-only objects are never recorded.
//
// Archived as a 'SNAP' entry holding the identifier, one 'SNGM' per record
// with one child per value, and an optional 'SNNM' name; older files hold a
// record as a single 'GOSP' payload, which is read but never written.
class Snapshot : public Object {
public:
    struct GameObjectSnapshot {
        Handle<GameObjectReference> object;  // null in the empty record
        Vector2 position;                    // world
        float rotation = 0.0f;               // world, degrees
        Vector2 scale;                       // world
        int32_t layer = 0;
        uint8_t enabled = 0;                 // the object's own flag, 0 or 1
    };

    static constexpr int32_t kSnapshotTag = 'SNAP';  // u64 identifier
    static constexpr int32_t kRecordTag = 'SNGM';    // u64 object identifier
    static constexpr int32_t kLegacyRecordTag = 'GOSP';
    static constexpr int32_t kNameTag = 'SNNM';      // text with its NUL
    static constexpr size_t kLegacyRecordSize = 33;
    // Squared distances for the pairs, plain difference for the rotation; 32-bit float comparisons.
    static constexpr float kChangeThreshold = 1e-5f;

    // A new persistent identifier.
    void Init() override;

    // Replaces the records with every saved object of the scene, in the
    // scene's order; with a valid template only the objects it holds.
    void Record(const Handle<Scene>& scene, const Handle<Snapshot>& templateSnapshot);
    // Re-records the objects already held and drops the records of objects
    // that are gone or no longer saved.
    void Update(const Handle<Scene>& scene);
    // Puts the recorded objects back; objects without a record keep their state.
    void Restore(const Handle<Scene>& scene);
    void RestoreObjects(const Handle<Scene>& scene);
    // Puts one object into its record's state at once.
    static void ApplyValues(const GameObjectSnapshot& record, GameObject& object);
    bool HaveObjectsChangedSinceSnapshot(const Handle<Scene>& scene) const;
    // False without records; missing objects count as unchanged.
    bool CheckForChanges(const Handle<Scene>& scene) const;
    // Replaces out with copies of the records whose object the scene holds in
    // another state: the targets a timed move goes to.
    void BuildDeltaList(const Handle<Scene>& scene, std::vector<GameObjectSnapshot>& out) const;

    // A copy of the first record naming the object; the empty record (null
    // reference, every value 0) when none does.
    GameObjectSnapshot GetObjectRecord(uint64_t objectIdentifier) const;
    // -1 when no record names the object.
    int32_t FindRecordIndex(uint64_t objectIdentifier) const;
    // Appends the object's record; nothing for an invalid or editor-only
    // object, or one already recorded (its record is not refreshed).
    void AddObject(const Handle<GameObject>& object);
    // Removes the first record naming the object; nothing when none does.
    void RemoveObject(uint64_t objectIdentifier);
    void RemoveAllObjects();
    const std::vector<GameObjectSnapshot>& GetRecords() const { return mRecords; }

    uint64_t GetIdentifier() const { return mIdentifier; }
    // Null until a name is set.
    const Handle<StringObject>& GetName() const { return mName; }
    // A null name changes nothing.
    void SetName(const char* name);

    // The 'SNAP' index, -1 (with a log line) when the archive is invalid or refuses the entry.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent) const;
    // Replaces the records with those of the 'SNAP' entry. False, keeping the
    // identifier from Init and no records, for an entry without a whole
    // identifier; a short record is skipped with a log line, a missing value
    // takes its default.
    bool Deserialize(const Handle<Archive>& archive, int32_t entry);

    // Moves every recorded position by offset, as a change of origin moves the objects.
    void AdjustOrigin(const Vector2& offset);
    // The other's records (sharing their references) and identifier, and a
    // name of this snapshot's own holding the other's text ("" without one).
    void CopyFrom(const Handle<Snapshot>& other);

private:
    // The object of a record when the scene holds it and it is saved.
    static Handle<GameObject> FindSavedObject(const Scene& scene, const GameObjectSnapshot& record);
    // The object's current world values; the reference is left as it is.
    static void CaptureValues(const GameObject& object, GameObjectSnapshot& record);
    void AppendRecord(const GameObject& object);
    void ReadRecord(const Archive& archive, int32_t entry);
    void ReadLegacyRecord(const Archive& archive, int32_t entry);

    std::vector<GameObjectSnapshot> mRecords;  // in the order recorded
    uint64_t mIdentifier = 0;                  // persistent: names the snapshot in actions and undo steps
    Handle<StringObject> mName;
};

} // namespace KS
