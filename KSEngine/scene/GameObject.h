#pragma once

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/FieldInstance.h"
#include "core/Handle.h"
#include "core/Object.h"
#include "core/ObjectTracker.h"
#include "core/Region.h"
#include "core/StructDescription.h"
#include "core/Vector2.h"
#include "core/StringObject.h"
#include "data/ValueReference.h"
#include "scene/GameComponent.h"
#include "scene/GameObjectDetails.h"
#include "scene/ObjectInfo.h"

namespace KS {

class Archive;
class GameObjectFinder;
class ListDatabase;
class ReferenceMonitor;
class Scene;
class VariableDatabase;

// The node of a scene: a named, layered, transformable object with an ordered
// list of components, a parent and ordered children, variables and lists of
// its own, and a persistent identifier that survives saving and loading.
//
// Transform: position, rotation (degrees) and scale are local, in the
// parent's space; bounds and pivot offset are in the object's own space. A
// world value comes from the parent chain on every call; nothing is cached.
// A child holds its parent strongly and the parent its children, so the pair
// lives until BreakFromHierarchy (the scene's shutdown).
class alignas(64) GameObject final : public Object {
    friend class GameObjectFileRecord;
    friend class HierarchyLinker;

public:
    static constexpr int32_t kTypeIdentifier = 'GOBJ';
    using TransformIndex = ObjectInfo::TransformIndex;

    // Bits of the flag word, set by the editor and read by the drawing processors.
    static constexpr uint64_t kFlagIgnoreCameraPan = 2;
    static constexpr uint64_t kFlagIgnoreCameraZoom = 4;

    // Position, rotation and scale changes smaller than this (squared
    // distance for the pairs) stamp no change frame.
    static constexpr float kChangeTolerance = 1e-8f;

    // Ids 1 to 10 of every object's variables: the proxies of its transform.
    static constexpr uint64_t kFirstProxyVariable = 1;
    static constexpr uint64_t kLastProxyVariable = 10;

    GameObject();
    ~GameObject() override;
    void Init() override;
    void Shutdown() override;

    int32_t GetTypeIdentifier() const { return kTypeIdentifier; }

    // New persistent identifiers for this object and every descendant, each
    // reported to the current reference monitor; children learn their
    // parent's new identifier.
    void Individualize();

