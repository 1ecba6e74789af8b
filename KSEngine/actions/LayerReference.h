#pragma once

#include <cstdint>

#include "core/FieldInstance.h"
#include "core/Handle.h"

namespace KS {

class Action;
class Archive;
class GameObjectReference;
class StringObject;

// One side of a layer move: an object, or a layer-folder path the editor's
// cell may hold instead ("(this layer folder)" included). The kind tells
// which of the two the cell shows; running reads whichever resolves.
class LayerReference {
public:
    enum Kind : int32_t { kObject = 0, kFolderPath = 1 };
    // The cell's choice list with "(this layer folder)".
    static constexpr uint32_t kPickerWithFolder = 1;

    // A monitored reference to nothing, an empty path, kind 0.
    void Init(int32_t pool);

    // The kind as the cell's content kind; the path for kind 1, else the object id.
    void Fill(FieldInstance& cell, int32_t pool) const;
    // Only a modified cell is read back: kind 1 with a text takes the path and
    // clears the object, kind 0 takes the object and empties the path.
    void Apply(const FieldInstance& cell);

    // For "(this layer folder)" the owner's layer path, stored into the path,
    // and id 0; otherwise the resolved object's unique id, 0 when none.
    uint64_t Resolve(const Action& action);
    // Whether an id or a non-empty path names something to move by.
    bool Names(uint64_t objectID) const;
    // What summaries show: the path for kind 1 ("????" without one), the
    // owner's layer path for "(this layer folder)", else the object's name.
    const char* SummaryText(const Action& action) const;

    // The path with its NUL under tag, only when not empty.
    void WritePath(Archive& archive, int32_t tag, int32_t entry) const;
    // A path child, its folder icon skipped; a missing or empty one keeps the path.
    void ReadPath(const Archive& archive, int32_t tag, int32_t entry, int32_t pool);

    Handle<GameObjectReference> reference;  // monitored
    Handle<StringObject> folderPath;        // '/'-separated; created by Init
    int32_t kind = kObject;
};

} // namespace KS
