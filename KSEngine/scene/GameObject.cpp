/*
 * Keeps one object's local transform, parent and child links, components and variables, and works
 * out world values on demand from the chain root downwards. World setters go the other way,
 * turning the wanted value into the parent's space and storing it locally. Each of the five local
 * values is a reference that can be bound to a variable, with a float copy beside it while it is
 * constant, so code rewriting references calls RecopyLocalValues afterwards. Init must run first,
 * and Shutdown empties the object again. Joining and leaving a scene goes through AssignToScene,
 * and edits a scene's records depend on go through NoteRecordChange.
 */
#include "scene/GameObject.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/BlockPool.h"
#include "core/RootServices.h"
#include "core/EngineUtilities.h"
#include "core/Log.h"
#include "core/TimeManager.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "scene/GameObjectFinder.h"
#include "scene/GameObjectProxyVariables.h"
#include "scene/GameObjectFileRecord.h"
#include "scene/GameObjectRecord.h"
#include "scene/RecordChangeLog.h"
#include "scene/ReferenceMonitor.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

constexpr const char* kDefaultName = "Untitled Game Object";

// The float fields of the summary, in the order of the five bindable values.
constexpr float ObjectInfo::*kInfoValues[ObjectInfo::kTransformCount] = {
    &ObjectInfo::x, &ObjectInfo::y, &ObjectInfo::rotation, &ObjectInfo::scaleX, &ObjectInfo::scaleY,
};

Handle<SceneManager> SceneManagerOf(int32_t pool)
{
    return Handle<SceneManager>(SceneManager::FindForPool(pool));
}

} // namespace

// Two lines an object, so a frame moving or drawing a scene's objects in
// order reads memory in order.
static_assert(sizeof(GameObject) == 2 * 64);

// The details block lives as long as the object itself: Shutdown only empties it, and the
// destructor gives it back.
GameObject::GameObject() : mDetails(BlockPool::Make<GameObjectDetails>()) {}

GameObject::~GameObject()
{
    BlockPool::Unmake(mDetails);
}

// Sets the defaults of a root object that belongs to no scene. The order matters in places: the
// variable database must exist before SetupProxyVariables, and the identifier before the owner
// reference that names it.
void GameObject::Init()
{
    const int32_t pool = GetPool();
    mStampPool = pool;
    // No parent yet, so a local scale of (1, 1) is a world scale of (1, 1).
    mDetails->transform[ObjectInfo::kScaleX].Set(1.0, pool);
    mDetails->transform[ObjectInfo::kScaleY].Set(1.0, pool);
    // Every bit is set before the copy because RecopyLocalValues refreshes only slots whose bit is
    // already set.
    mLocalCopied = kAllCopied;
    RecopyLocalValues();
    mLayer = -1;
    mDetails->sceneIdentifier = kNullObjectID;
    mDetails->name = StringObject::CreateFromCString(kDefaultName, pool);
    mDetails->layerPath = StringObject::CreateFromCString("", pool);
    mEnabled = 1;
    KeepEnabledRoot();
    mSaved = 1;
    mDetails->identifier = CreatePersistentIdentifier();
    mInheritRotation = 1;
    mDetails->locked = 0;
    mPivotOffset = Vector2::ZERO;
    mDetails->variables = Handle<VariableDatabase>(ObjectTracker::GetInstance()->CreateObject<VariableDatabase>(pool));
    mDetails->variables->SetSourceTag(VariableSource::kGameObject);
    mDetails->variables->SetSharedNames(&GetGameObjectProxyVariableNames(pool));
    // The database finds its object through this identifier, so whatever renames the object must
    // update the reference too, as TakeNewIdentifier does.
    mDetails->variables->SetOwnerReference(GameObjectReference::CreateMonitoredReference(mDetails->identifier, pool));
    SetupProxyVariables();
    mClockIdentifier = 0;
    mFlags = 0;
    // No saved place among siblings: LoadedChildPosition answers a negative index with -1, and
    // InsertChild then appends.
    mDetails->childIndex = -1;
    mDetails->parentIdentifier = 0;
}

// The list database is made on the first call, so an object that is never asked for lists carries
// none. The reference returned is the object's own slot, which Shutdown clears.
const Handle<ListDatabase>& GameObject::GetLists() const
{
    if (!mDetails->lists.Valid()) {
        mDetails->lists = Handle<ListDatabase>(ObjectTracker::GetInstance()->CreateObject<ListDatabase>(GetPool()));
        mDetails->lists->SetSourceTag(VariableSource::kGameObject);
    }
    return mDetails->lists;
}

// Drops the components without unregistering them. AssignToScene does that from the component
// list, so an object still in a scene has to leave it before this empties the list.
void GameObject::Shutdown()
{
    mDetails->components.clear();
    mDetails->iconComponentKind = 0;
    mDetails->children.clear();
    SetParentPointer(Handle<GameObject>());
    mDetails->name.Clear();
    mDetails->layerPath.Clear();
    mDetails->variables.Clear();
    mDetails->lists.Clear();
    for (ValueReference& value : mDetails->transform) {
        value = ValueReference();
    }
    // With no bit set, RecopyLocalValues skips all five slots, whose references have just been
    // reset.
    mLocalCopied = 0;
    mLocalBehind = 0;
}