    // Identity and plain fields.
    uint64_t GetIdentifier() const { return mDetails->identifier; }
    void SetIdentifier(uint64_t identifier);
    // Grows with every identifier change of an object that is in a scene, so
    // an index by identifier can tell when it may be stale. Inline: a
    // replicated batch asks it for every record.
    static uint64_t GetIdentifierChangeCount() { return sIdentifierChanges.load(std::memory_order_relaxed); }
    // Grows with every change of what an object's list record shows (name,
    // folder, layer, flags, parent, icon kind), on every road: commands,
    // undo, tools, a running game. The object lists rebuild only when it moves.
    static uint64_t GetRecordChangeCount() { return sRecordChanges.load(std::memory_order_relaxed); }
    // This object's record may read differently; its scene's buffer
    // refreshes its row alone.
    void NoteRecordChange();
    // Which objects the scene lists may have changed.
    static void NoteSceneRecordsChange(uint64_t scene);
    // Something the lists show but no object's record, an empty folder, changed.
    static void NoteRecordCountChange() { sRecordChanges.fetch_add(1, std::memory_order_relaxed); }
    // The row of its scene's record buffer showing this object, -1 for none;
    // set by the scene as it fills the buffer.
    void SetRecordRow(int32_t row) { mDetails->recordRow = row; }
    uint64_t GetParentIdentifier() const { return mDetails->parentIdentifier; }
    void SetParentIdentifier(uint64_t identifier) { mDetails->parentIdentifier = identifier; }
    // The position the object had in its parent's child list when saved.
    int32_t GetSavedChildIndex() const { return mDetails->childIndex; }
    void SetSavedChildIndex(int32_t index) { mDetails->childIndex = index; }
    // The editing object itself: changing its text renames the object.
    const Handle<StringObject>& GetName() const { return mDetails->name; }
    const Handle<StringObject>& GetLayerPath() const { return mDetails->layerPath; }
    // Null changes nothing.
    void SetLayerPath(const char* path);
    int32_t GetLayer() const { return mLayer; }
    void SetLayer(int32_t layer);
    // True only when this object and every ancestor are enabled. Inline for
    // the usual enabled root, which answers from the transform's line, and
    // for a disabled object: every processor asks it of every entry.
    bool GetEnabled() const
    {
        if (mEnabledRoot != 0) {
            return true;
        }
        // Not an enabled root: disabled, or the parent chain decides.
        return mEnabled != 0 && AncestorsEnabled();
    }
    bool GetEnabledFlag() const { return mEnabled != 0; }
    void SetEnabledFlag(bool enabled)
    {
        NoteRecordChange();
        mEnabled = enabled ? 1 : 0;
        KeepEnabledRoot();
    }
    // False for an editor-only object: never saved, never re-parented.
    bool GetSaved() const { return mSaved != 0; }
    void SetSaved(bool saved)
    {
        NoteSceneRecordsChange(mDetails->sceneIdentifier);
        mSaved = saved ? 1 : 0;
    }
    bool GetInheritRotation() const { return mInheritRotation != 0; }
    void SetInheritRotation(bool inherit) { mInheritRotation = inherit ? 1 : 0; }
    bool GetLocked() const { return mDetails->locked != 0; }
    void SetLocked(bool locked)
    {
        NoteRecordChange();
        mDetails->locked = locked ? 1 : 0;
    }
    uint64_t GetClockIdentifier() const { return mClockIdentifier; }
    void SetClockIdentifier(uint64_t clock) { mClockIdentifier = clock; }
    uint64_t GetFlags() const { return mFlags; }
    void SetFlags(uint64_t flags) { mFlags = flags; }
    const Handle<VariableDatabase>& GetVariables() const { return mDetails->variables; }
    // Made on the first ask: most objects never hold a list, and a load makes
    // one only for a record that lists some.
    const Handle<ListDatabase>& GetLists() const;
    // The unique id of the scene the object is assigned to; kNullObjectID for none.
    uint64_t GetSceneIdentifier() const { return mDetails->sceneIdentifier; }
    // Asks for the line GetSceneIdentifier reads, ahead of a walk over many objects reaching it.
    void PrefetchSceneIdentifier() const { __builtin_prefetch(&mDetails->sceneIdentifier); }

    // Frame numbers of the last changes, for processors that rebuild only then.
    int32_t GetPositionChangeFrame() const { return mPositionChangeFrame; }
    int32_t GetRotationChangeFrame() const { return mRotationChangeFrame; }
    int32_t GetScaleChangeFrame() const { return mScaleChangeFrame; }
    int32_t GetLayerChangeFrame() const { return mLayerChangeFrame; }
    // Counts the layer changes of objects that are in a scene, in every pool:
    // a scene keeps its highest layer until this or its membership moves.
    static uint64_t SceneLayerWrites() { return sSceneLayerWrites.load(std::memory_order_relaxed); }
    int32_t GetBoundsChangeFrame() const { return mBoundsChangeFrame; }
    // Taken from one counter for all objects whenever SetBounds really changes
    // the bounds, so two changes in one frame never share a stamp.
    uint64_t GetBoundsRevision() const { return mDetails->boundsRevision; }
    // Where a transform cache last kept this object's record: a hint the cache checks.
    uint32_t GetTransformCacheSlot() const { return mTransformCacheSlot; }
    void SetTransformCacheSlot(uint32_t slot) { mTransformCacheSlot = slot; }

