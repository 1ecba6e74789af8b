#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Handle.h"

namespace KS {

class Archive;
class GameObject;

// The archived form of one game object, shared by scene files, snippets and
// the copies of object trees. The record is a 'GOBJ' entry whose 'INFO'
// child holds the fixed fields, one tagged child each (none for a field at
// the value a missing child reads as); components, bounds,
// name, layer path and variables follow as further children. Older files
// carry the fixed fields as the 'GOBJ' payload itself (the legacy form).
//
// The hierarchy is not nested: a child names its parent by persistent
// identifier and its place by child index; GameObject::ConnectParent links them.
class GameObjectFileRecord {
public:
    static constexpr int32_t kObjectTag = 'GOBJ';
    static constexpr int32_t kInfoTag = 'INFO';
    static constexpr int32_t kBoundsTag = 'GCBN';
    static constexpr int32_t kNameTag = 'GCNM';
    static constexpr int32_t kLayerPathTag = 'GCLM';
    static constexpr int32_t kListTag = 'LIST';
    // The legacy payload: 120 bytes, or 128 with inherit rotation and pivot offset.
    static constexpr size_t kLegacyShortSize = 120;
    static constexpr size_t kLegacyLongSize = 128;

    // Writes the record under parent (-1 at the root); the 'GOBJ' index, -1
    // when the archive is invalid or refuses the entry. An editor-only object
    // (saved flag clear) writes nothing and gives -1. Components see the
    // export flag and may leave themselves out.
    static int32_t Write(const GameObject& object, const Handle<Archive>& archive, int32_t parent, bool exportFlag);
    // Fills an object that Init prepared. A missing or short field entry
    // leaves the field as Init gave it. False, with a log line, when entry
    // names no entry or holds neither an 'INFO' nor a legacy payload; the
    // rest of the record (name, bounds, components, variables) is still read then.
    static bool Read(GameObject& object, const Handle<Archive>& archive, int32_t entry);
    // The persistent identifier alone, 0 when the record holds none.
    static uint64_t ReadPersistentIdentifier(const Handle<Archive>& archive, int32_t entry);

private:
    static void WriteInfo(const GameObject& object, Archive& archive, int32_t info);
    // Both give the stored number of bounds points.
    static int32_t ReadInfo(GameObject& object, const Archive& archive, int32_t info);
    static int32_t ReadLegacy(GameObject& object, const uint8_t* payload, size_t length);
    static void ReadBounds(GameObject& object, const Archive& archive, int32_t entry, int32_t boundsCount);
    static void ReadVariables(GameObject& object, const Handle<Archive>& archive, int32_t entry);
    static void ReadComponents(GameObject& object, const Handle<Archive>& archive, int32_t entry);
};

} // namespace KS