// Bit i of mLocalCopied says that mLocal[i] mirrors transform slot i. A constant slot gets its
// float refreshed and a bound one loses its bit. Nothing here sets a bit again.
void GameObject::RecopyLocalValues()
{
    for (int32_t i = 0; i < ObjectInfo::kTransformCount; ++i) {
        const uint8_t bit = uint8_t(1u << i);
        if ((mLocalCopied & bit) == 0) {
            continue;
        }
        // A copy the rewrite left alone may still be ahead of its reference.
        const ValueReference& value = SyncedTransformValue(TransformIndex(i));
        if (value.IsConstant()) {
            mLocal[i] = float(value.Get(GetPool()));
        } else {
            // For slot 2 the bit is 4, so a mask of 31 becomes 27 and the other four copies stay
            // in use.
            mLocalCopied &= uint8_t(~bit);
        }
    }
}

void GameObject::SetIdentifier(uint64_t identifier)
{
    NoteRecordChange();
    mDetails->identifier = identifier;
    // Only a scene indexes identifiers; copies are renamed before they join one.
    if (mDetails->sceneIdentifier != kNullObjectID) {
        // Relaxed order makes the count exact but orders no other memory, so a reader can't
        // conclude from a new count that it also sees the new identifier.
        sIdentifierChanges.fetch_add(1, std::memory_order_relaxed);
    }
}

std::atomic<uint64_t> GameObject::sIdentifierChanges{0};
std::atomic<uint64_t> GameObject::sRecordChanges{0};

// Raises the change count for any object, but logs a row only for one in a scene. The row can
// still be -1 here, between joining a scene and being listed by it.
void GameObject::NoteRecordChange()
{
    NoteRecordCountChange();
    if (mDetails->sceneIdentifier != kNullObjectID) {
        RecordChangeLog::NoteRow(mDetails->sceneIdentifier, mDetails->recordRow);
    }
}

void GameObject::NoteSceneRecordsChange(uint64_t scene)
{
    NoteRecordCountChange();
    if (scene != kNullObjectID) {
        RecordChangeLog::NoteWholeScene(scene);
    }
}

// Renames this object and its whole subtree. A parent has to come before its children, because
// TakeNewIdentifier copies the parent's identifier into the child.
void GameObject::Individualize()
{
    Handle<SceneManager> sceneManager = SceneManagerOf(GetPool());
    Handle<ReferenceMonitor> monitor;
    if (sceneManager.Valid()) {
        monitor = sceneManager->GetReferenceMonitor();
    }
    // Pre-order with a stack of its own: a copied chain can be deeper than the call stack.
    std::vector<GameObject*> pending{this};
    while (!pending.empty()) {
        GameObject* object = pending.back();
        pending.pop_back();
        object->TakeNewIdentifier(monitor);
        // Pushed last to first so that they are popped first to last: children A, B, C go on as C,
        // B, A, and A with its subtree is done before B.
        for (auto child = object->mDetails->children.rbegin(); child != object->mDetails->children.rend(); ++child) {
            if (child->Valid()) {
                pending.push_back(child->Get());
            }
        }
    }
}

// Expects the parent to carry its final identifier already. The old identifier is kept until the
// end, since both the monitor and the owner check look for it.
void GameObject::TakeNewIdentifier(const Handle<ReferenceMonitor>& monitor)
{
    if (mParent.Valid()) {
        mDetails->parentIdentifier = mParent->mDetails->identifier;
    }
    const uint64_t oldIdentifier = mDetails->identifier;
    SetIdentifier(CreatePersistentIdentifier());
    if (monitor.Valid()) {
        monitor->IdentifierChanged(oldIdentifier, mDetails->identifier);
    }
    // The object's own variables must keep naming it even when no monitor
    // runs, or its proxy variables would look for the old identifier.
    if (mDetails->variables.Valid()) {
        const Handle<GameObjectReference>& owner = mDetails->variables->GetOwnerReference();
        // If the monitor has already moved this reference to the new identifier, the values differ
        // and it is left alone. A reference naming some other object is left alone as well.
        if (owner.Valid() && owner->GetValue() == oldIdentifier) {
            owner->SetValue(mDetails->identifier);
        }
    }
}

// A null path keeps the present one, which lets UpdateInfo pass on a record without a path
// unchecked.
void GameObject::SetLayerPath(const char* path)
{
    if (path != nullptr && mDetails->layerPath.Valid()) {
        NoteRecordChange();
        mDetails->layerPath->Set(path);
    }
}

std::atomic<uint64_t> GameObject::sSceneLayerWrites{0};

// Setting the layer the object already has leaves the frame stamp, the records and the scene write
// counter untouched, so those react to real changes only.
void GameObject::SetLayer(int32_t layer)
{
    if (layer != mLayer) {
        NoteRecordChange();
        mLayerChangeFrame = CurrentFrame();
        if (mDetails->sceneIdentifier != kNullObjectID) {
            sSceneLayerWrites.fetch_add(1, std::memory_order_relaxed);
        }
    }
    mLayer = layer;
}

// The walk starts at the object itself, so its own cleared flag gives false too. It ends at the
// first object without a valid parent, which is why ConnectParent must refuse cycles.
bool GameObject::AncestorsEnabled() const
{
    for (const GameObject* object = this;; object = object->mParent.Get()) {
        if (object->mEnabled == 0) {
            return false;
        }
        if (!object->mParent.Valid()) {
            return true;
        }
    }
}