    // Components, in inspector order.
    // Inserts before position (0 to count) and registers with GetScene().
    void InsertComponent(const Handle<GameComponent>& component, int32_t position);
    template <typename T>
    Handle<T> AddComponent()
    {
        Handle<T> component(ObjectTracker::GetInstance()->CreateObject<T>(GetPool()));
        InsertComponent(component, GetComponentCount());
        return component;
    }
    // The first component of T's type identifier, treated as a T without a
    // further type test; null when there is none.
    template <typename T>
    Handle<T> GetComponent() const
    {
        for (const Handle<GameComponent>& component : mDetails->components) {
            if (component.Valid() && component->GetTypeIdentifier() == T::kTypeIdentifier) {
                return Handle<T>(static_cast<T*>(component.Get()));
            }
        }
        return Handle<T>();
    }
    // Replaces out with every component of T's type identifier, in list order.
    template <typename T>
    void GetComponents(std::vector<Handle<T>>& out) const
    {
        out.clear();
        for (const Handle<GameComponent>& component : mDetails->components) {
            if (component.Valid() && component->GetTypeIdentifier() == T::kTypeIdentifier) {
                out.push_back(Handle<T>(static_cast<T*>(component.Get())));
            }
        }
    }
    // Appends (object, component) for every component of T's type identifier
    // on this object, in list order, then on each child's subtree in child
    // order (pre-order); enabled flags are not looked at.
    template <typename T>
    void RecursiveGetComponentsInChildren(std::vector<std::pair<Handle<GameObject>, Handle<T>>>& out)
    {
        for (const Handle<GameComponent>& component : mDetails->components) {
            if (component.Valid() && component->GetTypeIdentifier() == T::kTypeIdentifier) {
                out.emplace_back(Handle<GameObject>(this), Handle<T>(static_cast<T*>(component.Get())));
            }
        }
        for (const Handle<GameObject>& child : mDetails->children) {
            if (child.Valid()) {
                child->RecursiveGetComponentsInChildren(out);
            }
        }
    }
    // Removes and unregisters the component at index; nothing outside 0 to count - 1.
    void DestroyComponent(int32_t index);
    // Both do nothing for an invalid scene.
    void RegisterComponent(const Handle<GameComponent>& component, const Handle<Scene>& scene);
    void UnregisterComponent(const Handle<GameComponent>& component, const Handle<Scene>& scene);
    // Unregisters every component from leave (when valid), then joins join:
    // its unique id becomes the scene identifier and every component is
    // registered there; an invalid join leaves the object in no scene.
    void AssignToScene(const Handle<Scene>& leave, const Handle<Scene>& join);
    // The object's scene when it is the current scene of the pool's scene
    // manager; null otherwise, so components of objects of other scenes are
    // not registered as they come and go.
    Handle<Scene> GetScene() const;
    int32_t GetComponentCount() const { return int32_t(mDetails->components.size()); }
    // The icon kind the first component that decides one gives (see
    // GameObjectRecord::ComponentIconKind), kept as components come and go,
    // so the objects list reads no component; 0 when none decides.
    int32_t GetIconComponentKind() const { return mDetails->iconComponentKind; }
    const std::vector<Handle<GameComponent>>& GetComponentList() const { return mDetails->components; }
    // Null outside 0 to count - 1.
    const StructDescription* GetComponentDescription(int32_t index) const;
    FieldInstance* GetComponentFields(int32_t index, bool copy) const;
    // Writes the cells into the component at index, then clears their modified marks.
    void UpdateComponentFields(FieldInstance* cells, int32_t index);

    // The summary for the command interface; its texts point into this object.
    ObjectInfo GetInfo() const;
    // Applies texts (when not null), the five bindable values, inherit
    // rotation and locked; stamps the position, rotation and scale frames
    // even when nothing changed. Layer and component count are not applied.
    // A value whose binding is unchanged and whose number equals the present
    // one read as f32 keeps its full precision: a record read, edited in one
    // field and written back changes that field alone.
    void UpdateInfo(const ObjectInfo& info);

    // The five local values as held, constants at full precision, with their
    // bindings, in TransformIndex order: what an undo step puts back exactly.
    struct LocalValues {
        double values[ObjectInfo::kTransformCount] = {};  // the constants, or the bound variables' values
        uint64_t variableIdentifiers[ObjectInfo::kTransformCount] = {};  // 0: a constant
        uint64_t ownerIdentifiers[ObjectInfo::kTransformCount] = {};     // 0: none, or not bound
    };
    LocalValues GetLocalValues() const;
    // Writes a bound value to its variable as well. Stamps the position,
    // rotation and scale frames, as UpdateInfo does.
    void SetLocalValues(const LocalValues& values);

    // The archived record (GameObjectFileRecord): written under parent, -1 at
    // the root; the 'GOBJ' index or -1. Deserialize fills an object Init
    // prepared and is false for an unreadable record (fields keep defaults).
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const;
    bool Deserialize(const Handle<Archive>& archive, int32_t entry);
    // 0 when the record holds none.
    static uint64_t DeserializePersistentID(const Handle<Archive>& archive, int32_t entry);

