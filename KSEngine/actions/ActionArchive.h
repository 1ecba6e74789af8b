#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Handle.h"

namespace KS {

class ActionSequence;
class Archive;
class GameObjectReference;
class ListReference;
class ValueReference;

// The stored forms of action settings. Most actions write an entry with
// children: the entry (typed with the action's id) holds one zero byte and
// each setting is a child tagged with its field id. Others write one packed
// record as the entry's payload. Readers take the first child of a tag and
// read only what its length holds: a missing or short number becomes the
// constant 0, any other missing setting keeps the value it had.
class ActionArchive {
public:
    // The entry of the children form; -1 for an invalid archive.
    static int32_t AddEntry(const Handle<Archive>& archive, int32_t type, int32_t parent);
    // The entry of the packed form.
    static int32_t AddPackedEntry(const Handle<Archive>& archive, int32_t type, int32_t parent, const void* record,
                                  size_t size);

    // A number as its 16-byte value record.
    static void WriteNumber(Archive& archive, int32_t tag, int32_t entry, const ValueReference& value);
    static void ReadNumber(const Archive& archive, int32_t tag, int32_t entry, int32_t pool, ValueReference& value);
    // A flag as one byte.
    static void WriteFlag(Archive& archive, int32_t tag, int32_t entry, bool value);
    static bool ReadFlag(const Archive& archive, int32_t tag, int32_t entry, bool fallback);
    // A choice as an int32.
    static void WriteChoice(Archive& archive, int32_t tag, int32_t entry, int32_t value);
    static int32_t ReadChoice(const Archive& archive, int32_t tag, int32_t entry, int32_t fallback);
    // An object reference as its u64 value (0 for none); read into the held
    // reference, or a new monitored one in pool.
    static void WriteObject(Archive& archive, int32_t tag, int32_t entry, const Handle<GameObjectReference>& value);
    static void ReadObject(const Archive& archive, int32_t tag, int32_t entry, int32_t pool,
                           Handle<GameObjectReference>& value);
    // A list reference as its 24-byte record.
    static void WriteList(Archive& archive, int32_t tag, int32_t entry, const ListReference& value);
    static void ReadList(const Archive& archive, int32_t tag, int32_t entry, int32_t pool, ListReference& value);
    // A text with its NUL; a null text writes nothing. Reading: false, text untouched, when missing.
    static void WriteText(Archive& archive, int32_t tag, int32_t entry, const char* text);
    static bool ReadText(const Archive& archive, int32_t tag, int32_t entry, std::string& text);
    // A nested sequence: its 'ATSQ' entry under a marker child.
    static void WriteSequence(const Handle<Archive>& archive, int32_t tag, int32_t entry,
                              const ActionSequence& sequence, bool exportFlag);
    static void ReadSequence(const Handle<Archive>& archive, int32_t tag, int32_t entry, ActionSequence& sequence);
};

} // namespace KS