// Positions run from 0 to the count, where the count appends; unlike a child position, -1 is
// refused. The list is complete before the scene is told, so a processor that looks at the object
// finds the component in place.
void GameObject::InsertComponent(const Handle<GameComponent>& component, int32_t position)
{
    if (!component.Valid()) {
        KS_ERROR("GameObject: refused to insert an invalid component");
        return;
    }
    if (position < 0 || position > GetComponentCount()) {
        KS_ERROR("GameObject: component position %d outside 0 to %d", position, GetComponentCount());
        return;
    }
    mDetails->components.insert(mDetails->components.begin() + position, component);
    KeepIconComponentKind();
    RegisterComponent(component, GetScene());
}

// The first component with a non-zero kind decides: kinds 0, 5, 2 give 5, and a list without any
// gives 0. It therefore has to run again after each insertion or removal.
void GameObject::KeepIconComponentKind()
{
    NoteRecordChange();
    mDetails->iconComponentKind = 0;
    for (const Handle<GameComponent>& component : mDetails->components) {
        const int32_t kind = component.Valid() ? GameObjectRecord::ComponentIconKind(component->GetTypeIdentifier()) : 0;
        if (kind != 0) {
            mDetails->iconComponentKind = kind;
            return;
        }
    }
}

void GameObject::DestroyComponent(int32_t index)
{
    if (index < 0 || index >= GetComponentCount()) {
        return;
    }
    // A copy of the handle, since the erase below destroys or overwrites the slot and the
    // component is still needed for unregistering.
    Handle<GameComponent> component = mDetails->components[size_t(index)];
    mDetails->components.erase(mDetails->components.begin() + index);
    KeepIconComponentKind();
    UnregisterComponent(component, GetScene());
}

void GameObject::RegisterComponent(const Handle<GameComponent>& component, const Handle<Scene>& scene)
{
    if (scene.Valid()) {
        scene->RegisterComponent(component, Handle<GameObject>(this));
    }
}

void GameObject::UnregisterComponent(const Handle<GameComponent>& component, const Handle<Scene>& scene)
{
    if (scene.Valid()) {
        scene->UnregisterComponent(component, Handle<GameObject>(this));
    }
}

// Either handle may be invalid: without leave the object only joins, and without join it only
// leaves. The components leave the old scene while sceneIdentifier still names it.
void GameObject::AssignToScene(const Handle<Scene>& leave, const Handle<Scene>& join)
{
    // Copies: a processor told of a component may change the list.
    if (leave.Valid()) {
        const std::vector<Handle<GameComponent>> components = mDetails->components;
        for (const Handle<GameComponent>& component : components) {
            UnregisterComponent(component, leave);
        }
    }
    // The scene joined lists it on its next fill.
    mDetails->recordRow = -1;
    if (!join.Valid()) {
        mDetails->sceneIdentifier = kNullObjectID;
        return;
    }
    // Set before the components register, so a processor calling GetScene during registration is
    // answered with the scene being joined.
    mDetails->sceneIdentifier = join.GetUniqueID();
    const std::vector<Handle<GameComponent>> components = mDetails->components;
    for (const Handle<GameComponent>& component : components) {
        RegisterComponent(component, join);
    }
}

// The object stores the scene's identifier rather than a handle and looks it up on each call, so
// the result must be tested: it is invalid outside a scene or when the pool has no manager.
Handle<Scene> GameObject::GetScene() const
{
    if (mDetails->sceneIdentifier == kNullObjectID) {
        return Handle<Scene>();
    }
    const SceneManager* sceneManager = SceneManager::FindForPool(GetPool());
    return sceneManager != nullptr ? sceneManager->GetSceneByID(mDetails->sceneIdentifier) : Handle<Scene>();
}

const StructDescription* GameObject::GetComponentDescription(int32_t index) const
{
    if (index < 0 || index >= GetComponentCount()) {
        return nullptr;
    }
    return mDetails->components[size_t(index)]->Describe();
}

FieldInstance* GameObject::GetComponentFields(int32_t index, bool copy) const
{
    if (index < 0 || index >= GetComponentCount()) {
        return nullptr;
    }
    return mDetails->components[size_t(index)]->GetInfo(copy);
}

// Applies the cells and then clears their modified marks, so that the same cells, handed in again,
// carry only edits made since.
void GameObject::UpdateComponentFields(FieldInstance* cells, int32_t index)
{
    if (cells == nullptr || index < 0 || index >= GetComponentCount()) {
        return;
    }
    const Handle<GameComponent>& component = mDetails->components[size_t(index)];
    component->UpdateInfo(cells);
    const StructDescription* description = component->Describe();
    // A type without fields has no description, and so no marks to clear.
    if (description != nullptr) {
        ClearModified(cells, description->fieldCount);
    }
}

// The two string pointers lead into the object's own strings, so a caller that keeps them past a
// rename or Shutdown must copy the text.
ObjectInfo GameObject::GetInfo() const
{
    ObjectInfo info;
    info.name = mDetails->name.Valid() ? mDetails->name->CString() : nullptr;
    info.layerPath = mDetails->layerPath.Valid() ? mDetails->layerPath->CString() : nullptr;
    for (int32_t i = 0; i < ObjectInfo::kTransformCount; ++i) {
        info.*kInfoValues[i] = LocalValue(TransformIndex(i));
        info.variableIdentifiers[i] = mDetails->transform[i].GetVariableIdentifier();
        info.ownerIdentifiers[i] = mDetails->transform[i].GetOwnerIdentifier();
    }
    info.layer = mLayer;
    info.inheritRotation = mInheritRotation;
    info.locked = mDetails->locked;
    info.componentCount = GetComponentCount();
    return info;
}