    // Ids 1 to 10 with their "This/..." names and the proxy accessors; keeps
    // the ids a file already holds.
    void SetupProxyVariables();
    // Drops the invalid child entries that loading left, keeping the order.
    void ValidateChildList();

    // Local values. The reference handed out is the object's own from then
    // on: every later read and write of that value goes through it.
    ValueReference& GetTransformValue(TransformIndex index) { return HandOut(index); }
    const ValueReference& GetTransformValue(TransformIndex index) const { return HandOut(index); }
    // Inline: a frame reads them of every moving object.
    Vector2 GetLocalPosition() const { return LocalPair(ObjectInfo::kX, ObjectInfo::kY); }
    float GetLocalRotation() const { return LocalValue(ObjectInfo::kRotation); }
    Vector2 GetLocalScale() const { return LocalPair(ObjectInfo::kScaleX, ObjectInfo::kScaleY); }
    const Region& GetBounds() const { return mDetails->bounds; }
    // GetBounds().points.size(), kept beside the pivot: a drawing frame asks
    // only this of the bounds and so leaves their line alone.
    uint32_t GetBoundsPointCount() const
    {
        return mBoundsPointCount != kManyPoints ? mBoundsPointCount : uint32_t(mDetails->bounds.points.size());
    }
    // The bytes from its start that reading or writing the transform of an
    // object touches while its values are plain numbers: for prefetching.
    static constexpr size_t kTransformBytes = 128;
    // The offset of the transform's line, all that a frame drawing an enabled
    // root reads of it: for prefetching.
    static constexpr size_t kTransformLine = 64;
    const Vector2& GetPivotOffset() const { return mPivotOffset; }

    // World values.
    struct WorldTransform {
        Vector2 position;
        float rotation = 0.0f;  // degrees
        Vector2 scale;
    };
    // All three in one walk of the parent chain, root first and without
    // recursion, so a chain of any depth costs no stack. Inline for a root,
    // as most objects of a big scene are: its world values are its own.
    WorldTransform GetWorldTransform() const
    {
        if (mEnabledRoot != 0 || mParent.Get() == nullptr) {
            if (mLocalCopied == kAllCopied) {  // one test for the five values
                return {{mLocal[ObjectInfo::kX], mLocal[ObjectInfo::kY]},
                        mLocal[ObjectInfo::kRotation],
                        {mLocal[ObjectInfo::kScaleX], mLocal[ObjectInfo::kScaleY]}};
            }
            return {GetLocalPosition(), GetLocalRotation(), GetLocalScale()};
        }
        return ChainWorldTransform();
    }
    Vector2 GetPosition() const { return GetWorldTransform().position; }
    // Adds the parent's world rotation only with inherit rotation.
    float GetRotation() const;
    // Always the product with the parent's world scale.
    Vector2 GetScale() const;

    // (local position + offset) taken through the parents to the world; with
    // the zero offset, the world position.
    Vector2 LocalToWorldSpace(const Vector2& offset) const;
    // The local position that would put the object at the world point.
    Vector2 WorldToLocalSpace(const Vector2& point) const;
    // Between the object's own space (bounds, pivot offset) and the world.
    Region LocalToWorldSpace(const Region& region) const;
    Region WorldToLocalSpace(const Region& region) const;
    bool PointInBounds(const Vector2& point) const;

    // The frame number a caller moving many objects of one root carries from
    // one to the next: kFrameUnknown until the first change looks it up.
    static constexpr int32_t kFrameUnknown = INT32_MIN;
    void SetLocalPosition(const Vector2& position, int32_t& frame)
    {
        SetLocalPair(ObjectInfo::kX, ObjectInfo::kY, position, mPositionChangeFrame, frame);
    }
    // Each stamps its change frame when the value really changes. Inline: a
    // frame moves thousands of objects through it.
    void SetLocalPosition(const Vector2& position)
    {
        int32_t frame = kFrameUnknown;
        SetLocalPosition(position, frame);
    }
    void SetLocalRotation(float degrees);
    void SetLocalScale(const Vector2& scale);
    void SetPosition(const Vector2& position);
    void SetRotation(float degrees);
    void SetScale(const Vector2& scale);
    // The three world values at once, as SetPosition, SetRotation and SetScale
    // set them, with one walk of the parent chain and one frame lookup; a
    // value equal to the current world one is not written.
    void SetWorldTransform(const WorldTransform& world);
    // The local values SetWorldTransform would store for world, stored
    // nowhere: the object's own where a world value is already the current one.
    WorldTransform LocalTransformForWorld(const WorldTransform& world) const;
    // The same with the root's current frame number (RootServices::FrameNumberOf)
    // given, for a caller that sets many objects of one root in a row. Inline
    // for a root with no value bound, as most replicated objects are.
    void SetWorldTransform(const WorldTransform& world, int32_t frame)
    {
        if (mParent.Get() == nullptr && TransformIsConstant()) {
            ApplyRootTransform(world, frame);
        } else {
            ApplyWorldTransform(world, frame);
        }
    }
    // Stamps the change frame unconditionally, the revision only on a real change.
    void SetBounds(const Region& bounds);

