#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"

namespace KS {

class Archive;
class GameObject;

// Object trees in one archive, for copy and paste, duplication and snippets.
// Every object is a 'GOBJ' record at the root level, followed directly by its
// descendants in depth-first order; parents are named inside the records.

// The object's record under parent, then its children's, recursively, all
// under the same parent. Editor-only objects write no record; their children
// still do.
void SerializeObjectTree(const Handle<Archive>& archive, const Handle<GameObject>& object, int32_t parent,
                         bool exportFlag);

// A new archive in pool holding the objects and their descendants. Each listed
// object is written as a root, so it reads back as a top-level object, and is
// put back in its place afterwards. Null for an empty list.
Handle<Archive> ArchiveGameObjects(const std::vector<Handle<GameObject>>& objects, int32_t pool);
Handle<Archive> ArchiveGameObject(const Handle<GameObject>& object);

// Appends one new object per 'GOBJ' record, in record order, with parents
// connected among them. With individualize, the copies get new identifiers and
// the references read with them follow. Damaged records still give objects,
// with defaults where the record fails.
void UnarchiveGameObject(const Handle<Archive>& archive, std::vector<Handle<GameObject>>& out, bool individualize,
                         int32_t pool);

} // namespace KS