// Takes over the name, path, transform, inherit flag and lock; the record's layer and component
// count are not applied. A null name or path keeps the present one.
void GameObject::UpdateInfo(const ObjectInfo& info)
{
    const int32_t pool = GetPool();
    NoteRecordChange();
    if (info.name != nullptr && mDetails->name.Valid()) {
        mDetails->name->Set(info.name);
    }
    SetLayerPath(info.layerPath);
    for (int32_t i = 0; i < ObjectInfo::kTransformCount; ++i) {
        const ValueReference& present = SyncedTransformValue(TransformIndex(i));
        // A constant of 0.1 held as a double arrives here as the float nearest to it. Narrowing
        // the stored value gives the same float, so the slot is skipped and keeps its full 0.1. A
        // slot bound to the same variable as before is skipped whatever value the record holds.
        const float value = info.*kInfoValues[i];
        // The record carries f32: writing back an untouched value would round it.
        if (present.GetVariableIdentifier() == info.variableIdentifiers[i] &&
            present.GetOwnerIdentifier() == info.ownerIdentifiers[i] &&
            (present.GetVariableIdentifier() != 0 || float(present.Get(pool)) == value)) {
            continue;
        }
        RewrittenTransformValue(TransformIndex(i))
            .UpdateIdentifierAndValue(info.variableIdentifiers[i], info.ownerIdentifiers[i], value, pool);
    }
    // The loop wrote to the references only, so the float copies would otherwise still show the
    // old values.
    RecopyLocalValues();
    StampTransformFrames();
    // Any non-zero byte is true; the frame code tests for 1.
    mInheritRotation = info.inheritRotation != 0 ? 1 : 0;
    mDetails->locked = info.locked != 0 ? 1 : 0;
}

// Captures each value together with its variable and owner identifiers, so SetLocalValues can
// restore the binding as well as the number.
GameObject::LocalValues GameObject::GetLocalValues() const
{
    LocalValues local;
    for (int32_t i = 0; i < ObjectInfo::kTransformCount; ++i) {
        const ValueReference& value = SyncedTransformValue(TransformIndex(i));
        local.values[i] = value.Get(GetPool());
        local.variableIdentifiers[i] = value.GetVariableIdentifier();
        local.ownerIdentifiers[i] = value.GetOwnerIdentifier();
    }
    return local;
}

// Restores what GetLocalValues captured. All five slots are rewritten and stamped as changed, even
// where nothing differs.
void GameObject::SetLocalValues(const LocalValues& local)
{
    for (int32_t i = 0; i < ObjectInfo::kTransformCount; ++i) {
        ValueReference& value = RewrittenTransformValue(TransformIndex(i));
        value.UpdateIdentifierAndValue(local.variableIdentifiers[i], local.ownerIdentifiers[i], local.values[i],
                                       GetPool());
        // A move of a bound value went to its variable: the value goes back there too.
        if (!value.IsConstant()) {
            value.Set(local.values[i], GetPool());
        }
    }
    RecopyLocalValues();
    StampTransformFrames();
}

// Marks position, rotation and scale as changed together, for callers that rewrite the slots
// without tracking which of them differ.
void GameObject::StampTransformFrames()
{
    const int32_t frame = CurrentFrame();
    mPositionChangeFrame = frame;
    mRotationChangeFrame = frame;
    mScaleChangeFrame = frame;
}

int32_t GameObject::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    return GameObjectFileRecord::Write(*this, archive, parent, exportFlag);
}

bool GameObject::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    return GameObjectFileRecord::Read(*this, archive, entry);
}

uint64_t GameObject::DeserializePersistentID(const Handle<Archive>& archive, int32_t entry)
{
    return GameObjectFileRecord::ReadPersistentIdentifier(archive, entry);
}

void GameObject::SetupProxyVariables()
{
    if (!mDetails->variables.Valid()) {
        return;
    }
    // Init gives the database the proxies as its shared set; one made elsewhere may have none.
    if (mDetails->variables->ProvideSharedVariables()) {
        return;
    }
    // Both ends of the range are included. A variable that already exists is not created again but
    // still gets the getter and setter, without which it would be an ordinary stored number.
    for (uint64_t id = kFirstProxyVariable; id <= kLastProxyVariable; ++id) {
        if (!mDetails->variables->Exists(id)) {
            mDetails->variables->CreateExplicit(id, GetGameObjectProxyVariableName(id), 0.0);
        }
        mDetails->variables->SetCustomGetterSetter(id, GetGameObjectProxyVariable, SetGameObjectProxyVariable);
    }
}

// An invalid entry may be a slot that loading keeps for a child still to come, which InsertChild
// fills. Run before the children have connected, this would take those places away.
void GameObject::ValidateChildList()
{
    std::erase_if(mDetails->children, [](const Handle<GameObject>& child) { return !child.Valid(); });
}