    // Moves the content with the offset: the position stays, children follow.
    void SetOffsetFromPivot(const Vector2& offset);
    // Moves the position to the world point; content and children stay.
    void MovePivot(const Vector2& point);

    // Hierarchy.
    const Handle<GameObject>& GetParent() const { return mParent; }
    // May hold invalid entries between loading and ValidateChildList.
    const std::vector<Handle<GameObject>>& GetChildren() const { return mDetails->children; }
    int32_t GetChildCount() const { return int32_t(mDetails->children.size()); }
    // Re-parents keeping the world transform; the same parent only reorders.
    // Ignored for an editor-only object. Callers prevent cycles.
    void SetParent(const Handle<GameObject>& parent, int32_t position);
    // Before the valid entry at position, into an invalid one's place, or at
    // the end; nothing when the child is listed already.
    void AttachChild(const Handle<GameObject>& child, int32_t position);
    // Before the entry at position before the move, or to the end for a
    // position outside the list; nothing for a child not listed.
    void MoveChild(const Handle<GameObject>& child, int32_t position);
    // The child's own parent handle is not touched.
    void DetachChild(const Handle<GameObject>& child);
    // Detaches every child and removes it (and so its subtree) from scene.
    void RemoveChildren(const Handle<Scene>& scene);
    // Drops the parent handle and the child list without touching the other side.
    void BreakFromHierarchy();
    // After loading: finds the parent by identifier and goes before the first
    // sibling saved at a higher child index (after all of them without an
    // index), so children connected in any order end in their saved order and
    // no empty slot is made. An unknown parent, or one that would close a
    // cycle, makes the object a root.
    void ConnectParent(const GameObjectFinder& finder);
    // True for the parent, grandparent and further ancestors.
    bool IsDescendantOf(const Handle<GameObject>& ancestor) const;
    // The parent's unique id (not its persistent identifier); 0 for a root.
    uint64_t GetParentID() const;
    // -1 when absent or invalid. Searched from both ends: a child just added
    // or the next in order is found at once also in a list of 100,000.
    int32_t GetChildIndex(const Handle<GameObject>& child) const;

private:
    // AttachChild without its search: the caller knows the child is not listed.
    void InsertChild(const Handle<GameObject>& child, int32_t position);
    static constexpr uint8_t kAllCopied = (1u << ObjectInfo::kTransformCount) - 1;
    static constexpr uint8_t kManyPoints = 255;

