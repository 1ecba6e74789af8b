/*
 * Lets components create, run and store action sequences through a table of functions supplied at
 * run time, without including the sequence's own code. Install has to come first: until then
 * Create gives a null handle, sequences count as idle, and running, writing and reading do
 * nothing. The marker methods add a level to the archive, an entry whose tag tells several
 * sequences of one component apart.
 */
#include "components/ComponentSequence.h"

#include "core/Archive.h"

namespace KS {

namespace {

// One table for the whole process, shared by all pools.
ComponentSequence::Operations sOperations;

bool Installed()
{
    // Only create is tested, yet the other functions are called on the strength of it, so an
    // installed table must be filled completely.
    return sOperations.create != nullptr;
}

} // namespace

void ComponentSequence::Install(const Operations& operations)
{
    sOperations = operations;
}

Handle<ActionSequence> ComponentSequence::Create(int32_t pool)
{
    return Installed() ? sOperations.create(pool) : Handle<ActionSequence>();
}

bool ComponentSequence::IsIdle(const Handle<ActionSequence>& sequence)
{
    // A null sequence is idle, so callers needn't test the handle before asking.
    return !sequence.Valid() || !Installed() || sOperations.isIdle(sequence);
}

void ComponentSequence::Run(const Handle<ActionSequence>& sequence, const char* name, const Handle<GameObject>& owner,
                            DebugTag tag)
{
    if (sequence.Valid() && Installed()) {
        sOperations.run(sequence, name, owner, tag);
    }
}

bool ComponentSequence::RunIfIdle(const Handle<ActionSequence>& sequence, const char* name,
                                  const Handle<GameObject>& owner, DebugTag tag)
{
    if (IsIdle(sequence)) {
        Run(sequence, name, owner, tag);
    }
    // Asked again after the run: true while the sequence is in progress, whether started now or
    // earlier; false if it finished at once or couldn't run.
    return !IsIdle(sequence);
}

void ComponentSequence::Write(const Handle<Archive>& archive, int32_t parent, const Handle<ActionSequence>& sequence,
                              bool exportFlag)
{
    if (archive.Valid() && sequence.Valid() && Installed()) {
        sOperations.serialize(sequence, archive, parent, exportFlag);
    }
}

int32_t ComponentSequence::WriteUnderMarker(const Handle<Archive>& archive, int32_t tag, int32_t parent,
                                            const Handle<ActionSequence>& sequence, bool exportFlag)
{
    if (!archive.Valid()) {
        return -1;
    }
    const uint8_t zero = 0;
    // The marker is written even for a null sequence. It then has no children, and ReadUnderMarker
    // leaves its sequence untouched.
    const int32_t marker = archive->Add(tag, parent, &zero, sizeof(zero), true);
    if (marker >= 0) {
        Write(archive, marker, sequence, exportFlag);
    }
    return marker;
}

void ComponentSequence::Read(const Handle<Archive>& archive, int32_t entry, const Handle<ActionSequence>& sequence)
{
    if (archive.Valid() && sequence.Valid() && Installed() && entry >= 0) {
        sOperations.deserialize(sequence, archive, entry);
    }
}

void ComponentSequence::ReadChild(const Handle<Archive>& archive, int32_t parent, int32_t index,
                                  const Handle<ActionSequence>& sequence)
{
    // A negative parent would address the root level.
    if (archive.Valid() && parent >= 0 && index < archive->GetChildCount(parent)) {
        Read(archive, archive->GetChildID(parent, index), sequence);
    }
}

void ComponentSequence::ReadUnderMarker(const Handle<Archive>& archive, int32_t tag, int32_t parent,
                                        const Handle<ActionSequence>& sequence)
{
    if (archive.Valid()) {
        // A missing marker gives a negative parent, which ReadChild turns away. Index 0 is the
        // sequence that WriteUnderMarker placed there.
        ReadChild(archive, archive->FindChildIDByType(tag, parent), 0, sequence);
    }
}

} // namespace KS