GameObject::WorldTransform GameObject::ChainWorldTransform() const
{
    // The chain root first; most are shallow, so it lives on the stack until it is not.
    constexpr size_t kInlineDepth = 32;
    const GameObject* inlineChain[kInlineDepth];
    std::vector<const GameObject*> deepChain;
    size_t depth = 0;
    for (const GameObject* object = this; object != nullptr;
         object = object->mParent.Valid() ? object->mParent.Get() : nullptr) {
        // Reached once, at the 33rd object: the first 32 move over and later ones are appended, so
        // deepChain then holds the whole chain without a gap.
        if (depth == kInlineDepth) {
            deepChain.assign(inlineChain, inlineChain + kInlineDepth);
        }
        if (depth < kInlineDepth) {
            inlineChain[depth] = object;
        } else {
            deepChain.push_back(object);
        }
        ++depth;
    }
    const GameObject* const* chain = depth <= kInlineDepth ? inlineChain : deepChain.data();
    // The walk begins with this object, so depth is at least 1 and the root entry exists.
    const GameObject* root = chain[depth - 1];
    WorldTransform world{root->GetLocalPosition(), root->GetLocalRotation(), root->GetLocalScale()};
    // Goes from the root's child down to this object: a depth of 3 visits indices 1 and 0, and a
    // depth of 1 skips the loop, leaving the root's local values as the world values.
    for (size_t i = depth - 1; i-- > 0;) {
        world = chain[i]->UnderParent(world);
    }
    return world;
}

// Scale comes first, then rotation, then the shift. An unrotated parent at (10, 0) with scale (2,
// 2) puts local (3, 1) at (16, 2).
Vector2 GameObject::FromParentSpace(const Vector2& local, const WorldTransform& parent)
{
    return parent.position + local.Scaled(parent.scale).Rotated(parent.rotation);
}

// Undoes FromParentSpace in reverse order: with that same parent, (16, 2) loses the position to
// give (6, 2), and halving gives (3, 1) again. An axis with zero parent scale is not divided.
Vector2 GameObject::ToParentSpace(const Vector2& point, const WorldTransform& parent)
{
    return (point - parent.position).Rotated(-parent.rotation).DividedWhereNonZero(parent.scale);
}

// With a parent rotation of 30 and an own rotation of 15 the result is 45, or 15 when the inherit
// flag is not 1. Scales multiply axis by axis, without regard to rotation.
GameObject::WorldTransform GameObject::UnderParent(const WorldTransform& parent) const
{
    // The full parent rotation, whatever this object's inherit flag says.
    return {FromParentSpace(GetLocalPosition(), parent),
            GetLocalRotation() + (mInheritRotation == 1 ? parent.rotation : 0.0f),
            GetLocalScale().Scaled(parent.scale)};
}

float GameObject::GetRotation() const
{
    return GetWorldTransform().rotation;
}

Vector2 GameObject::GetScale() const
{
    return GetWorldTransform().scale;
}

// A root gets (1, 1), so the division in SetScale leaves its value unchanged.
Vector2 GameObject::ParentScale() const
{
    return mParent.Valid() ? mParent->GetScale() : Vector2::ONE;
}

float GameObject::InheritedRotation() const
{
    return mParent.Valid() && mInheritRotation == 1 ? mParent->GetRotation() : 0.0f;
}

// Gives a displacement in world units, not a point: callers add the world position themselves.
Vector2 GameObject::WorldPivotOffset(const WorldTransform& world) const
{
    return mPivotOffset.Scaled(world.scale).Rotated(world.rotation);
}

// The offset is added to the local position in the parent's space, so the object's own rotation
// and scale do not affect it. With local position (5, 0), offset (1, 0) and an unrotated parent at
// the origin with scale (2, 2), the result is (12, 0).
Vector2 GameObject::LocalToWorldSpace(const Vector2& offset) const
{
    const Vector2 local = GetLocalPosition() + offset;
    if (!mParent.Valid()) {
        return local;
    }
    return FromParentSpace(local, mParent->GetWorldTransform());
}

// Gives the point in the parent's space, which is what a local position is measured in and what
// SetPosition stores. The object's own position is not subtracted: with the parent from the
// example above, (12, 0) gives (6, 0), not the offset (1, 0).
Vector2 GameObject::WorldToLocalSpace(const Vector2& point) const
{
    if (!mParent.Valid()) {
        return point;
    }
    return ToParentSpace(point, mParent->GetWorldTransform());
}

// Unlike the point version, this applies the object's own scale and rotation, so region points are
// relative to the object's pivot offset.
Region GameObject::LocalToWorldSpace(const Region& region) const
{
    const WorldTransform world = GetWorldTransform();
    const Vector2 pivot = WorldPivotOffset(world);
    return region.ApplyScale(world.scale).ApplyRotation(world.rotation).ApplyOffset(pivot + world.position);
}

// Takes the steps of LocalToWorldSpace back in reverse order: offset, rotation, scale. Any other
// order gives wrong points once the object is both rotated and unevenly scaled.
Region GameObject::WorldToLocalSpace(const Region& region) const
{
    const WorldTransform world = GetWorldTransform();
    const Vector2 pivot = WorldPivotOffset(world);
    Region local = region.ApplyOffset(-(pivot + world.position));
    // A zero rotation stays skipped: 360 would add rounding for nothing.
    if (world.rotation != 0.0f) {
        // The rest of the full turn stands in for the opposite rotation: 90 degrees is undone by
        // 270.
        local = local.ApplyRotation(360.0f - world.rotation);
    }
    // A collapsed axis has no inverse; it is left as it is.
    return local.ApplyScale(Vector2::ONE.DividedWhereNonZero(world.scale));
}

