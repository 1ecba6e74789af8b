#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class GameObject;

// What components record of their own edits in an editor root, implemented
// by the undo manager above them. A player root has none, so a running game
// records nothing.
class EditHistory : public Object {
public:
    // One undo step named name: the objects were just added to the scene, so
    // undoing takes them out again.
    virtual void RecordCreatedObjects(const char* name, const std::vector<Handle<GameObject>>& objects) = 0;
    // Tells the editor's panes that the scene changed.
    virtual void RefreshEditor() = 0;
};

// The edit history of the pool's root; null without an undo manager.
Handle<EditHistory> EditHistoryOf(int32_t pool);

} // namespace KS