    // A new persistent identifier, reported to monitor and to the owner reference of the variables.
    void TakeNewIdentifier(const Handle<ReferenceMonitor>& monitor);
    // The time manager's frame number of the object's root; 0 without one.
    int32_t CurrentFrame() const;
    // The position, rotation and scale change frames all become the current one.
    void StampTransformFrames();
    // A damaged file named a descendant, or the object itself, as parent: it stays a root.
    void RefuseCyclicParent();
    // Where a loaded child with this saved index goes among the listed
    // children: before the first one saved further back; -1 for the end.
    int32_t LoadedChildPosition(int32_t savedIndex) const;
    // The parent's world scale, (1, 1) for a root.
    Vector2 ParentScale() const;
    // The parent's world rotation when this object inherits it, else 0.
    float InheritedRotation() const;
    // The pivot offset in the world: scaled by the world scale, turned by the world rotation.
    Vector2 WorldPivotOffset(const WorldTransform& world) const;
    // The world values of this object under a parent with the given ones.
    WorldTransform UnderParent(const WorldTransform& parent) const;
    // What world values come to under the parent: the local values, and
    // which of the three differ from the current world ones.
    struct LocalChange {
        WorldTransform local;
        bool position, rotation, scale;
    };
    LocalChange LocalChangeFor(const WorldTransform& world, const WorldTransform& parent) const;
    // A point of the parent's space in the world, and back.
    static Vector2 FromParentSpace(const Vector2& local, const WorldTransform& parent);
    static Vector2 ToParentSpace(const Vector2& point, const WorldTransform& parent);
    // The frame, looked up into frame on its first use.
    int32_t StampFrame(int32_t& frame) const
    {
        if (frame == kFrameUnknown) {
            frame = CurrentFrame();
        }
        return frame;
    }
    // Inline: a frame moves thousands of objects through it.
    void SetLocalPair(TransformIndex xIndex, TransformIndex yIndex, const Vector2& value, int32_t& changeFrame,
                      int32_t& frame)
    {
        StoreLocalPair(xIndex, yIndex, value, LocalPair(xIndex, yIndex), changeFrame, frame);
    }
    // The same with the pair's current value read already.
    void StoreLocalPair(TransformIndex xIndex, TransformIndex yIndex, const Vector2& value, const Vector2& current,
                        int32_t& changeFrame, int32_t& frame)
    {
        const bool changed = (value - current).LengthSquared() > kChangeTolerance;
        const uint8_t bits = uint8_t((1u << xIndex) | (1u << yIndex));
        if ((mLocalCopied & bits) != bits) {
            // A bound value's write may be seen at once: it is stamped first.
            if (changed) {
                changeFrame = StampFrame(frame);
            }
            StoreLocal(xIndex, value.x);
            StoreLocal(yIndex, value.y);
            return;
        }
        // Stamped after the copies are written, so the lookup's call makes
        // nothing read the copy bits twice.
        mLocal[xIndex] = value.x;
        mLocal[yIndex] = value.y;
        mLocalBehind |= bits;
        if (changed) {
            changeFrame = StampFrame(frame);
        }
    }
    void SetLocalRotation(float degrees, int32_t& frame) { StoreLocalRotation(degrees, GetLocalRotation(), frame); }
    void StoreLocalRotation(float degrees, float current, int32_t& frame)
    {
        if (std::fabs(degrees - current) > kChangeTolerance) {
            mRotationChangeFrame = StampFrame(frame);
        }
        StoreLocal(ObjectInfo::kRotation, degrees);
    }
    // No value bound to a variable, so none is read or written through a lookup.
    bool TransformIsConstant() const
    {
        if (mLocalCopied == kAllCopied) {
            return true;
        }
        uint64_t bound = 0;
        for (const ValueReference& value : mDetails->transform) {
            bound |= value.GetVariableIdentifier();
        }
        return bound == 0;
    }
    // A root's world values are its own, with no parent's to undo; a value
    // equal to the current one is not written.
    void ApplyRootTransform(const WorldTransform& world, int32_t& frame)
    {
        const Vector2 position = GetLocalPosition();
        if (world.position.x != position.x || world.position.y != position.y) {
            StoreLocalPair(ObjectInfo::kX, ObjectInfo::kY, world.position, position, mPositionChangeFrame, frame);
        }
        const float rotation = GetLocalRotation();
        if (world.rotation != rotation) {
            StoreLocalRotation(world.rotation, rotation, frame);
        }
        const Vector2 scale = GetLocalScale();
        if (world.scale.x != scale.x || world.scale.y != scale.y) {
            StoreLocalPair(ObjectInfo::kScaleX, ObjectInfo::kScaleY, world.scale, scale, mScaleChangeFrame, frame);
        }
    }
    void ApplyWorldTransform(const WorldTransform& world, int32_t& frame);
    // Both copied, as they mostly are: one test for the pair.
    Vector2 LocalPair(TransformIndex xIndex, TransformIndex yIndex) const
    {
        const uint8_t bits = uint8_t((1u << xIndex) | (1u << yIndex));
        if ((mLocalCopied & bits) == bits) {
            return {mLocal[xIndex], mLocal[yIndex]};
        }
        return {LocalValue(xIndex), LocalValue(yIndex)};
    }
    // A copied value from the object's second line; else through its reference.
    float LocalValue(TransformIndex index) const
    {
        if ((mLocalCopied & (1u << index)) != 0) {
            return mLocal[index];
        }
        return float(mDetails->transform[index].Get(GetPool()));
    }
    // A copied value is written to the copy alone and its reference marked
    // behind, until something reads the reference.
    void StoreLocal(TransformIndex index, float value)
    {
        const uint8_t bit = uint8_t(1u << index);
        if ((mLocalCopied & bit) != 0) {
            mLocal[index] = value;
            mLocalBehind |= bit;
        } else {
            mDetails->transform[index].Set(value, GetPool());
        }
    }
    // The reference with the copy's value, the copy kept.
    const ValueReference& SyncedTransformValue(TransformIndex index) const
    {
        const uint8_t bit = uint8_t(1u << index);
        if ((mLocalBehind & bit) != 0) {
            mDetails->transform[index].Set(mLocal[index], GetPool());
            mLocalBehind &= uint8_t(~bit);
        }
        return mDetails->transform[index];
    }
    // The reference brought up to date and handed out: its copy goes for good.
    ValueReference& HandOut(TransformIndex index) const
    {
        SyncedTransformValue(index);
        mLocalCopied &= uint8_t(~(1u << index));
        return mDetails->transform[index];
    }
    // The reference brought up to date for the object's own rewrite of it
    // (a load, UpdateInfo), which RecopyLocalValues then follows.
    ValueReference& RewrittenTransformValue(TransformIndex index)
    {
        SyncedTransformValue(index);
        return mDetails->transform[index];
    }
    // The copies still kept take their references' constants, or go for a bound value.
    void RecopyLocalValues();
    // GetEnabled past an enabled object with a parent pointer: the parent chain.
    bool AncestorsEnabled() const;
    void KeepIconComponentKind();
    // GetWorldTransform of an object with a parent pointer.
    WorldTransform ChainWorldTransform() const;
    // Every write of mEnabled or mParent is followed by this, or goes through
    // SetParentPointer.
    void KeepEnabledRoot() { mEnabledRoot = mEnabled != 0 && mParent.Get() == nullptr ? 1 : 0; }
    void SetParentPointer(const Handle<GameObject>& parent)
    {
        if (parent.Get() != mParent.Get()) {
            NoteRecordChange();
        }
        mParent = parent;
        KeepEnabledRoot();
    }