// The bounds go out to world space instead of the point coming in, so a zero scale never has to be
// inverted.
bool GameObject::PointInBounds(const Vector2& point) const
{
    return LocalToWorldSpace(mDetails->bounds).PointInRegion(point);
}

void GameObject::SetLocalScale(const Vector2& scale)
{
    int32_t frame = kFrameUnknown;
    SetLocalPair(ObjectInfo::kScaleX, ObjectInfo::kScaleY, scale, mScaleChangeFrame, frame);
}

void GameObject::SetLocalRotation(float degrees)
{
    int32_t frame = kFrameUnknown;
    SetLocalRotation(degrees, frame);
}

void GameObject::SetPosition(const Vector2& position)
{
    SetLocalPosition(WorldToLocalSpace(position));
}

// Under a parent turned by 30, a world rotation of 45 is stored as 15; if the object doesn't
// inherit rotation, 45 is stored.
void GameObject::SetRotation(float degrees)
{
    SetLocalRotation(degrees - InheritedRotation());
}

// With a parent scale of (2, 0), a wanted (6, 3) is stored as (3, 3): the zero axis passes its
// value through undivided, and its world scale stays 0.
void GameObject::SetScale(const Vector2& scale)
{
    SetLocalScale(scale.DividedWhereNonZero(ParentScale()));
}

void GameObject::SetWorldTransform(const WorldTransform& world)
{
    int32_t frame = kFrameUnknown;
    ApplyWorldTransform(world, frame);
}

// Works out the local values ApplyWorldTransform would aim for, without writing anything. For a
// root, local and world are the same.
GameObject::WorldTransform GameObject::LocalTransformForWorld(const WorldTransform& world) const
{
    if (mParent.Get() == nullptr || !mParent.Valid()) {
        return world;
    }
    return LocalChangeFor(world, mParent->GetWorldTransform()).local;
}

// Compares the wanted world values exactly with the present ones and converts only the parts that
// differ. The others keep their stored local values, since a trip to world space and back could
// round them.
GameObject::LocalChange GameObject::LocalChangeFor(const WorldTransform& world, const WorldTransform& parent) const
{
    const WorldTransform now = UnderParent(parent);
    LocalChange change{{GetLocalPosition(), GetLocalRotation(), GetLocalScale()},
                       world.position.x != now.position.x || world.position.y != now.position.y,
                       world.rotation != now.rotation,
                       world.scale.x != now.scale.x || world.scale.y != now.scale.y};
    // Position counts as one part, so a change in x alone converts y too. With an unrotated parent
    // at (10, 0) and scale (2, 2), moving a child from (16, 2) to (18, 2) turns local (3, 1) into
    // (4, 1).
    if (change.position) {
        change.local.position = ToParentSpace(world.position, parent);
    }
    if (change.rotation) {
        change.local.rotation = world.rotation - (mInheritRotation == 1 ? parent.rotation : 0.0f);
    }
    if (change.scale) {
        change.local.scale = world.scale.DividedWhereNonZero(parent.scale);
    }
    return change;
}

void GameObject::ApplyWorldTransform(const WorldTransform& world, int32_t& frame)
{
    // A parent that has gone leaves the object with its own values, as a root.
    if (mParent.Get() == nullptr || !mParent.Valid()) {
        ApplyRootTransform(world, frame);
        return;
    }
    // Only what changed is written: a value bound to a variable stays untouched.
    const LocalChange change = LocalChangeFor(world, mParent->GetWorldTransform());
    if (change.position) {
        SetLocalPair(ObjectInfo::kX, ObjectInfo::kY, change.local.position, mPositionChangeFrame, frame);
    }
    if (change.rotation) {
        SetLocalRotation(change.local.rotation, frame);
    }
    if (change.scale) {
        SetLocalPair(ObjectInfo::kScaleX, ObjectInfo::kScaleY, change.local.scale, mScaleChangeFrame, frame);
    }
}

// The frame stamp is renewed even for equal bounds, while the revision moves only when the bounds
// differ. Revisions come from one counter shared by all objects, so a number handed out here is
// not given to another object's bounds.
void GameObject::SetBounds(const Region& bounds)
{
    mBoundsChangeFrame = CurrentFrame();
    if (mDetails->bounds == bounds) {
        return;
    }
    static uint64_t sBoundsRevisions = 0;  // main thread only
    mDetails->boundsRevision = ++sBoundsRevisions;
    // Has to run before the assignment below, as it compares the old bounds with the new.
    if (mDetails->bounds.points.empty() != bounds.points.empty()) {
        NoteRecordChange();  // the icon of an object with bounds is a region's
    }
    mDetails->bounds = bounds;
    // The count is capped to fit its byte, so kManyPoints means that many points or more.
    mBoundsPointCount = uint8_t(std::min<size_t>(mDetails->bounds.points.size(), kManyPoints));
}

