#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "data/GameObjectReference.h"

namespace KS {

class GameObject;
class ListDatabase;
struct FieldInfo;
struct FieldInstance;

// Names one list together with the database that holds it, in a form that
// survives saving: the list id, a source kind (a VariableSource value) and,
// for a game object's lists, an owner reference to that object. A plain
// value: copies share the owner reference object. Nothing is cached; the
// database is found afresh on every use.
class ListReference {
public:
    // Source kinds.
    static constexpr int32_t kSceneLists = 0;
    static constexpr int32_t kProjectLists = 1;
    static constexpr int32_t kNoLists = 2;  // the kind of an empty reference
    static constexpr int32_t kObjectLists = 3;
    static constexpr int32_t kNetworkLists = 5;

    // The 24-byte archived form.
    struct Info {
        uint64_t listID = 0;
        int32_t sourceKind = kNoLists;
        int32_t reserved = 0;     // written as 0, ignored when read
        uint64_t ownerValue = 0;  // the owner reference's value; 0 without an owner
    };
    static_assert(sizeof(Info) == 24, "the archived form is 24 bytes");

    ListReference() = default;
    ListReference(uint64_t listID, int32_t sourceKind, const Handle<GameObjectReference>& owner)
        : mListID(listID), mSourceKind(sourceKind), mOwner(owner)
    {
    }

    uint64_t GetListID() const { return mListID; }
    int32_t GetSourceKind() const { return mSourceKind; }
    const Handle<GameObjectReference>& GetOwner() const { return mOwner; }

    // The database the reference points into now: the current scene's lists
    // (0), the project's (1), the owner object's in the current scene (3) or
    // the network session's (5); null for any other kind or when the pool has
    // no root, scene, object or session.
    Handle<ListDatabase> GetSourceDatabase(int32_t pool) const;

    // The owner object in the pool's current scene; null without an owner, a
    // current scene or such an object.
    Handle<GameObject> FindOwnerObject(int32_t pool) const;

    Info SerializeToInfo() const;
    // Null gives the empty reference. A non-zero owner value becomes a new
    // monitored reference in the pool.
    void DeserializeFromInfo(const Info* info, int32_t pool);
    void DeserializeFromInfo(const Info& info, int32_t pool) { DeserializeFromInfo(&info, pool); }

    // The exchange with a LIST_REFERENCE cell of the property editor.
    void InitFieldInstance(FieldInstance& cell, const FieldInfo& field) const;
    void UpdateByFieldInstance(const FieldInstance& cell, const FieldInfo& field, int32_t pool);

    // Searches the object's lists, then the current scene's, the project's and
    // the network session's, by whole name or any tail after a "/", without
    // ASCII case; the empty reference when none matches.
    static ListReference FindListByName(const char* name, const Handle<GameObject>& object, int32_t pool);

private:
    uint64_t mListID = 0;  // 0 names no list
    int32_t mSourceKind = kNoLists;
    Handle<GameObjectReference> mOwner;  // the object whose lists kind 3 means; null otherwise
};

} // namespace KS