    // The object is two cache lines, and objects of one type lie one after
    // another: the first line holds the hierarchy and what a processor reads
    // of a child (enabled flag, parent, clock; the bytes go into the base's
    // tail padding), the second the transform: copies of the constant values,
    // the stamps of their changes, and all else a drawing frame reads of an
    // enabled root (the layer, the flags, the pivot, the bounds' point count).
    // A move, and the drawing of an enabled root, is one line of memory; all
    // else lives in the details.
    uint8_t mEnabled = 0;
    uint8_t mInheritRotation = 0;
    uint8_t mSaved = 0;
    Handle<GameObject> mParent;
    uint64_t mClockIdentifier = 0;  // rewritten every frame by the time scale processor
    int32_t mLayerChangeFrame = 0;
    uint32_t mTransformCacheSlot = 0;
    GameObjectDetails* mDetails;  // owned, from the constructor to the destructor
    // Bit i of mLocalCopied: mDetails->transform[i] is a constant, and mLocal[i] its
    // value as the float every read gives, kept by the object's own writes;
    // in mLocalBehind also: the reference's number is older than the copy.
    alignas(64) float mLocal[ObjectInfo::kTransformCount] = {};
    mutable uint8_t mLocalCopied = 0;
    mutable uint8_t mLocalBehind = 0;
    uint8_t mEnabledRoot = 0;  // mEnabled set and no parent pointer
    uint8_t mBoundsPointCount = 0;  // mDetails->bounds.points.size(), or kManyPoints from there on
    uint64_t mFlags = 0;
    Vector2 mPivotOffset;
    int32_t mBoundsChangeFrame = 0;
    int32_t mPositionChangeFrame = 0;
    int32_t mRotationChangeFrame = 0;
    int32_t mScaleChangeFrame = 0;
    int32_t mStampPool = 0;  // GetPool(), for the stamps: a move reads no other line
    int32_t mLayer = 0;      // negative: replaced when added to a scene

    static std::atomic<uint64_t> sSceneLayerWrites;
    static std::atomic<uint64_t> sIdentifierChanges;
    static std::atomic<uint64_t> sRecordChanges;
};

} // namespace KS
