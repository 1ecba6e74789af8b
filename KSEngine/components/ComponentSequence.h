#pragma once

#include <cstdint>

#include "core/DebugTag.h"
#include "core/Handle.h"

namespace KS {

class ActionSequence;
class Archive;
class GameObject;

// The action sequences components own: made with the component, started
// through the root's action monitor when a processor sees their trigger, and
// stored under a marker entry of the component's. Components never run
// actions themselves. Sequences and the monitor live on the actions floor
// above; the top floor installs the operations that reach them. Until then
// no sequence is made and every call does nothing.
class ComponentSequence {
public:
    // The type of a sequence's own entry.
    static constexpr int32_t kEntryType = 'ATSQ';

    struct Operations {
        Handle<ActionSequence> (*create)(int32_t pool) = nullptr;
        bool (*isIdle)(const Handle<ActionSequence>& sequence) = nullptr;
        // Through the action monitor of the sequence's root, for owner under name and tag.
        void (*run)(const Handle<ActionSequence>& sequence, const char* name, const Handle<GameObject>& owner,
                    DebugTag tag) = nullptr;
        int32_t (*serialize)(const Handle<ActionSequence>& sequence, const Handle<Archive>& archive, int32_t parent,
                             bool exportFlag) = nullptr;
        void (*deserialize)(const Handle<ActionSequence>& sequence, const Handle<Archive>& archive,
                            int32_t entry) = nullptr;
    };
    // Every operation must be set.
    static void Install(const Operations& operations);

    // A new empty sequence in pool; null before the operations are installed.
    static Handle<ActionSequence> Create(int32_t pool);
    // True for a null sequence.
    static bool IsIdle(const Handle<ActionSequence>& sequence);

    // Starts the sequence for owner under name and tag, unless it is already
    // running (a trigger that comes while it runs is dropped); whether it
    // runs afterwards.
    static bool RunIfIdle(const Handle<ActionSequence>& sequence, const char* name, const Handle<GameObject>& owner,
                          DebugTag tag);
    // Hands the sequence to the monitor whatever it is doing; the monitor
    // itself ignores a start of a running sequence.
    static void Run(const Handle<ActionSequence>& sequence, const char* name, const Handle<GameObject>& owner,
                    DebugTag tag);

    // The sequence's 'ATSQ' entry under parent.
    static void Write(const Handle<Archive>& archive, int32_t parent, const Handle<ActionSequence>& sequence,
                      bool exportFlag);
    // A child of parent typed tag with a one-byte 0 payload holding the
    // sequence's 'ATSQ' entry; the marker's index, -1 for an invalid archive.
    static int32_t WriteUnderMarker(const Handle<Archive>& archive, int32_t tag, int32_t parent,
                                    const Handle<ActionSequence>& sequence, bool exportFlag);
    // Reads the sequence from its 'ATSQ' entry; nothing for a negative entry.
    static void Read(const Handle<Archive>& archive, int32_t entry, const Handle<ActionSequence>& sequence);
    // Reads the sequence from the child of parent at index; nothing when there is no such child.
    static void ReadChild(const Handle<Archive>& archive, int32_t parent, int32_t index,
                          const Handle<ActionSequence>& sequence);
    // Reads it from the first child of parent's first tag child; nothing when either is missing.
    static void ReadUnderMarker(const Handle<Archive>& archive, int32_t tag, int32_t parent,
                                const Handle<ActionSequence>& sequence);
    // The cell value of an ACTION_OBJECT field: the sequence's unique id.
    static uint64_t CellValue(const Handle<ActionSequence>& sequence) { return sequence.GetUniqueID(); }
};

} // namespace KS