void GameObject::SetOffsetFromPivot(const Vector2& offset)
{
    // The children's world positions would go through rounding for no shift;
    // the value is still taken, so a -0 is given back as the 0 it was.
    if (offset == mPivotOffset) {
        mPivotOffset = offset;
        return;
    }
    const Vector2 before = WorldPivotOffset(GetWorldTransform());
    mPivotOffset = offset;
    // The world transform does not depend on the pivot offset, so the difference is purely the
    // pivot's shift. At scale (2, 2) without rotation, going from (0, 0) to (3, 0) shifts each
    // child by (6, 0) in world space.
    const Vector2 shift = WorldPivotOffset(GetWorldTransform()) - before;
    for (const Handle<GameObject>& child : mDetails->children) {
        if (child.Valid()) {
            child->SetPosition(child->GetPosition() + shift);
        }
    }
}

// Moves the object's position to the given world point while its region and its children stay
// where they are in the world.
void GameObject::MovePivot(const Vector2& point)
{
    const Vector2 position = GetPosition();
    const Vector2 offset = WorldPivotOffset(GetWorldTransform());
    // The old content origin, seen from the new point, is turned and scaled back into local units.
    // From position (10, 0) with no offset and scale (2, 2), moving to (14, 0) gives (-2, 0),
    // which at that scale lands on 10 again.
    mPivotOffset = ((position + offset) - point).Rotated(-GetRotation()).DividedWhereNonZero(GetScale());
    SetPosition(point);
    // SetPosition has carried the children along with the object, so each is moved back by the
    // same distance, (-4, 0) in the example above.
    const Vector2 back = position - point;
    for (const Handle<GameObject>& child : mDetails->children) {
        if (child.Valid()) {
            child->SetPosition(child->GetPosition() + back);
        }
    }
}

// Moves the object to another parent, or makes it a root for an invalid handle, keeping its world
// placement. An object whose mSaved is not 1 stays with its parent, which RemoveChildren allows
// for.
void GameObject::SetParent(const Handle<GameObject>& parent, int32_t position)
{
    if (mSaved != 1) {
        return;
    }
    NoteRecordChange();
    Handle<GameObject> self(this);
    // The same parent means only a new place in its list. The transform is not rewritten, so
    // nothing is rounded.
    if (parent.Valid() && mParent.Valid() && parent.Equal(mParent)) {
        mParent->MoveChild(self, position);
        return;
    }
    // Read while the old parent is still linked: after the detach the same local values would mean
    // another place in the world.
    const WorldTransform world = GetWorldTransform();
    if (mParent.Valid()) {
        mParent->DetachChild(self);
    }
    if (parent.Valid()) {
        SetParentPointer(parent);
        mDetails->parentIdentifier = parent->mDetails->identifier;
        // Detached from its old parent above: not listed in the new one.
        parent->InsertChild(self, position);
    } else {
        SetParentPointer(Handle<GameObject>());
        mDetails->parentIdentifier = 0;
    }
    // One walk of each chain and one frame lookup: a destroyed object's
    // children all come through here.
    int32_t frame = kFrameUnknown;
    if (!mParent.Valid()) {
        SetLocalPair(ObjectInfo::kX, ObjectInfo::kY, world.position, mPositionChangeFrame, frame);
        SetLocalRotation(world.rotation, frame);
        SetLocalPair(ObjectInfo::kScaleX, ObjectInfo::kScaleY, world.scale, mScaleChangeFrame, frame);
        return;
    }
    const WorldTransform under = mParent->GetWorldTransform();
    // A world x of 10 under an unrotated new parent at 4 with scale 2 becomes local 3. All three
    // parts are written without comparing, as the old local values belonged to the former parent's
    // space.
    SetLocalPair(ObjectInfo::kX, ObjectInfo::kY, ToParentSpace(world.position, under), mPositionChangeFrame, frame);
    SetLocalRotation(world.rotation - (mInheritRotation == 1 ? under.rotation : 0.0f), frame);
    SetLocalPair(ObjectInfo::kScaleX, ObjectInfo::kScaleY, world.scale.DividedWhereNonZero(under.scale),
                 mScaleChangeFrame, frame);
}

// Changes the list only; the caller sets the child's parent pointer, as ConnectParent does just
// before. A child already listed keeps its place, whatever position is asked for.
void GameObject::AttachChild(const Handle<GameObject>& child, int32_t position)
{
    if (!child.Valid()) {
        KS_ERROR("GameObject: refused to attach an invalid child");
        return;
    }
    if (GetChildIndex(child) >= 0) {
        return;
    }
    InsertChild(child, position);
}

// Expects a child that is not listed yet, since GetChildIndex relies on single entries. In [A,
// empty, C], position 1 fills the gap, position 0 inserts before A, and -1 or 3 appends.
void GameObject::InsertChild(const Handle<GameObject>& child, int32_t position)
{
    if (position < 0 || position >= GetChildCount()) {
        mDetails->children.push_back(child);
    } else if (mDetails->children[size_t(position)].Valid()) {
        mDetails->children.insert(mDetails->children.begin() + position, child);
    } else {
        mDetails->children[size_t(position)] = child;  // a slot that loading left for this child
    }
}

// The position refers to the list as it stands before the move. In [A, B, C], moving A to 2 gives
// [A, B, A, C] and then [B, A, C]; moving C to 0 gives [C, A, B, C] and then [C, A, B].
void GameObject::MoveChild(const Handle<GameObject>& child, int32_t position)
{
    const int32_t index = GetChildIndex(child);
    if (index < 0) {
        return;
    }
    if (position < 0 || position >= GetChildCount()) {
        position = GetChildCount();
    }
    Handle<GameObject> moving = mDetails->children[size_t(index)];
    mDetails->children.insert(mDetails->children.begin() + position, moving);
    // The insertion shifted the old entry when it went in before it.
    mDetails->children.erase(mDetails->children.begin() + (position <= index ? index + 1 : index));
}

// Removes the list entry only; the child's own pointer and parentIdentifier are left for SetParent
// to replace.
void GameObject::DetachChild(const Handle<GameObject>& child)
{
    const int32_t index = GetChildIndex(child);
    if (index >= 0) {
        mDetails->children.erase(mDetails->children.begin() + index);
    }
}

void GameObject::RemoveChildren(const Handle<Scene>& scene)
{
    // Taken out whole: detaching them one by one from the front of the list
    // would shift the rest each time, quadratic for a wide parent. Each
    // child's own detach then finds nothing left to search.
    std::vector<Handle<GameObject>> children;
    children.swap(mDetails->children);
    for (const Handle<GameObject>& child : children) {
        if (!child.Valid()) {
            continue;
        }
        // Makes the child a root at its present world placement before the scene is told to remove
        // it. For a child that isn't saved the call returns at once, and its parent pointer still
        // names this object.
        child->SetParent(Handle<GameObject>(), -1);
        if (scene.Valid()) {
            scene->RemoveObject(child);
        }
    }
    // Still listed: the entries loading left invalid and the editor-only
    // children, which never leave their parent.
    for (Handle<GameObject>& child : children) {
        if (!child.Valid() || child->mParent.Get() == this) {
            mDetails->children.push_back(std::move(child));
        }
    }
}

// Cuts the links on this side without touching the parent's list or the local values.
// parentIdentifier is not reset here, so ConnectParent can look the parent up again.
void GameObject::BreakFromHierarchy()
{
    SetParentPointer(Handle<GameObject>());
    mDetails->children.clear();
}

// Links a loaded object to the parent its identifier names. Unlike SetParent it leaves the local
// values alone, since they are already relative to that parent. An unknown parent makes the object
// a root.
void GameObject::ConnectParent(const GameObjectFinder& finder)
{
    SetParentPointer(Handle<GameObject>());
    if (mDetails->parentIdentifier == 0) {
        return;
    }
    Handle<GameObject> parent = finder.FindByIdentifier(mDetails->parentIdentifier);
    if (!parent.Valid()) {
        mDetails->parentIdentifier = 0;
        return;
    }
    Handle<GameObject> self(this);
    // A damaged file may name the object itself or one of its descendants as
    // parent; the loop would make every world transform walk forever.
    if (parent.Equal(self) || parent->IsDescendantOf(self)) {
        RefuseCyclicParent();
        return;
    }
    SetParentPointer(parent);
    parent->AttachChild(self, parent->LoadedChildPosition(mDetails->childIndex));
}

void GameObject::RefuseCyclicParent()
{
    KS_ERROR("GameObject: parent %llu of %llu would close a cycle; kept as a root",
             (unsigned long long)mDetails->parentIdentifier, (unsigned long long)mDetails->identifier);
    mDetails->parentIdentifier = 0;
}

// Keeps loaded children ascending by saved index, in whatever order they connect. With saved
// indices 0 and 4 present, a child saved at 2 gets position 1; one saved at 7 gets -1 and is
// appended. Children without a saved index end up behind those that have one.
int32_t GameObject::LoadedChildPosition(int32_t savedIndex) const
{
    if (savedIndex < 0) {
        return -1;
    }
    for (size_t i = 0; i < mDetails->children.size(); ++i) {
        const Handle<GameObject>& child = mDetails->children[i];
        if (child.Valid() && (child->mDetails->childIndex < 0 || child->mDetails->childIndex > savedIndex)) {
            return int32_t(i);
        }
    }
    return -1;
}

// An object is not its own descendant, so ConnectParent tests for equality separately.
bool GameObject::IsDescendantOf(const Handle<GameObject>& ancestor) const
{
    if (!ancestor.Valid()) {
        return false;
    }
    for (const GameObject* object = this; object->mParent.Valid(); object = object->mParent.Get()) {
        if (object->mParent.Equal(ancestor)) {
            return true;
        }
    }
    return false;
}

// This is the handle's unique ID, not the persistent identifier kept in parentIdentifier; the two
// must not be compared.
uint64_t GameObject::GetParentID() const
{
    return mParent.Valid() ? mParent.GetUniqueID() : 0;
}

int32_t GameObject::GetChildIndex(const Handle<GameObject>& child) const
{
    if (!child.Valid()) {
        return -1;
    }
    // A child is listed once, so which end finds it does not matter.
    const std::vector<Handle<GameObject>>& children = mDetails->children;
    // Searches from both ends towards the middle, so the last of 1000 children is found at the
    // second comparison. With 5 children the order is 0, 4, 1, 3, 2.
    for (size_t front = 0, back = children.size(); front < back; ++front) {
        if (children[front].Equal(child)) {
            return int32_t(front);
        }
        if (children[--back].Equal(child)) {
            return int32_t(back);
        }
    }
    return -1;
}

// Relies on mStampPool, which Init sets, so no change may be stamped before Init has run.
int32_t GameObject::CurrentFrame() const
{
    return RootServices::FrameNumberOf(mStampPool);
}

} // namespace KS
